#pragma once
// The record of a round left in the middle, one line of text:
//   head      a 23-character progress record (the round in play)
//   piles     each of the four piles' card codes, bottom first, each closed by ","
//   up card   the code of the card waiting at the deal place, or nothing
//   "."
//   deck      the undealt cards in dealing order, then the dealer's two cards
//   "."
//   counters  seconds left, 21s, 21 points, charlies, straights, penalties,
//             bag snacks the round began with; decimal, separated by ","
//   "."
//   phase     empty (the clock runs), "D" + time bonus (the dealer's dialog
//             is up), "R" + time bonus (the dealer draws)
//   "."
// e.g. R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..
//
// The reader checks everything before a board sees it: the layout, the
// code alphabets, each card of the deck at most once (the dealer's two may
// repeat a deck card, never each other), counters that are whole numbers
// from 0 up, the phase. A record it refuses is named with the reason and
// never half-applied.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rounds/rules/ProgressRecord.h"

namespace rules {

enum class RecordPhase { Regular, Dialog, Draw };

// The longest round clock (phones and tablets); a record cannot have more
// seconds left, nor a time bonus above 5 for each of them.
constexpr int kLongestClockSeconds = 80;
constexpr int kMostTimeBonus = 5 * kLongestClockSeconds;
// No counter of one round comes near this; above it a record is damaged
// (and the counters' sum could overflow).
constexpr int kMostCounter = 1'000'000;

struct RoundInProgressRecord {
    RoundProgressRecord head;
    std::array<std::vector<int>, 4> piles;  // card indices, bottom first
    std::optional<int> upCard;              // the card at the deal place
    std::vector<int> undealt;               // in dealing order
    std::array<int, 2> dealerCards{};
    int secondsLeft = 0;
    int round21s = 0, round21score = 0, roundCharlies = 0, roundStraights = 0, roundPenalties = 0;
    int prevSnacksInBag = 0;
    RecordPhase phase = RecordPhase::Regular;
    int timeBonus = 0;  // only in the dialog and draw phases

    bool operator==(const RoundInProgressRecord&) const = default;
};

// Where the reader's cards go on the 54 deck slots. The undealt cards end
// at slot 51, the dealer's two are 52 and 53. The up card sits just below
// the undealt ones: slot 51 - n for n undealt cards, so 51 when a named up
// card is the deck's last card; with no undealt card and none named the
// deck is used up and the up slot is 52. Pile cards fill the slots below
// the up card, pile 1's bottom card first; when no up card is named (it
// was placed, or its pile busted and was cleared) they start at the up
// slot itself, which then held a card that went to a pile.
struct RecordSlots {
    int upSlot = 52;
    int cardsLeft = 0;
    int firstPileSlot = 51;  // pile cards go here and downward
};
RecordSlots slotsOf(const RoundInProgressRecord& record);

// The whole line. Cards outside 0..51 cannot be written: none, with a note.
// The head's values too long for their fields are held with a note.
std::optional<std::string> writeRoundRecord(const RoundInProgressRecord& record,
                                            std::vector<std::string>* notes = nullptr);

struct RoundRead {
    std::optional<RoundInProgressRecord> record;
    std::string error;               // why the record was refused
    std::vector<std::string> notes;  // the head's looks read as none
};
RoundRead readRoundRecord(std::string_view text);

}  // namespace rules
