// The cross promotion's display: the full-screen layer with the picture,
// the close button, the count-down circle or banner, the clicks and the
// closing. The same picture and clips serve every display of the run.
#include <algorithm>
#include <cmath>
#include <utility>

#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mTimer.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"
#include "portals/CrossPromoMine.h"

namespace {

constexpr double kTickMs = 1000;
constexpr double kBannerHeight = 50;
// The backdrop reaches this far past the design area on every side, so the
// bars and margins of any stage around it are black too.
constexpr double kBackdropMargin = 4096;

// Takes an object off whatever parent it has; null and parentless objects are left alone, so
// closeAd can call it for clips that were never used.
void detach(const rt::DisplayObjectPtr& object) {
    if (object && object->parent()) object->parent()->removeChild(object.get());
}

}  // namespace

// Scales the ad area to fit wholly inside the given size and centres it. An area twice as wide as
// the ad and equally high gives scale 1, x = kAdWidth / 2 and y = 0. The negated tests also catch
// NaN, which falls back to scale 1 at the origin.
CrossPromoMine::Fit CrossPromoMine::fitInto(double width, double height) {
    if (!(width > 0) || !(height > 0)) return {1, 0, 0};
    const double s = std::min(width / kAdWidth, height / kAdHeight);
    return {s, (width - kAdWidth * s) / 2, (height - kAdHeight * s) / 2};
}

// Builds the layer, then adds the close button and one kind of countdown: the circle when both
// clips are given, else the banner. A duration of 0 or less starts no countdown.
void CrossPromoMine::displayAd(rt::MovieClipPtr closeClip, DoneFn done, int durationSec, bool clickable,
                               rt::MovieClipPtr countdownClip) {
    // Both early returns leave done uncalled and the stored display time unchanged.
    if (!picture_ || !app_) return;
    if (overlay_) {
        warn("displayAd while an ad is up; ignored");
        return;
    }
    done_ = std::move(done);
    durationMs_ = std::max(0, durationSec) * 1000.0;
    buildLayer(clickable);
    if (closeClip) {
        closeClip_ = closeClip;
        detach(closeClip);
        closeClip->setX(kAdWidth);
        closeClip->setY(0);
        adLayer_->addChild(closeClip);
        auto watch = life_.watch();
        closeButton_ = mButton::create(0, closeClip, app_, [this, watch](mButton*) {
            if (!watch.expired()) closeAd();
        });
        // closeAd hides the button when it takes an ad down, and the clip is used again, so it is
        // shown explicitly here.
        closeButton_->setVisible(true);
        if (countdownClip && durationSec > 0) {
            startCircle(std::move(countdownClip));
            // Hidden until circleTick finds the time used up. With the banner the button stays
            // visible, so the player can close early.
            closeButton_->setVisible(false);
        } else if (durationSec > 0) {
            startBanner();
        }
    } else if (durationSec > 0) {
        startBanner();
    }
    // Stored when the ad appears, not when it closes, so the showMinutes period counts from here
    // even if the game is quit during the ad.
    storeDisplayTime(wallNow());
}

// Nests backdrop and adLayer_ in overlay_, and the picture in adLayer_. adLayer_ carries the scale
// from fitInto, so what is placed in it uses ad coordinates; clips added later lie above the
// picture.
void CrossPromoMine::buildLayer(bool clickable) {
    const double w = app_->DWIDTH > 0 ? app_->DWIDTH : kAdWidth;
    const double h = app_->DHEIGHT > 0 ? app_->DHEIGHT : kAdHeight;
    overlay_ = std::make_shared<rt::Sprite>();
    overlay_->setName("crossPromoAd");
    // Black over the whole game: it shows nothing of it and takes every
    // press that misses the ad's own controls.
    auto backdrop = std::make_shared<rt::Sprite>();
    backdrop->graphics().beginFill(0x000000, 1);
    backdrop->graphics().drawRect(-kBackdropMargin, -kBackdropMargin, w + 2 * kBackdropMargin,
                                  h + 2 * kBackdropMargin);
    backdrop->graphics().endFill();
    overlay_->addChild(backdrop);

    const Fit fit = fitInto(w, h);
    adLayer_ = std::make_shared<rt::Sprite>();
    adLayer_->setScale(fit.scale);
    adLayer_->setX(fit.x);
    adLayer_->setY(fit.y);
    adLayer_->graphics().beginFill(0x000000, 1);
    adLayer_->graphics().drawRect(-50, -50, 1380, 900);
    adLayer_->graphics().endFill();
    overlay_->addChild(adLayer_);

    pictureHolder_ = std::make_shared<rt::Sprite>();
    // Cuts off whatever part of the picture the cover scale below pushes outside the ad area.
    pictureHolder_->setScrollRect(rt::Rect{0, 0, kAdWidth, kAdHeight});
    auto bitmap = std::make_shared<rt::Bitmap>(picture_, rt::PixelSnapping::Auto, true);
    // The larger ratio fills the area without gaps. A picture half as wide as the ad and equally
    // high gives ratios 2 and 1, so scale 2; it is then twice too high, and since it sits at the
    // origin the lower half is cut.
    const double cover = std::max(kAdWidth / picture_->width(), kAdHeight / picture_->height());
    bitmap->setScale(cover);
    pictureHolder_->addChild(bitmap);
    if (clickable) {
        auto watch = life_.watch();
        pictureHolder_->addEventListener(rt::ev::MOUSE_UP, [this, watch](rt::Event&) {
            if (!watch.expired()) pictureClicked();
        });
        pictureHolder_->setButtonMode(!link_.empty());
    }
    adLayer_->addChild(pictureHolder_);
    app_->addChild(overlay_);
}

