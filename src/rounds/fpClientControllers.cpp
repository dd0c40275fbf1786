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
