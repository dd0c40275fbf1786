// The snack table: names by index, the per-fair award order and the names
// of a snack's art and string key.
#include <gtest/gtest.h>

#include "rounds/rules/SnackTable.h"

using namespace rules;

TEST(SnackTable, RoundSnackByFairAndRound) {
    struct Case {
        int fair, round, snack;
    };
    const Case cases[] = {
        {0, 0, 0},    // All-beef Hotdogs
        {0, 14, 14},  // the row's last
        {0, 15, 0},   // wraps every 15 rounds
        {1, 0, 26},   // row 1 opens with number 27
        {1, 2, 0},
        {1, 14, 0},   // the number repeats inside the row
        {2, 16, 6},   // position 1: number 7
        {3, 4, 16},
        {3, 14, 16},
        {4, 0, 19},   // row 4 (14 entries), never a current fair but in the table
        {4, 14, 19},  // wraps after 14
        {0, -1, 14},  // a fresh engine's round -1: the row's last, never a negative position
        {2, -1, 4},
        {1, -16, 0},  // -16 mod 15 = 14
        {9, 0, 0},    // a fair outside the table reads row 0
        {-1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundSnackIndex(c.fair, c.round), c.snack) << "fair " << c.fair << " round " << c.round;
}

TEST(SnackTable, NamesAndArtByIndex) {
    EXPECT_EQ(snackName(0), "All-beef Hotdogs");
    EXPECT_EQ(snackName(14), "Chili Cheese Fries");
    EXPECT_EQ(snackName(26), "Cotton Candy");
    EXPECT_EQ(snackName(26), snackName(1)) << "26 repeats 1's name";
    EXPECT_EQ(snackName(27), snackName(6));
    EXPECT_EQ(snackName(28), snackName(0));
    EXPECT_EQ(snackName(29), "");
    EXPECT_EQ(snackName(-1), "");
    EXPECT_EQ(snackNameKey(26), "snackname26");
    EXPECT_EQ(snackClipName(26), "snack27");
    EXPECT_EQ(snackLargeClipName(0), "snackL_1");
    EXPECT_EQ(snackSignName(4, "en"), "snackSign5");
    EXPECT_EQ(snackSignName(4, "de"), "snackSign5de");
    EXPECT_EQ(snackSignName(28, "ne"), "snackSign29ne");
}