// Milliseconds left on the run clock; 0 or less once the time is used up.
double CrossPromoMine::countdownLeft(double now) const { return durationMs_ - (now - countdownStart_); }

void CrossPromoMine::startCircle(rt::MovieClipPtr clip) {
    circleClip_ = std::move(clip);
    detach(circleClip_);
    circleClip_->setX(kAdWidth);
    circleClip_->setY(0);
    circleClip_->setVisible(true);
    if (auto* field = mApp::getChildTextField(circleClip_.get(), "timer_txt"))
        mApp::setTextField(field, std::to_string(static_cast<long long>(durationMs_ / 1000)));
    adLayer_->addChild(circleClip_);
    startCountdown(&CrossPromoMine::circleTick);
}

// Both countdowns share this one timer, so only one runs at a time. The time left is worked out
// from countdownStart_, not by counting ticks, so late ticks add no drift. The lambda holds a bare
// this; the destructor cancels the timer.
void CrossPromoMine::startCountdown(void (CrossPromoMine::*tick)(double now)) {
    countdownStart_ = mTimer::getCurTime();
    countdownTimer_ = std::make_unique<mTimer>(
        kTickMs, true, mTimer::SimpleCallback([this, tick](double) { (this->*tick)(mTimer::getCurTime()); }), app_);
}

// Rounds to the nearest second, so 13600 ms left shows 14. At the end it does not close the ad, it
// only swaps the circle for the close button.
void CrossPromoMine::circleTick(double now) {
    const double left = countdownLeft(now);
    if (left > 0) {
        if (auto* field = mApp::getChildTextField(circleClip_.get(), "timer_txt"))
            mApp::setTextField(field, std::to_string(static_cast<long long>(std::lround(left / 1000))));
        return;
    }
    countdownTimer_.reset();
    detach(circleClip_);
    if (closeButton_) closeButton_->setVisible(true);
}

// The banner hangs on app_, not on the scaled ad layer, and is added after overlay_, so it lies
// above it. It spans the stage's width at its bottom edge, or the design size when there is no
// stage.
void CrossPromoMine::startBanner() {
    rt::Stage* stage = app_->stage();
    const double sw = stage ? stage->stageWidth() : app_->DWIDTH;
    const double sh = stage ? stage->stageHeight() : app_->DHEIGHT;
    banner_ = std::make_shared<rt::Sprite>();
    banner_->setName("crossPromoBanner");
    banner_->graphics().beginFill(0x000000, 0.8);
    banner_->graphics().drawRect(0, 0, sw, kBannerHeight);
    banner_->graphics().endFill();
    banner_->setY(sh - kBannerHeight);
    auto field = std::make_shared<rt::TextField>();
    rt::TextFormat format("TrebuchetMS", 22, 0xFFFFFF);
    format.bold = false;
    format.align = rt::TextAlign::Center;
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setWidth(sw);
    field->setHeight(kBannerHeight - 7);
    field->setY(7);
    field->setText("");
    // A bare pointer into a field that banner_ keeps alive; closeAd must clear it together with
    // banner_.
    bannerText_ = field.get();
    banner_->addChild(field);
    app_->addChild(banner_);
    startCountdown(&CrossPromoMine::bannerTick);
}

void CrossPromoMine::bannerTick(double now) {
    const double left = countdownLeft(now);
    if (left <= 0) {
        closeAd();
        return;
    }
    // Rounds down and pads to two digits: 9400 ms left reads ":09".
    const long long seconds = static_cast<long long>(std::floor(left / 1000)) % 60;
    const std::string two = (seconds < 10 ? "0" : "") + std::to_string(seconds);
    if (bannerText_) bannerText_->setText("Game will resume in :" + two + " seconds");
}

void CrossPromoMine::pictureClicked() {
    if (!overlay_) return;
    if (!link_.empty()) {
        // Opened only here, on the player's click, and only as http or https.
        if (!promo::isWebAddress(link_) || !options_.openLink(link_))
            warn("the ad's link could not be opened");
        // Following a link closes the ad at once, even in mid-countdown and even if the page did
        // not open.
        closeAd();
        return;
    }
    // Without a link a click closes the ad only when no countdown is running; circleTick drops the
    // timer at its end, which is what enables this.
    if (!countdownTimer_) closeAd();
}

// The one way an ad ends, reached from the close button, a click on the picture or the banner's
// last tick. overlay_ tells whether an ad is up, so a second call finds nothing to take down and
// runs no continuation.
void CrossPromoMine::closeAd() {
    if (countdownTimer_) {
        countdownTimer_->cancel();
        countdownTimer_.reset();
    }
    DoneFn done;
    if (overlay_) {
        // Moved out first, so it runs once and a new displayAd from inside it can fill done_
        // again.
        done = std::exchange(done_, nullptr);
        if (closeButton_) {
            closeButton_->setVisible(false);
            closeButton_->dispose();
            closeButton_.reset();
        }
        // The clips come off adLayer_ before it is dropped, leaving them free for the next
        // display.
        detach(closeClip_);
        detach(circleClip_);
        if (pictureHolder_) pictureHolder_->removeEventListeners(rt::ev::MOUSE_UP);
        detach(overlay_);
        overlay_.reset();
        adLayer_.reset();
        pictureHolder_.reset();
    }
    if (banner_) {
        detach(banner_);
        banner_.reset();
        bannerText_ = nullptr;
    }
    // Last, so the continuation finds the promotion idle (it may display again).
    if (done) done();
}
