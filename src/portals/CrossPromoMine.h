#pragma once
// CrossPromoMine: the house ads for the maker's other games. At start-up it
// asks the maker's web host (host parameter "webhost"; without one nothing
// is requested) which promotion list belongs to this game, fetches the list
// through the file loader's cache and, when the last house ad on this
// device lies more than the list's showMinutes in the past (wall-clock
// time, tested once per run), picks one ad by weight and loads its picture.
// The picture is held for the rest of the run; the ad wrapper shows it with
// displayAd, full screen with a close button and a count-down (run clock),
// records the time of each display, and opens the ad's link on a click
// through the platform's opener.
//
// Everything the host sends is outside input (CrossPromoDocuments.h):
// addresses only http or https, cache ids that name no path, pictures only
// through the safe decoder with a size limit, finite weights. A failed
// picture gets one new pick among cached pictures, never more.
//
// The ad is laid out for 1280 x 752 and that layer is scaled evenly to fit
// the application's design area, centred, black around it; the layer takes
// every click, so nothing of the game under it can be pressed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/LifeToken.h"
#include "platform/core/MovieClip.h"
#include "platform/services/Value.h"
#include "portals/CrossPromoDocuments.h"
#include "portals/CrossPromoPick.h"

class mApp;
class mButton;
class mRandom;
class mTimer;
class RemoteFileLoader;
class Asset;
namespace rt {
class PixelBuffer;
class SharedObject;
class Sprite;
class TextField;
}  // namespace rt

class CrossPromoMine {
public:
    using ReadyFn = std::function<void(bool ready)>;
    using DoneFn = std::function<void()>;
    using AdType = promo::AdType;

    // The design of the ad layer, and what the due test and the pictures obey.
    static constexpr double kAdWidth = 1280, kAdHeight = 752;
    static constexpr int kMaxPictureSide = 4096;
    static constexpr double kMaxPicturePixels = 4096.0 * 2304.0;
    static constexpr const char* kSettingsPath = "/API/clients/settings";
    static constexpr double kListCacheAge = 86400;

    // What a test may put in place of the real world.
    struct Options {
        std::function<double()> wallClockMs;                    // ms since the epoch; the system clock
        std::function<bool(const std::string&)> openLink;       // rt::openWebPage
    };

    CrossPromoMine(mApp* app, std::string gameId, std::shared_ptr<RemoteFileLoader> loader = nullptr,
                   ReadyFn readyForAd = nullptr, bool debug = false, std::string version = "1",
                   Options options = {});
    ~CrossPromoMine();
    CrossPromoMine(const CrossPromoMine&) = delete;
    CrossPromoMine& operator=(const CrossPromoMine&) = delete;

    void loadAd(AdType type, bool portrait, ReadyFn readyForAd = nullptr, bool cachedOnly = false);
    void displayAd(rt::MovieClipPtr closeClip, DoneFn done, int durationSec = 0, bool clickable = true,
                   rt::MovieClipPtr countdownClip = nullptr);
    // The held picture, or null.
    std::shared_ptr<rt::PixelBuffer> getAd() const { return picture_; }
    void setAd(std::shared_ptr<rt::PixelBuffer> picture) { picture_ = std::move(picture); }
    void setAdLink(std::string link) { link_ = std::move(link); }
    const std::string& adLink() const { return link_; }
    // The random source of the pick (the program's own by default).
    void setRandom(std::shared_ptr<mRandom> random);

    // --- what tests and the wrapper look at ---
    bool isShowing() const { return static_cast<bool>(overlay_); }
    bool countdownRunning() const { return static_cast<bool>(countdownTimer_); }
    double lastDisplayTime() const { return lastDisplay_; }
    const std::optional<promo::PromoList>& list() const { return list_; }
    // The layer over the application while an ad is up (its first child is
    // the black backdrop, its second the 1280 x 752 ad layer).
    rt::Sprite* overlay() const { return overlay_.get(); }
    rt::Sprite* adLayer() const { return adLayer_.get(); }
    rt::Sprite* pictureLayer() const { return pictureHolder_.get(); }
    const std::shared_ptr<mButton>& closeButton() const { return closeButton_; }
    rt::TextField* bannerText() const { return bannerText_; }
    // The scale and offset that fit the ad layer into the design area.
    struct Fit {
        double scale, x, y;
    };
    static Fit fitInto(double width, double height);

private:
    // Requests and scheduling (CrossPromoMine.cpp).
    void readLastDisplayTime();
    void requestSettings();
    // One file through the shared loader; the answer reaches `arrived`
    // only while this promotion lives.
    void request(const std::string& id, const std::string& version, const std::string& url, rt::Value vars,
                 bool useCache, unsigned fileType, std::function<void(const Asset&)> arrived);
    void settingsArrived(const Asset& asset);
    void listArrived(const Asset& asset);
    void pictureArrived(const Asset& asset, const std::string& uniqueId);
    void report(bool ready);
    void warn(const std::string& line) const;
    promo::DeviceOs deviceOs() const;
    double wallNow() const;
    void storeDisplayTime(double when);

    // The display (CrossPromoDisplay.cpp).
    void buildLayer(bool clickable);
    void startCircle(rt::MovieClipPtr clip);
    // The 1000 ms count-down timer, from now on the run clock.
    void startCountdown(void (CrossPromoMine::*tick)(double now));
    void circleTick(double now);
    void startBanner();
    void bannerTick(double now);
    void pictureClicked();
    void closeAd();
    double countdownLeft(double now) const;

    mApp* app_;
    std::string gameId_, version_;
    bool debug_;
    ReadyFn ready_;
    Options options_;
    std::shared_ptr<RemoteFileLoader> loader_;
    std::shared_ptr<mRandom> random_;
    std::shared_ptr<rt::SharedObject> store_;
    double lastDisplay_ = 0;
    std::optional<promo::PromoList> list_;
    bool retriedCached_ = false;

    std::shared_ptr<rt::PixelBuffer> picture_;
    std::string link_;

    // While an ad is up.
    std::shared_ptr<rt::Sprite> overlay_, adLayer_, pictureHolder_, banner_;
    std::shared_ptr<mButton> closeButton_;
    rt::MovieClipPtr closeClip_, circleClip_;
    rt::TextField* bannerText_ = nullptr;
    DoneFn done_;
    double durationMs_ = 0, countdownStart_ = 0;
    std::unique_ptr<mTimer> countdownTimer_;

    rt::LifeToken life_;
};
