// fpClient: the round clock, its time bonus, and the engine's one tick that
// runs the clock, the new-game wait and the dealer phase.
#include "mKit/mApp.h"
#include "platform/core/DisplayObject.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/rules/RoundClock.h"

// Measures the round by the clock's start time, not by counting ticks, so a late tick shows the
// right second all the same. beginTimer stores the start and makes a tick, timerPopped hands each
// tick to the part that is waiting, and clockStep ends the round when the time is up. Both endings
// here stop the clock before they open the dealer's dialog. Stopping leaves gameStartTime in
// place, because the bonus is still worked out from it afterwards.
void fpClient::stopClock() {
    if (gameTimer) gameTimer->cancel();
    gameTimer.reset();
    timeRunning = false;
    shell_.enableUIButtons(false);
}

std::unique_ptr<mTimer> fpClient::makeTick(double ms) {
    auto watchMe = watch();
    return std::make_unique<mTimer>(ms, true, [this, watchMe](double now) {
        if (!watchMe.expired()) timerPopped(now);
    }, &shell_.app());
}

// Each placement calls this, and a running clock makes the call return at once. A recoveryTimeLeft
// other than zero marks a resumed round; a negative one resumes with 0 on display. It is cleared
// after use so that the next round starts with the full time.
void fpClient::beginTimer() {
    if (inDealerPhase() || timeRunning) return;
    timeRunning = true;
    clockStarted = true;
    stopIdleTimer();
    shell_.enableUIButtons(true);
    double now = mTimer::getCurTime();
    int shown = MAXGAMETIME;
    if (recoveryTimeLeft != 0) {
        gameStartTime = rules::resumedStart(now, MAXGAMETIME, recoveryTimeLeft);
        shown = recoveryTimeLeft > 0 ? recoveryTimeLeft : 0;
        recoveryTimeLeft = 0;
    } else {
        gameStartTime = now;
    }
    gameTimer = makeTick(200);
    if (shell_.hasVendor()) shell_.vendorCanBlink(false);
    if (clockText) clockText->setVisible(true);
    showClockSecond(shown);
}

// A dealer phase that clockStep has just started without a dialog gets its first step in this same
// tick.
void fpClient::timerPopped(double time) {
    if (timeRunning) clockStep(time);
    if (newGameTimer) {
        newGameStep();
    } else if (playingDealerTimer) {
        if (!playTheDealer()) {
            if (playingDealerTimer) playingDealerTimer->cancel();
            playingDealerTimer.reset();
            endOfDealerPhase();
        }
    }
}

void fpClient::clockStep(double time) {
    // The start came from getCurTime, so the comparison uses it too; the tick's own time serves
    // just to space the warnings.
    double now = mTimer::getCurTime();
    if (rules::timeIsUp(now, gameStartTime, MAXGAMETIME)) {
        stopClock();
        // The keys stay as they were.
        beginPlayDealer();
        return;
    }
    int left = rules::secondsShown(now, gameStartTime, MAXGAMETIME);
    if (left != shownClockSecond) {
        showClockSecond(left);
        if (rules::lowTime(left) && timeShortClip) timeShortClip->setVisible(true);
    }
    if (rules::lowTime(left)) {
        if (rules::timeWarningDue(left, time, lastTimeWarning)) {
            lastTimeWarning = time;
            shell_.playCue("Warning");
        }
    }
}

void fpClient::findClockFields() {
    auto info = shell_.info();
    timeShortClip = childOf(info, "timeShort_mc");
    clockText = std::dynamic_pointer_cast<rt::TextField>(childOf(info, "timer_txt"));
    clockShortText = std::dynamic_pointer_cast<rt::TextField>(childOf(timeShortClip, "timer_txt"));
    if (!timeShortClip) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the HUD has no timeShort_mc");
    if (!clockText) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the HUD has no timer_txt");
    if (!clockShortText) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the HUD has no timeShort_mc.timer_txt");
}

void fpClient::showTimerTexts(const std::string& text) {
    if (clockText) mApp::setTextField(clockText.get(), text);
    if (clockShortText) mApp::setTextField(clockShortText.get(), text);
    // Marks the shown second as unknown, so the next clockStep writes the time again over any
    // other text.
    shownClockSecond = -1;
}

void fpClient::showClockSecond(int seconds) {
    showTimerTexts(formatSeconds(seconds));
    shownClockSecond = seconds;
}

void fpClient::addTimeScore() {
    auto bonus = rules::timeBonus(static_cast<int>(gameScore), mTimer::getCurTime(), gameStartTime, MAXGAMETIME,
                                  clockStarted);
    tally.addTimeBonus(bonus.bonus, bonus.scoreAfter);
    if (bonus.bonus > 0) showGameScore();
}

// An open dialog makes this return, which keeps the bonus from being added twice.
void fpClient::stopRoundEarly() {
    if (playDealerOpen) return;
    stopClock();
    beginPlayDealer();
    setKeysDisabled(true);
}
