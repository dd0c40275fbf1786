// fpClient: stopping everything that runs on its own, for teardown, and
// the prompt timers of a dawdling player.
#include "mKit/mApp.h"
#include "mKit/mRandom.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"

void fpClient::cancelControllers() {
    newGameCleanup();
    cancelTrackedTimers();
    strtBannerDone();
    for (auto& c : cardSprites)
        if (c) c->cancelFly();
}

// A long idle spell: the pig plays one idle animation.
void fpClient::onLongIdle(double) { shell_.gameIdleAnim(); }

// Now and then the pig glances at the board, else it blinks.
void fpClient::onBlinkTimer(double now) {
    if (random_->nextNumber() > 0.9 && now - lastBoardLook > 20000) {
        shell_.lookAtBoard();
        lastBoardLook = now;
    } else {
        shell_.blink();
    }
}

// The clock stops and keeps its seconds left for the next placement; the
// last fraction of a second is kept as -1 (the round ends at the clock's
// next tick). Nothing restarts on goForeground.
void fpClient::goBackground() {
    timeRunning = false;
    if (gameTimer) {
        gameTimer->cancel();
        gameTimer.reset();
        int left = static_cast<int>(MAXGAMETIME - (mTimer::getCurTime() - gameStartTime) / 1000);
        recoveryTimeLeft = left > 0 ? left : -1;
    }
    for (auto* t : {&idleTimer, &blinkTimer}) {
        if (*t) (*t)->cancel();
        t->reset();
    }
}
