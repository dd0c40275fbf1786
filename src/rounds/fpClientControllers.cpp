// fpClient: stopping everything that runs on its own, for teardown.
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
