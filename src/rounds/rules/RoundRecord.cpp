/*
 * Writes a half-played round as one line of text and reads it back with full checking. The writer
 * puts the progress head first, then the board, deck, counters and phase, each closed by a dot,
 * and gives up when a card has no code. The reader splits on the same separators, fills a local
 * record step by step and hands it out only after the last check, so a caller sees either a
 * complete record or an error. slotsOf works out where the cards of such a record sit in the deck.
 */
#include "rounds/rules/RoundRecord.h"

#include <bitset>
#include <charconv>

#include "rounds/rules/CardCode.h"

namespace rules {

namespace {

// All 52 cards undealt plus the dealer's two, which may repeat cards of the deck.
constexpr size_t kMostDeckCodes = 52 + 2;

// Splits at every separator: "a,,b" gives "a", "", "b"; "" gives one empty part.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    // The parts are views into the caller's text, which has to outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Whole decimal digits only, 0..limit.
std::optional<int> readCounter(std::string_view text, int limit) {
    if (text.empty()) return std::nullopt;
    // Testing for digits first keeps out a minus sign, which from_chars would accept. A number too
    // long for long long fails through ec, and the limit is tested before the cast to int.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
    return static_cast<int>(value);
}

// Card codes back to back; none when the length is odd or a code is unknown.
std::optional<std::vector<int>> readCodes(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<int> cards;
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::optional<int> card = cardOfCode(text.substr(i, 2));
        if (!card) return std::nullopt;
        cards.push_back(*card);
    }
    return cards;
}

// On failure out keeps the codes appended so far, so the caller has to drop the whole string, as
// writeRoundRecord does.
bool appendCodes(std::string& out, const std::vector<int>& cards, std::vector<std::string>* notes) {
    for (int card : cards) {
        const std::optional<std::string> code = cardCode(card);
        if (!code) {
            if (notes) notes->push_back("card " + std::to_string(card) + " has no code: no record");
            return false;
        }
        out += *code;
    }
    return true;
}

}  // namespace

// With 3 undealt cards the up slot is 48, and the piles start at 47 with an up card or at 48
// without one. With none undealt, an up card sits at 51 and the piles start at 50; without one the
// values are 52 and 51.
RecordSlots slotsOf(const RoundInProgressRecord& r) {
    RecordSlots s;
    s.cardsLeft = static_cast<int>(r.undealt.size());
    if (s.cardsLeft >= 1)
        s.upSlot = 51 - s.cardsLeft;
    else
        s.upSlot = r.upCard ? 51 : 52;
    s.firstPileSlot = r.upCard ? s.upSlot - 1 : (s.cardsLeft >= 1 ? s.upSlot : 51);
    return s;
}

std::optional<std::string> writeRoundRecord(const RoundInProgressRecord& r, std::vector<std::string>* notes) {
    std::string out = writeProgressRecord(r.head, notes);
    for (const std::vector<int>& pile : r.piles) {
        if (!appendCodes(out, pile, notes)) return std::nullopt;
        // The comma is written for an empty pile too, so the board field always splits into five
        // parts, the fifth being the up card or empty.
        out += ',';
    }
    if (r.upCard && !appendCodes(out, {*r.upCard}, notes)) return std::nullopt;
    out += '.';
    // The dealer's two cards follow the undealt ones without a separator; the reader finds them by
    // taking the last two codes.
    if (!appendCodes(out, r.undealt, notes) ||
        !appendCodes(out, {r.dealerCards[0], r.dealerCards[1]}, notes))
        return std::nullopt;
    out += '.';
    // This order has to match the into array in readRoundRecord, since the counters are told apart
    // by position alone. They are written as they are, so a negative one, or one above the
    // reader's limit, makes a line that the reader refuses.
    const int counters[] = {r.secondsLeft, r.round21s, r.round21score, r.roundCharlies,
                            r.roundStraights, r.roundPenalties, r.prevSnacksInBag};
    for (size_t i = 0; i < std::size(counters); i++) {
        if (i) out += ',';
        out += std::to_string(counters[i]);
    }
    out += '.';
    // The regular phase leaves the field empty, so its timeBonus is not stored and reads back as
    // 0.
    if (r.phase == RecordPhase::Dialog) out += 'D' + std::to_string(r.timeBonus);
    if (r.phase == RecordPhase::Draw) out += 'R' + std::to_string(r.timeBonus);
    out += '.';
    return out;
}

