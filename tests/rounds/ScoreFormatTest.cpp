// The score and clock texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "rounds/rules/ScoreFormat.h"

using rules::formatScore;
using rules::formatSeconds;

TEST(ScoreFormat, GroupsOfThreeWithTheSign) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // The pairs sit on the edges of grouping: 999 has no comma and 1000 has one, and the sign is
    // not counted as a digit, so -999 stays whole. The int64_t minimum needs care because its
    // magnitude, one more than the maximum, does not fit the type and cannot simply be negated.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {100000, "100,000"},
        {999999, "999,999"},
        {1234567, "1,234,567"},
        {-25, "-25"},
        {-999, "-999"},
        {-1234, "-1,234"},
        {1234567890, "1,234,567,890"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatScore(c.value), c.text) << c.value;
}

TEST(ScoreFormat, SecondsWithTwoDigits) {
    EXPECT_EQ(formatSeconds(70), ":70");
    EXPECT_EQ(formatSeconds(80), ":80");
    EXPECT_EQ(formatSeconds(10), ":10");
    EXPECT_EQ(formatSeconds(9), ":09");
    EXPECT_EQ(formatSeconds(0), ":00");
    EXPECT_EQ(formatSeconds(-3), ":00") << "the clock shows no negative time";
    // Two digits are a minimum width, not a limit: seconds past 59 are not turned into minutes.
    EXPECT_EQ(formatSeconds(125), ":125");
}
