/*
 * Keeps a game's running score and snack count beside counters that last one round. The add
 * methods book a result in both, so the round's counters can later explain what it earned.
 * dialogRows only reads the tally and builds the end-of-round rows from it. startRound must come
 * before a deal's first result, since it clears the round's counters.
 */
#include "rounds/rules/RoundTally.h"

namespace rules {

int RoundTally::addPileResult(PileResult r) {
    const OutcomeAward a = awardOf(r);
    if (a.snacks == 0) return 0;
    gameScore += a.points;
    numwinners += a.snacks;
    if (r == PileResult::Charlie) {
        roundCharlies++;
    } else {
        round21s++;
        // Summed as results arrive because this branch takes more than one kind of 21; charlies
        // are a single kind, so dialogRows multiplies their count instead.
        round21score += a.points;
    }
    return a.snacks;
}

int RoundTally::addStraight() {
    const OutcomeAward a = straightAward();
    gameScore += a.points;
    numwinners += a.snacks;
    roundStraights++;
    return a.snacks;
}

int RoundTally::addDealerResult(const DealerResult& r) {
    if (r.snacks == 0) return 0;
    numwinners += r.snacks;
    playDealerWins += r.snacks;
    gameScore += r.points;
    playDealerScore += r.points;
    return r.snacks;
}

void RoundTally::addPenalty() {
    gameScore -= kMovePenalty;
    roundPenalties++;
}

void RoundTally::addTimeBonus(int bonus, long long scoreAfter) {
    roundTimeBonus = bonus;
    if (bonus > 0) gameScore = scoreAfter;
}

void RoundTally::startRound(int bagSnacksCarriedIn) {
    // The assignment below resets every field to its default, so whatever must outlive the round
    // is saved here first.
    const long long score = gameScore;
    const int count = numwinners;
    *this = RoundTally{};
    gameScore = score;
    numwinners = count;
    prevSnacksInBag = bagSnacksCarriedIn;
}

DialogRows dialogRows(const RoundTally& t) {
    DialogRows rows;
    rows.previouslyInBag = {"eorPiB", "Previously in Bag", "", t.prevSnacksInBag, 0};
    rows.twentyOnes = {"eor21s", "21s", "", t.round21s, t.round21score};
    rows.charlies = {"eor5cc", "5-Card Charlies", "", t.roundCharlies, awardOf(PileResult::Charlie).points * t.roundCharlies};
    rows.straights = {"eorStrt", "Straights", "", t.roundStraights, straightAward().points * t.roundStraights};
    rows.playTheDealer = {"eorPtd", "Play the Dealer", "", t.playDealerWins, t.playDealerScore};
    // Three penalties give the label "(x3)" and -75 points; none or one keeps the plain label,
    // with 0 or -25.
    if (t.roundPenalties >= 2) {
        const std::string n = std::to_string(t.roundPenalties);
        rows.penalty = {"eorCMPN", "Card Move Penalty (x" + n + ")", n, 0, -kMovePenalty * t.roundPenalties};
    } else {
        rows.penalty = {"eorCMP", "Card Move Penalty", "", 0, -kMovePenalty * t.roundPenalties};
    }
    rows.timeBonus = {"eorTimeBonus", "Time Bonus", "", 0, t.roundTimeBonus};
    int snacks = 0, points = 0;
    for (const DialogRow* r : {&rows.previouslyInBag, &rows.twentyOnes, &rows.charlies, &rows.straights,
                               &rows.playTheDealer, &rows.penalty, &rows.timeBonus}) {
        snacks += r->snacks;
        points += r->points;
    }
    rows.total = {"eorTotal", "TOTAL", "", snacks, points};
    return rows;
}

}  // namespace rules
