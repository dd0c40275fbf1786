// Ads between games and the button registry.
#include "mKit/mButton.h"
#include "shell/Hogpile.h"

void Hogpile::waitForAd(double) {
    mTrace(kTraceInfo, "waitForAd: no ad wait yet; start-up goes on");
    if (endOfAdFunc) {
        auto next = endOfAdFunc;
        next();
    }
}

void Hogpile::markButton(rt::DisplayObject*, const std::shared_ptr<mButton>&) { mTrace(kTraceInfo, "markButton"); }

void Hogpile::cleanupButtons(rt::DisplayObject*) { mTrace(kTraceInfo, "cleanupButtons"); }
