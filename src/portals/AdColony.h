#pragma once
// AdColony: the game's ad wrapper. It says when an ad is due (more than the
// minimum time since the last ad) and shows one: a video of the ad
// network's extension where the device supports it and a video is ready,
// else the cross promotion's house ad with a 15-second count-down. The
// caller's continuation runs once the ad is over, or at once (inside
// showAd) when there is nothing to show; the ad then stays due.
//
// The time of the last ad is taken at construction, when an ad starts and
// when a house ad closes, never at a video's end: for videos the minimum
// counts from the start, for house ads from the close.
//
// Firmer than the extension's word: a video whose end never comes counts
// as ended after kVideoTimeoutMs on the run clock; a late or repeated end,
// or one during a house ad, does nothing; a video that cannot start counts
// as none. showAd while an ad is up shows nothing and runs nothing: the
// continuation of the ad being shown is the one that runs.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/core/LifeToken.h"
#include "platform/core/MovieClip.h"

class CrossPromoMine;
class mTimer;
namespace rt {
class VideoAdExtension;
}

class AdColony {
public:
    static constexpr double kHouseAdSeconds = 15;
    static constexpr double kVideoTimeoutMs = 120000;
    static constexpr const char* kOptions = "version=1.0";

    // The extension is the platform's own (unsupported on this desktop)
    // unless a test hands in one that plays a network.
    AdColony(double minSeconds, std::string appId, std::string zoneId, std::shared_ptr<CrossPromoMine> promo = nullptr,
             rt::MovieClipPtr closeClip = nullptr, rt::MovieClipPtr countdownClip = nullptr,
             std::shared_ptr<rt::VideoAdExtension> extension = nullptr);
    ~AdColony();
    AdColony(const AdColony&) = delete;
    AdColony& operator=(const AdColony&) = delete;

    bool needAd() const;
    void showAd(std::function<void()> next);
    bool inAd() const { return showing_; }
    void waitForAd(double seconds, const std::function<void()>& callback);

    // --- what tests look at ---
    bool supported() const { return supported_; }
    bool showingVideo() const { return showing_ && video_; }
    double lastAdTime() const { return lastAd_; }

private:
    void onStatus(rt::Event& event);
    void endAd(bool houseAdClosed);

    double minMs_;
    std::string appId_, zoneId_;
    std::shared_ptr<CrossPromoMine> promo_;
    rt::MovieClipPtr closeClip_, countdownClip_;
    std::shared_ptr<rt::VideoAdExtension> extension_;
    bool supported_ = false;
    double lastAd_ = 0;
    bool showing_ = false, video_ = false;
    std::function<void()> next_;
    std::unique_ptr<mTimer> videoTimeout_;
    rt::Subscription statusListener_;
    rt::LifeToken life_;
};
