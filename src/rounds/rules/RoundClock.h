#pragma once
// The round clock: seconds left from the stored start, the moment the time
// is up, the low-time warning and the time bonus. Times are the runtime's
// milliseconds; the clock is always derived from its start, so late or
// skipped ticks never drift it.
namespace rules {

// The clock in seconds: 70, or 80 on a phone or tablet system.
int maxGameTime(bool mobile);

// Whole seconds since the start, the fraction cut off.
int elapsedWholeSeconds(double now, double start);

// The time is up on the first tick with more whole seconds gone than the
// clock holds (with 70: at 71 s, not at 70; ":00" shows in the last second).
bool timeIsUp(double now, double start, int maxSeconds);

// The seconds shown: the clock less the whole seconds gone, never below 0.
int secondsShown(double now, double start, int maxSeconds);

// The start of a resumed clock: moved back by the seconds already gone.
// -1 (a resumed clock with no time left) puts it one second past the end.
double resumedStart(double now, int maxSeconds, int recoveryTimeLeft);

// The seconds a clock stopped for the background resumes with: the clock
// less the time gone, the fraction cut off after the subtraction (35.6 left
// keeps 35). 0 or less, which a late tick can reach past the end, is -1: a
// resumed clock then ends at its next tick and never shows a negative
// number.
int secondsToResumeWith(double now, double start, int maxSeconds);

// Fewer than 10 seconds shown: the low-time clip shows.
bool lowTime(int secondsLeft);
// The low-time cue: at low time, and more than 5000 ms after the last cue.
bool timeWarningDue(int secondsLeft, double tickTime, double lastTimeWarning);

// The time bonus when the play phase ends: 5 times the seconds left, with
// their fraction, cut toward zero; the score becomes score + 5 x left, cut
// as a whole (so a negative score is cut toward zero, not the bonus alone).
// No time left, or a clock not started since the deal, gives 0 and leaves
// the score.
struct TimeBonus {
    int bonus = 0;
    int scoreAfter = 0;
};
TimeBonus timeBonus(int score, double now, double start, int maxSeconds, bool clockStarted);

}  // namespace rules
