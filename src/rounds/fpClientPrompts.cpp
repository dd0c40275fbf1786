// fpClient: the pig's prompts for a dawdling player, and what the engine
// does when the application goes to the background and comes back.
//
// Two prompt timers run on mTimer (the real clock in the game, the manual
// one in tests): the idle prompt from a deal until the round's first
// placement or move, and the blink with its occasional glance at the board.
// Neither ever runs twice; both stop in the background and stay stopped
// until the next round or dialog starts them.
#include "mKit/mApp.h"
#include "mKit/mRandom.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/rules/RoundClock.h"

namespace {
constexpr double kIdlePromptMs = 20000;
constexpr double kBlinkMs = 6000;
// No glance comes within this long of the last one (a bust counts as one).
constexpr double kGlanceGapMs = 20000;
// One blink tick in ten is a glance.
constexpr double kGlanceDraw = 0.9;

void stop(std::unique_ptr<mTimer>& timer) {
    if (timer) timer->cancel();
    timer.reset();
}
}  // namespace

std::unique_ptr<mTimer> fpClient::promptTimer(double ms, void (fpClient::*tick)(double)) {
    auto watchMe = watch();
    return std::make_unique<mTimer>(ms, true, [this, watchMe, tick](double now) {
        if (!watchMe.expired()) (this->*tick)(now);
    }, &shell_.app());
}

// At a deal or a restore into the regular phase: the idle prompt afresh and
// the blink unless it runs. Not while the dealer's box is up (a restore
// into the dealer phase), nor in the background.
void fpClient::startPromptTimers() {
    if (playDealerOpen || !shell_.currentlyActivated()) return;
    idleTimer = promptTimer(kIdlePromptMs, &fpClient::onLongIdle);
    startBlinkTimer();
}

void fpClient::startBlinkTimer() {
    if (blinkTimer || !shell_.currentlyActivated()) return;
    blinkTimer = promptTimer(kBlinkMs, &fpClient::onBlinkTimer);
}

void fpClient::stopIdleTimer() { stop(idleTimer); }
void fpClient::stopBlinkTimer() { stop(blinkTimer); }

// A long idle spell: the pig plays one idle animation.
void fpClient::onLongIdle(double) { shell_.gameIdleAnim(); }

// Now and then the pig glances at the board, else it blinks. The draw comes
// from the engine's one random source, so a seeded run blinks alike.
void fpClient::onBlinkTimer(double now) {
    if (random_->nextNumber() > kGlanceDraw && now - lastBoardLook > kGlanceGapMs)
        glanceAtBoard(now);
    else
        shell_.blink();
}

void fpClient::glanceAtBoard(double now) {
    shell_.lookAtBoard();
    lastBoardLook = now;
}

// Nothing restarts here: the clock waits for the next placement or move,
// the prompts for the next round or dialog.
void fpClient::goForeground() {}

// The clock stops and keeps its whole seconds left for the next placement,
// so time away is neither charged nor given; the prompts stop.
void fpClient::goBackground() {
    timeRunning = false;
    if (gameTimer) {
        stop(gameTimer);
        recoveryTimeLeft = rules::secondsToResumeWith(mTimer::getCurTime(), gameStartTime, MAXGAMETIME);
    }
    stopIdleTimer();
    stopBlinkTimer();
}
