// The score and counters changed by their causes, and the end-of-round
// rows summed from them.
#include <gtest/gtest.h>

#include "rounds/rules/RoundTally.h"

using namespace rules;

TEST(RoundTally, EachCauseMovesItsCounters) {
    RoundTally t;
    EXPECT_EQ(t.addPileResult(PileResult::TwentyOne), 1);
    EXPECT_EQ(t.addPileResult(PileResult::FiveCard21), 1);
    EXPECT_EQ(t.addPileResult(PileResult::Charlie), 1);
    EXPECT_EQ(t.addPileResult(PileResult::Bust), 0);
    EXPECT_EQ(t.addPileResult(PileResult::Nothing), 0);
    EXPECT_EQ(t.addStraight(), 1);
    t.addPenalty();
    // The second argument is how many piles have already beaten the dealer. With none before it a
    // result pays one snack, and with three before it four. A push pays the same snacks as a win
    // but 50 points instead of 100, so the two calls leave 1 + 4 = 5 in playDealerWins and 100 +
    // 50 = 150 in playDealerScore.
    EXPECT_EQ(t.addDealerResult(dealerResult(DealerOutcome::Win, 0)), 1);
    EXPECT_EQ(t.addDealerResult(dealerResult(DealerOutcome::Push, 3)), 4);
    EXPECT_EQ(t.addDealerResult(dealerResult(DealerOutcome::TooLow, 0)), 0);

    EXPECT_EQ(t.round21s, 2) << "a five-card 21 counts as a 21";
    EXPECT_EQ(t.round21score, 300);
    EXPECT_EQ(t.roundCharlies, 1);
    EXPECT_EQ(t.roundStraights, 1);
    EXPECT_EQ(t.roundPenalties, 1);
    EXPECT_EQ(t.playDealerWins, 5);
    EXPECT_EQ(t.playDealerScore, 150);
    EXPECT_EQ(t.numwinners, 2 + 1 + 1 + 5) << "a bust and a penalty never change the count";
    // The terms follow the order of the calls: 21, five-card 21, Charlie, straight, penalty,
    // dealer win, push. Bust, Nothing and TooLow add no points.
    EXPECT_EQ(t.gameScore, 100 + 200 + 50 + 50 - 25 + 100 + 50);
}

TEST(RoundTally, ANewRoundKeepsTheScoreAndTheCount) {
    RoundTally t;
    t.addPileResult(PileResult::TwentyOne);
    t.addPenalty();
    // The bonus is written straight to its field, so gameScore does not include it: the 75 below
    // is 100 for the 21 less 25 for the penalty.
    t.roundTimeBonus = 40;
    // The argument becomes prevSnacksInBag. The round's own counters go back to zero, while
    // gameScore and numwinners carry on.
    t.startRound(2);
    EXPECT_EQ(t.gameScore, 75);
    EXPECT_EQ(t.numwinners, 1);
    EXPECT_EQ(t.prevSnacksInBag, 2);
    EXPECT_EQ(t.round21s, 0);
    EXPECT_EQ(t.roundPenalties, 0);
    EXPECT_EQ(t.roundTimeBonus, 0);
}

TEST(RoundTally, DialogRowsAndTheirTotal) {
    RoundTally t;
    t.prevSnacksInBag = 3;
    t.addPileResult(PileResult::TwentyOne);
    t.addPileResult(PileResult::FiveCard21);
    t.addPileResult(PileResult::Charlie);
    t.addStraight();
    t.addStraight();
    t.addDealerResult(dealerResult(DealerOutcome::Win, 3));
    t.roundTimeBonus = 152;
    for (int i = 0; i < 3; i++) t.addPenalty();
    const DialogRows r = dialogRows(t);
    EXPECT_EQ(r.previouslyInBag.snacks, 3);
    EXPECT_EQ(r.previouslyInBag.points, 0);
    EXPECT_EQ(r.twentyOnes.snacks, 2);
    EXPECT_EQ(r.twentyOnes.points, 300);
    EXPECT_EQ(r.charlies.points, 50);
    EXPECT_EQ(r.straights.snacks, 2);
    EXPECT_EQ(r.straights.points, 100);
    EXPECT_EQ(r.playTheDealer.snacks, 4);
    EXPECT_EQ(r.playTheDealer.points, 100);
    EXPECT_EQ(r.penalty.points, -75);
    // With three penalties the row takes a different key, and the count travels separately as
    // labelArgument besides being written into the English label.
    EXPECT_EQ(r.penalty.labelKey, "eorCMPN");
    EXPECT_EQ(r.penalty.englishLabel, "Card Move Penalty (x3)");
    EXPECT_EQ(r.penalty.labelArgument, "3");
    EXPECT_EQ(r.timeBonus.points, 152);
    // The snacks already in the bag count towards the total, giving 12, although their row carries
    // no points.
    EXPECT_EQ(r.total.snacks, 3 + 2 + 1 + 2 + 4);
    // The total is 627. It takes in the time bonus from its field, which the causes never added to
    // gameScore.
    EXPECT_EQ(r.total.points, 300 + 50 + 100 + 100 - 75 + 152);
    EXPECT_EQ(r.total.labelKey, "eorTotal");
}

TEST(RoundTally, PenaltyRowLabel) {
    // No penalty and a single one share the plain label without a count.
    for (int n : {0, 1}) {
        RoundTally t;
        for (int i = 0; i < n; i++) t.addPenalty();
        const DialogRow row = dialogRows(t).penalty;
        EXPECT_EQ(row.labelKey, "eorCMP");
        EXPECT_EQ(row.englishLabel, "Card Move Penalty");
        EXPECT_EQ(row.points, -25 * n);
    }
}
