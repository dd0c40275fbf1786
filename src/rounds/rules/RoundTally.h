#pragma once
// The score and the round's counters, each changed only by its causes, and
// the rows of the end-of-round dialog summed from them. The engine keeps
// one tally per game as the only home of its score and counters; the
// per-round counters start again at each deal.
#include <string>

#include "rounds/rules/DealerComparison.h"
#include "rounds/rules/PileOutcome.h"

namespace rules {

// The points a move of a lone card between piles costs.
constexpr int kMovePenalty = 25;

struct RoundTally {
    long long gameScore = 0;
    int numwinners = 0;  // toward the round's quota, bag carry-over included
    int round21s = 0;    // five-card 21s included
    int round21score = 0;
    int roundCharlies = 0;
    int roundStraights = 0;
    int playDealerWins = 0;
    int playDealerScore = 0;
    int roundPenalties = 0;
    int roundTimeBonus = 0;
    int prevSnacksInBag = 0;

    // A 21, five-card 21 or charlie adds its points and one win; a bust
    // and Nothing change nothing. Returns the snacks to award.
    int addPileResult(PileResult r);
    // A straight: 50 points and one win. Returns the snacks to award (1).
    int addStraight();
    // A dealer win or push: its snacks as wins, its points once. Returns
    // the snacks to award.
    int addDealerResult(const DealerResult& r);
    // A move between piles: -25, never a change of the count.
    void addPenalty();
    // The time bonus of the round: the bonus row takes the bonus, the score
    // becomes the score after it (the two may differ by the cut of a
    // negative score, see rules::timeBonus). A bonus of 0 leaves the score.
    void addTimeBonus(int bonus, long long scoreAfter);
    // The per-round counters of a new deal (score and count stay).
    void startRound(int bagSnacksCarriedIn);
};

// One row of the end-of-round dialog: its label (key, built-in English,
// and the argument of the key when it has one), its snacks and points.
struct DialogRow {
    std::string labelKey;
    std::string englishLabel;
    std::string labelArgument;
    int snacks = 0;
    int points = 0;
};

// The rows in dialog order: previously in bag, 21s, charlies, straights,
// play the dealer, move penalty, time bonus, total. The total adds the rows
// above it; it is not taken from the score.
struct DialogRows {
    DialogRow previouslyInBag, twentyOnes, charlies, straights, playTheDealer, penalty, timeBonus, total;
};
DialogRows dialogRows(const RoundTally& t);

}  // namespace rules
