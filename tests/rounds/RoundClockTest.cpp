// The round clock from its stored start: what it shows, when the time is
// up, the low-time cue and the time bonus.
#include <gtest/gtest.h>

#include "rounds/rules/RoundClock.h"
#include "rounds/rules/ScoreFormat.h"

using namespace rules;

TEST(RoundClock, SeventyOrEightySeconds) {
    EXPECT_EQ(maxGameTime(false), 70);
    EXPECT_EQ(maxGameTime(true), 80);
    // Equal stamps mean no time has gone, so the clock shows its full length.
    EXPECT_EQ(formatSeconds(secondsShown(5000, 5000, maxGameTime(true))), ":80");
}

// Whole seconds gone are taken from the 70 and the result is held at zero: 60999 ms counts as 60
// gone, which leaves 10. The display reaches zero at 70000, but time is up only from 71000, so the
// last zero stays for a full second.
TEST(RoundClock, ShownSecondsAndTheEndOfTime) {
    const double start = 12345;
    struct Case {
        double gone;  // ms since the start
        const char* shown;
        bool up;
    };
    const Case cases[] = {
        {0, ":70", false},     {999, ":70", false},   {1000, ":69", false}, {60999, ":10", false},
        {61000, ":09", false}, {69999, ":01", false}, {70000, ":00", false}, {70999, ":00", false},
        {71000, ":00", true},  {90000, ":00", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatSeconds(secondsShown(start + c.gone, start, 70)), c.shown) << c.gone;
        EXPECT_EQ(timeIsUp(start + c.gone, start, 70), c.up) << c.gone;
    }
}

TEST(RoundClock, ResumedClock) {
    const double now = 500000;
    // The start is set back by the time already used: 25 of 70 left means 45 s gone.
    double start = resumedStart(now, 70, 25);
    EXPECT_EQ(secondsShown(now, start, 70), 25);
    EXPECT_EQ(secondsShown(now + 5000, start, 70), 20);
    // A remainder of -1 has to set the start back 71 s, far enough for timeIsUp to hold at once.
    start = resumedStart(now, 70, -1);  // resumed with no time left
    EXPECT_EQ(secondsShown(now, start, 70), 0);
    EXPECT_TRUE(timeIsUp(now, start, 70)) << "over on the next tick";
}

// The background keeps the seconds left cut after the subtraction (not the
// seconds gone cut before it), and the last fraction or a tick past the end
// as -1.
TEST(RoundClock, SecondsKeptForTheBackground) {
    // With 34400 gone, 35.6 s are left and 35 is kept; cutting the gone seconds to 34 first would
    // give 36.
    const struct {
        double goneMs;
        int kept;
    } cases[] = {{0, 70}, {34400, 35}, {34000, 36}, {69000, 1}, {69600, -1}, {70000, -1}, {70400, -1}, {95000, -1}};
    const double start = 12345;
    for (const auto& c : cases) EXPECT_EQ(secondsToResumeWith(start + c.goneMs, start, 70), c.kept) << c.goneMs;
    EXPECT_EQ(secondsToResumeWith(start + 500, start, 80), 79) << "the touch devices' 80 s";
}

TEST(RoundClock, LowTimeCueAtMostOnceInFiveSeconds) {
    EXPECT_FALSE(lowTime(10));
    EXPECT_TRUE(lowTime(9));
    // The last argument is the time of the previous cue, and more than 5000 ms must have passed
    // since it.
    EXPECT_FALSE(timeWarningDue(10, 61000, 0));
    EXPECT_TRUE(timeWarningDue(9, 61000, 0)) << "the first tick below 10 s";
    EXPECT_FALSE(timeWarningDue(8, 66000, 61000)) << "exactly 5000 ms later: not yet";
    EXPECT_TRUE(timeWarningDue(8, 66200, 61000));
}

TEST(RoundClock, TimeBonus) {
    const double start = 1000;
    struct Case {
        int score;
        double gone;
        bool started;
        int bonus, scoreAfter;
        const char* why;
    };
    // The bonus is five points for each second left, fractions included, and the score is cut only
    // after the uncut bonus is added: -200 + 152.5 cuts to -47, where adding 152 would give -48.
    const Case cases[] = {
        {0, 39500, true, 152, 152, "30.5 s left: 152"},
        {300, 39500, true, 152, 452, "added to the score"},
        {0, 0, true, 350, 350, "the whole clock"},
        {0, 69999, true, 0, 0, "a thousandth of a second: 5 x 0.001 cuts to 0"},
        {0, 70000, true, 0, 0, "no time left"},
        {100, 80000, true, 0, 100, "time up"},
        {0, 39500, false, 0, 0, "a clock never started"},
        {-200, 39500, true, 152, -47, "the sum is cut: -200 + 152.5 = -47.5"},
    };
    for (const Case& c : cases) {
        const TimeBonus b = timeBonus(c.score, start + c.gone, start, 70, c.started);
        EXPECT_EQ(b.bonus, c.bonus) << c.why;
        EXPECT_EQ(b.scoreAfter, c.scoreAfter) << c.why;
    }
}
