// Ads between games and rounds (the ad wrapper, or the host page's ad with
// the wait until the page's ad is gone) and the button registry of the
// dialogs.
#include <cmath>
#include <string>
#include <utility>

#include "mKit/mButton.h"
#include "mKit/mTimer.h"
#include "platform/core/DisplayObject.h"
#include "shell/Hogpile.h"

// ---------------------------------------------------------------- ads

bool Hogpile::needsAd() { return ac && adWrapperNeedsAd(); }

void Hogpile::startAd(std::function<void()> next) {
    if (ac) {
        endOfAdFunc = std::move(next);
        adWrapperShowAd([this] { onAdColonyAdComplete(); });
        return;
    }
    if (isOnWebPage()) {
        pauseApp();
        adPausedApp = true;
        endOfAdFunc = std::move(next);
        callJavaScript("startAd");
        adWaitStartedAt.reset();  // the limit counts from this ad's first look
        armAdWait(kPageAdFirstCheckMs);
        return;
    }
    if (next) next();
}

void Hogpile::onAdColonyAdComplete() { runEndOfAdFunc(); }

bool Hogpile::isTrueAnswer(const rt::Value& answer) {
    if (answer.isBool()) return answer.asBool();
    if (answer.isNumber()) return answer.asNumber() != 0 && !std::isnan(answer.asNumber());
    if (answer.isString()) return !answer.asString().empty();
    return answer.isArray() || answer.isObject();
}

void Hogpile::armAdWait(double ms, void (Hogpile::*step)(double)) {
    adWaitTimer =
        std::make_unique<mTimer>(ms, false, mTimer::SimpleCallback([this, step](double t) { (this->*step)(t); }), this);
}

// Asks the page again for as long as it shows its ad. A "no", no answer or
// a failed call ends the wait, and so does a page that keeps saying yes past
// the limit: play never hangs on the page.
void Hogpile::waitForAd(double time) {
    if (!adWaitStartedAt) adWaitStartedAt = time;
    const bool adUp = isOnWebPage() && isTrueAnswer(callJavaScript("isAdUp"));
    if (adUp && time - *adWaitStartedAt < kPageAdWaitLimitMs) {
        armAdWait(kPageAdRecheckMs);
        return;
    }
    if (adUp) mTrace(kTraceWarning, "waitForAd: the page still reports its ad; play goes on");
    adWaitTimer = nullptr;
    adWaitStartedAt.reset();
    if (adPausedApp) {
        adPausedApp = false;
        resumeApp();
    }
    runEndOfAdFunc();
}

void Hogpile::runEndOfAdFunc() {
    // Taken out before it runs: each ad's continuation runs once, also
    // when it starts the next ad.
    auto next = std::exchange(endOfAdFunc, nullptr);
    if (next) next();
}

// ---------------------------------------------------------------- buttons

namespace {
rt::DisplayObjectPtr ownerOf(rt::DisplayObject* clip) {
    return clip ? clip->weak_from_this().lock() : nullptr;
}
}  // namespace

void Hogpile::markButton(rt::DisplayObject* clip, const std::shared_ptr<mButton>& button) {
    if (!buttonHolder)
        buttonHolder.emplace([this](const std::string& line) { mTrace(kTraceWarning, line); });
    buttonHolder->markButton(ownerOf(clip), button);
}

void Hogpile::cleanupButtons(rt::DisplayObject* clip) {
    if (buttonHolder) buttonHolder->cleanupButtons(ownerOf(clip));
}
