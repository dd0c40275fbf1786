// A saved round as the settings store may hand it back after a crash, a
// hand edit or an older build: whatever the reader accepts is a board that
// fits the 54 slots, and writing it again reads back the same round.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rounds/rules/ProgressRecord.h"
#include "rounds/rules/RoundRecord.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void checkBoard(const rules::RoundInProgressRecord& r) {
    std::bitset<52> seen;
    size_t pileCards = 0;
    auto place = [&seen](int card) {
        require(card >= 0 && card < 52 && !seen.test(static_cast<size_t>(card)));
        seen.set(static_cast<size_t>(card));
    };
    for (const auto& pile : r.piles) {
        for (int card : pile) place(card);
        pileCards += pile.size();
    }
    if (r.upCard) place(*r.upCard);
    for (int card : r.undealt) place(card);
    require(r.dealerCards[0] != r.dealerCards[1]);
    for (int card : r.dealerCards) require(card >= 0 && card < 52);

    const rules::RecordSlots slots = rules::slotsOf(r);
    require(slots.upSlot >= 0 && slots.upSlot <= 52);
    require(slots.cardsLeft == static_cast<int>(r.undealt.size()));
    require(slots.firstPileSlot + 1 >= static_cast<int>(pileCards));  // the lowest pile card lands on slot 0 or above
    require(r.secondsLeft >= 0 && r.secondsLeft <= rules::kLongestClockSeconds);
    for (int v : {r.round21s, r.round21score, r.roundCharlies, r.roundStraights, r.roundPenalties, r.prevSnacksInBag})
        require(v >= 0 && v <= rules::kMostCounter);
    require(r.timeBonus >= 0 && r.timeBonus <= rules::kMostTimeBonus);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const rules::RoundRead read = rules::readRoundRecord(text);
    require(read.record.has_value() != !read.error.empty());
    if (read.record) {
        checkBoard(*read.record);
        const std::optional<std::string> again = rules::writeRoundRecord(*read.record);
        require(again.has_value());
        // Looks that read as none are written as 0 and read back as 0.
        rules::RoundInProgressRecord expected = *read.record;
        if (!expected.head.pigColor || !expected.head.spotSet) expected.head.pigColor = expected.head.spotSet = 0;
        const rules::RoundRead reread = rules::readRoundRecord(*again);
        require(reread.record && *reread.record == expected);
    }

    const rules::ProgressRead head = rules::readProgressRecord(text);
    if (head.record) {
        require(head.record->weight >= 0 && head.record->round >= 0 && head.record->bag >= 0);
        std::vector<std::string> notes;
        const std::string written = rules::writeProgressRecord(*head.record, &notes);
        require(written.size() == rules::kProgressRecordLength && notes.empty());
        const rules::ProgressRead back = rules::readProgressRecord(written);
        require(back.record && back.record->score == head.record->score && back.record->round == head.record->round);
    }
    return 0;
}
