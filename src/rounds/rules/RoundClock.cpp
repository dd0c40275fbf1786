/*
 * Derives the elapsed, shown and remaining time, the warnings and the bonus from a start and a
 * current time in milliseconds. No clock state is held here: pausing takes secondsToResumeWith,
 * and its result goes into resumedStart to get the new start.
 */
#include "rounds/rules/RoundClock.h"

#include <algorithm>
#include <cmath>

namespace rules {

int maxGameTime(bool mobile) { return mobile ? 80 : 70; }

int elapsedWholeSeconds(double now, double start) {
    return static_cast<int>(std::trunc((now - start) / 1000.0));
}

bool timeIsUp(double now, double start, int maxSeconds) { return elapsedWholeSeconds(now, start) > maxSeconds; }

int secondsShown(double now, double start, int maxSeconds) {
    return std::max(0, maxSeconds - elapsedWholeSeconds(now, start));
}

double resumedStart(double now, int maxSeconds, int recoveryTimeLeft) {
    // With a 70-second clock and 20 left the start moves back 50 s; with -1 it moves back 71 s,
    // which timeIsUp already counts as over.
    return now - static_cast<double>(maxSeconds - recoveryTimeLeft) * 1000.0;
}

int secondsToResumeWith(double now, double start, int maxSeconds) {
    // A remainder below one second, such as 0.4, is cut to 0 and so also returns -1.
    const int left = static_cast<int>(static_cast<double>(maxSeconds) - (now - start) / 1000.0);
    return left > 0 ? left : -1;
}

bool lowTime(int secondsLeft) { return secondsLeft < 10; }

bool timeWarningDue(int secondsLeft, double tickTime, double lastTimeWarning) {
    return lowTime(secondsLeft) && tickTime > lastTimeWarning + 5000.0;
}

TimeBonus timeBonus(int score, double now, double start, int maxSeconds, bool clockStarted) {
    TimeBonus b{0, score};
    if (!clockStarted) return b;
    const double left = maxSeconds - (now - start) / 1000.0;
    if (left <= 0) return b;
    b.bonus = static_cast<int>(std::trunc(5.0 * left));
    // Cut after adding: score -10 with 1.5 s left gives -2.5 and so -2, whereas adding the cut
    // bonus of 7 would give -3.
    b.scoreAfter = static_cast<int>(std::trunc(score + 5.0 * left));
    return b;
}

}  // namespace rules