RoundRead readRoundRecord(std::string_view text) {
    RoundRead out;
    // Sets the reason, clears the record and returns a copy of out, so each failed check can end
    // the read in one statement.
    auto refuse = [&out](std::string why) {
        out.error = std::move(why);
        out.record.reset();
        return out;
    };
    // Also makes sure the head can be cut at its full length, which means the older 17-character
    // head is not accepted here.
    if (text.size() <= kProgressRecordLength) return refuse("a saved round is longer than its 23-character head");
    // Runs before the checks that quote parts of the text, so their error messages hold printable
    // characters only.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return refuse("a saved round is printable ASCII only");

    ProgressRead head = readProgressRecord(text.substr(0, kProgressRecordLength));
    if (!head.record) return refuse("its head: " + head.error);
    out.notes = std::move(head.notes);
    RoundInProgressRecord r;
    r.head = *head.record;

    const std::vector<std::string_view> fields = splitAt(text.substr(kProgressRecordLength), '.');
    // Four fields, each closed by a dot: the split gives a fifth, empty part.
    if (fields.size() != 5 || !fields[4].empty())
        return refuse("a saved round has four fields each closed by \".\", not " + std::to_string(fields.size() - 1));

    const std::vector<std::string_view> board = splitAt(fields[0], ',');
    if (board.size() != 5) return refuse("the board field holds four piles and the up card");
    for (size_t p = 0; p < 4; p++) {
        std::optional<std::vector<int>> cards = readCodes(board[p]);
        if (!cards) return refuse("pile " + std::to_string(p + 1) + " \"" + std::string(board[p]) + "\" holds a bad card code");
        r.piles[p] = std::move(*cards);
    }
    if (!board[4].empty()) {
        r.upCard = cardOfCode(board[4]);
        if (!r.upCard) return refuse("the up card \"" + std::string(board[4]) + "\" is not one card code");
    }

    std::optional<std::vector<int>> deck = readCodes(fields[1]);
    if (!deck) return refuse("the deck holds a bad card code");
    // The lower bound has to be tested before the dealer's cards are taken, because size() - 2
    // would wrap around for a shorter deck.
    if (deck->size() < 2 || deck->size() > kMostDeckCodes)
        return refuse("the deck holds " + std::to_string(deck->size()) + " cards, not 2 to 54");
    r.dealerCards = {(*deck)[deck->size() - 2], deck->back()};
    if (r.dealerCards[0] == r.dealerCards[1]) return refuse("the dealer's two cards are the same card");
    r.undealt.assign(deck->begin(), deck->end() - 2);

    // One bit per card index, shared by the piles, the up card and the undealt cards, so a repeat
    // between any of them is found. The dealer's two are left out because they may repeat a deck
    // card; they were compared with each other above.
    std::bitset<52> seen;
    auto once = [&seen](int card) {
        if (seen.test(static_cast<size_t>(card))) return false;
        seen.set(static_cast<size_t>(card));
        return true;
    };
    for (const std::vector<int>& pile : r.piles)
        for (int card : pile)
            if (!once(card)) return refuse("card " + *cardCode(card) + " lies in two places");
    if (r.upCard && !once(*r.upCard)) return refuse("card " + *cardCode(*r.upCard) + " lies in two places");
    for (int card : r.undealt)
        if (!once(card)) return refuse("card " + *cardCode(card) + " lies in two places");

    const std::vector<std::string_view> counters = splitAt(fields[2], ',');
    if (counters.size() != 7) return refuse("the counters are seven numbers, not " + std::to_string(counters.size()));
    // Pointers to the targets in the writer's order; the size check above keeps i within these
    // seven.
    int* const into[] = {&r.secondsLeft, &r.round21s, &r.round21score, &r.roundCharlies,
                         &r.roundStraights, &r.roundPenalties, &r.prevSnacksInBag};
    for (size_t i = 0; i < counters.size(); i++) {
        // The first counter is the seconds left and has the tighter limit of 80; the other six may
        // go up to 1,000,000.
        const std::optional<int> v = readCounter(counters[i], i == 0 ? kLongestClockSeconds : kMostCounter);
        if (!v) return refuse("counter " + std::to_string(i + 1) + " \"" + std::string(counters[i]) + "\" is not a whole number in range");
        *into[i] = *v;
    }

    const std::string_view phase = fields[3];
    if (!phase.empty()) {
        if (phase[0] != 'D' && phase[0] != 'R') return refuse("the phase \"" + std::string(phase) + "\" is not D or R");
        // A letter without digits is refused, since readCounter rejects an empty text: "D0" passes
        // and "D" does not. The largest bonus accepted is 5 * 80 = 400.
        const std::optional<int> bonus = readCounter(phase.substr(1), kMostTimeBonus);
        if (!bonus) return refuse("the time bonus \"" + std::string(phase.substr(1)) + "\" is not a whole number in range");
        r.phase = phase[0] == 'D' ? RecordPhase::Dialog : RecordPhase::Draw;
        r.timeBonus = *bonus;
    }
    out.record = std::move(r);
    return out;
}

}  // namespace rules
