// Quotas by round, the carry-over, the new-game rule and how an award is
// split into throws around the quota.
#include <gtest/gtest.h>

#include "rounds/rules/AwardSplit.h"
#include "rounds/rules/Quota.h"

using namespace rules;

// Checks the arithmetic that decides whether a game goes on and where won snacks land. The quota
// for a round index feeds the carry-over, which is the excess over it, and the new-game decision,
// which compares the count with it. The award split takes the quota as a plain number and returns
// a list of throws, checked first against fixed rows and then over a grid of inputs.
TEST(Quota, ByRoundIndex) {
    // From round 3 on the expected quota is the index plus 12 (3 gives 15, 40 gives 52), and -1
    // gives 11 the same way. Rounds 0 to 2 are lower, at 9, 11 and 13.
    const int expected[][2] = {{-1, 11}, {0, 9}, {1, 11}, {2, 13}, {3, 15}, {4, 16}, {5, 17}, {10, 22}, {40, 52}};
    for (const auto& e : expected) EXPECT_EQ(minWinnersToContinue(e[0]), e[1]) << "round " << e[0];
    EXPECT_EQ(minWinnersToContinue(-30), 0) << "never below 0";
}

TEST(Quota, CarryOverIsTheExcessNeverBelowZero) {
    EXPECT_EQ(carryOver(12, 0), 3) << "round 0 ends with 12: round 1 starts with 3 and needs 8 of 11";
    EXPECT_EQ(minWinnersToContinue(1) - carryOver(12, 0), 8);
    EXPECT_EQ(carryOver(9, 0), 0);
    EXPECT_EQ(carryOver(8, 0), 0) << "a missed round 0 carries nothing into the consolation";
    EXPECT_EQ(carryOver(0, 5), 0);
    EXPECT_EQ(carryOver(20, 3), 5);
}

TEST(Quota, NewGameDue) {
    EXPECT_TRUE(newGameDue(false, -1, 0)) << "a fresh engine";
    EXPECT_TRUE(newGameDue(true, 3, 100));
    // Round 0 is the exception: a count of 0 is below its quota of 9, yet the game is kept. In
    // round 2 a count of 12 against 13 does end it.
    EXPECT_FALSE(newGameDue(false, 0, 0)) << "round 0 missed: the consolation, same game";
    EXPECT_FALSE(newGameDue(false, 2, 13));
    EXPECT_TRUE(newGameDue(false, 2, 12));
}

TEST(AwardSplit, ThrowsAroundTheQuota) {
    using T = SnackThrow;
    struct Case {
        // The count after the award is already included, so the count before it is after - n.
        int after, quota, n;
        std::vector<SnackThrow> throws;
        const char* why;
    };
    // Take 12, 9, 4: the count was 8, so one snack fills the quota and goes out as T{0, 1}, and
    // the other three go together as T{3, 3}, where the first number is the new bag count.
    const Case cases[] = {
        {10, 9, 4, {T{0, 1}, T{0, 1}, T{0, 1}, T{1, 1}}, "6 + 4 in round 0: three eaten, one into the bag"},
        {6, 9, 4, {T{0, 4}}, "2 + 4, still below: one throw of four to the pig"},
        {9, 9, 1, {T{0, 1}}, "exactly the quota: eaten"},
        {10, 9, 1, {T{1, 1}}, "the next win: into the bag"},
        {11, 9, 1, {T{2, 1}}, ""},
        {12, 9, 1, {T{3, 1}}, "bag counts 1, 2, 3"},
        {9, 9, 4, {T{0, 1}, T{0, 1}, T{0, 1}, T{0, 1}}, "four reaching the quota exactly"},
        {15, 9, 4, {T{6, 4}}, "wholly beyond: one bag throw of four"},
        {12, 9, 4, {T{0, 1}, T{3, 3}}, "crossing: one eaten, three into the bag"},
        {13, 9, 4, {T{4, 4}}, "an excess equal to the award: all into the bag"},
        {5, 9, 0, {}, "nothing to throw"},
    };
    for (const Case& c : cases) EXPECT_EQ(splitAward(c.after, c.quota, c.n), c.throws) << c.why;
}

TEST(AwardSplit, EverySnackIsThrownOnce) {
    for (int quota : {0, 1, 9, 16})
        for (int after = 0; after < 30; after++)
            for (int n = 1; n <= 4 && n <= after; n++) {
                int thrown = 0, toPig = 0;
                for (const SnackThrow& t : splitAward(after, quota, n)) {
                    thrown += t.count;
                    if (t.bagCount == 0) toPig += t.count;
                    else EXPECT_EQ(t.bagCount, after - quota) << "a bag throw sets the bag to the excess";
                }
                EXPECT_EQ(thrown, n);
                // The expected pig share is worked out apart from the split: for 12, 9, 4 it is
                // min(4, 9 - 8) = 1. The outer max covers counts that were past the quota before
                // the award.
                const int belowQuota = std::max(0, std::min(n, quota - (after - n)));
                EXPECT_EQ(toPig, belowQuota) << after << " " << quota << " " << n;
            }
}
