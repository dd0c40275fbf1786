/*
 * Decides when an ad is due and runs one ad at a time, a network video first and the house ad as
 * the fallback. showAd stores the continuation and marks the ad as showing; the extension's status
 * event, the video timeout or the house ad's closing then leads to endAd, which clears that state
 * and runs the continuation. The callbacks hold a bare this, so each checks a life token that the
 * destructor ends.
 */
#include "portals/AdColony.h"

#include <utility>

#include "mKit/mTimer.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/services/VideoAdExtension.h"
#include "portals/CrossPromoMine.h"

namespace {
void log(const std::string& line) { rt::Log::line("AdColony: " + line); }
}  // namespace

AdColony::AdColony(double minSeconds, std::string appId, std::string zoneId, std::shared_ptr<CrossPromoMine> promo,
                   rt::MovieClipPtr closeClip, rt::MovieClipPtr countdownClip,
                   std::shared_ptr<rt::VideoAdExtension> extension)
    : minMs_(minSeconds * 1000),
      appId_(std::move(appId)),
      zoneId_(std::move(zoneId)),
      promo_(std::move(promo)),
      closeClip_(std::move(closeClip)),
      countdownClip_(std::move(countdownClip)),
      extension_(extension ? std::move(extension) : std::make_shared<rt::VideoAdExtension>()),
      lastAd_(mTimer::getCurTime()) {
    supported_ = extension_->isSupported();
    // Returning here leaves no listener and no configured network; showAd then goes straight to
    // the house ad.
    if (!supported_) return;
    if (appId_.empty() || zoneId_.empty()) {
        // The ids are settings of the build; without them there is no zone to ask.
        log("the ad network's application or zone id is not set; no video ads");
        supported_ = false;
        return;
    }
    // The listener may outlive this object inside the shared extension, so it tests the watch
    // before it touches any member.
    auto watch = life_.watch();
    statusListener_ = extension_->listen(rt::ev::STATUS, [this, watch](rt::Event& e) {
        if (!watch.expired()) onStatus(e);
    });
    extension_->configure(kOptions, appId_, zoneId_);
}

AdColony::~AdColony() { life_.end(); }

// The test is strict: with minSeconds 60 an ad is not yet due at 60000 ms, only after it.
bool AdColony::needAd() const { return mTimer::getCurTime() - lastAd_ > minMs_; }

// Does not wait: the seconds are ignored and the callback runs before this returns.
void AdColony::waitForAd(double, const std::function<void()>& callback) {
    if (callback) callback();
}

void AdColony::showAd(std::function<void()> next) {
    if (showing_) {
        // The ad under way runs its own continuation when it ends.
        log("showAd while an ad is up; nothing shown");
        return;
    }
    if (supported_ && extension_->isVideoAvailable(zoneId_)) {
        if (extension_->showVideoAd(zoneId_)) {
            // next is moved only once the video has started; a failed start must leave it whole
            // for the house ad or the direct call below.
            next_ = std::move(next);
            lastAd_ = mTimer::getCurTime();
            showing_ = video_ = true;
            auto watch = life_.watch();
            videoTimeout_ = std::make_unique<mTimer>(kVideoTimeoutMs, false, mTimer::SimpleCallback([this, watch](double) {
                                                         if (watch.expired()) return;
                                                         log("the video's end never came; going on");
                                                         endAd(false);
                                                     }),
                                                     nullptr);
            return;
        }
        log("the video did not start; trying the house ad");
    }
    if (promo_ && promo_->getAd()) {
        if (supported_) log("zone status: " + extension_->statusForZone(zoneId_));
        next_ = std::move(next);
        lastAd_ = mTimer::getCurTime();
        // Set before displayAd, because endAd ignores any end that comes while showing_ is false.
        showing_ = true;
        video_ = false;
        auto watch = life_.watch();
        promo_->displayAd(
            closeClip_,
            [this, watch] {
                if (!watch.expired()) endAd(true);
            },
            static_cast<int>(kHouseAdSeconds), true, countdownClip_);
        return;
    }
    // Nothing to show: go on now; the ad stays due.
    if (next) next();
}

void AdColony::onStatus(rt::Event& event) {
    auto* status = dynamic_cast<rt::StatusEvent*>(&event);
    // An event of another type casts to null and is dropped, as is a status of another level or
    // without "AdFinished" in its code.
    if (!status || status->level != "AdColony" || status->code.find("AdFinished") == std::string::npos) return;
    if (!showing_ || !video_) return;  // late, repeated, or during a house ad
    endAd(false);
}

void AdColony::endAd(bool houseAdClosed) {
    // The first end wins: a status event after the timeout, or the reverse, finds showing_ false
    // and does nothing.
    if (!showing_) return;
    if (houseAdClosed) lastAd_ = mTimer::getCurTime();
    showing_ = video_ = false;
    if (videoTimeout_) {
        videoTimeout_->cancel();
        videoTimeout_.reset();
    }
    // next_ is emptied and the flags are cleared before the call, so the continuation may itself
    // call showAd and store a new one.
    auto next = std::exchange(next_, nullptr);
    if (next) next();
}
