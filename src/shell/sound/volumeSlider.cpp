/*
 * Keeps the volume in the thumb's vertical position alone: value() reads it back from there. A
 * press on the thumb takes the mouse capture and notes where pointer and thumb stood, and later
 * moves and the release count only while this sprite holds that capture. Each drag places the
 * thumb, which clamps it to the track and resizes the bar, and then reports the value.
 */
#include "shell/sound/volumeSlider.h"

#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "platform/core/Container.h"

volumeSlider::volumeSlider(mApp* a, rt::DisplayObjectPtr volumeControl, int startValue, int trackLength,
                           MoveCallback callback)
    : mSprite(0, a), theArt(std::move(volumeControl)), moveCallBack(std::move(callback)) {
    if (!theArt) {
        if (app) app->mTrace(mApp::kTraceError, "volumeSlider: no volume control clip");
        return;
    }
    if (auto* box = dynamic_cast<rt::Container*>(theArt.get())) {
        child = box->getChildByName("slider_mBtn");
        bar = box->getChildByName("fill_mc");
    }
    if (!child) {
        if (app) app->mTrace(mApp::kTraceError, "volumeSlider: the volume control has no slider_mBtn");
        return;
    }
    theX = child->x();
    minY = child->y();
    maxY = minY + std::max(0, trackLength);
    setThumb(startValue);
    // Goes through whenOwned() because no shared_ptr to this sprite exists yet while its
    // constructor runs.
    whenOwned([this] {
        if (!child) return;
        hookObject(child);
        clipOver = theArt->listen(rt::ev::MOUSE_OVER, [this](rt::Event&) { overClip = true; });
        clipOut = theArt->listen(rt::ev::MOUSE_OUT, [this](rt::Event&) { overClip = false; });
    });
}

volumeSlider::~volumeSlider() = default;

void volumeSlider::placeThumb(double y) {
    if (!child) return;
    child->setX(theX);
    child->setY(std::clamp(y, minY, maxY));
    if (bar) bar->setHeight(value());
}

void volumeSlider::setThumb(int v) { placeThumb(maxY - v); }

// With a track from y 20 to y 120, a thumb at y 50 gives 70.
int volumeSlider::value() const { return child ? static_cast<int>(std::lround(maxY - child->y())) : 0; }

bool volumeSlider::holdsCapture() const {
    return app && app->getCapture() == static_cast<const mSpriteIFace*>(this);
}

bool volumeSlider::onLButtonDown(int, int stageY) {
    if (!child || !app) return false;
    app->captureMouse(this);
    pressY = stageY;
    thumbYAtPress = child->y();
    return true;
}

bool volumeSlider::onLDrag(int, int stageY) {
    if (!holdsCapture()) return false;
    // Measured from the press, so the thumb keeps its distance to the pointer: pressed at 200 with
    // the thumb at 50, a pointer at 190 puts it at 40.
    placeThumb(thumbYAtPress - (pressY - stageY));
    if (moveCallBack) moveCallBack(value(), false);
    return true;
}

bool volumeSlider::onLButtonUp(int, int) {
    // Only the release of a press on the thumb: one that comes after the
    // capture was lost, or of a press elsewhere, sets nothing.
    if (!holdsCapture()) return false;
    // Read before releaseMouse(), which reports the capture loss to the callback first; a thumb
    // moved there does not alter the value reported below.
    const int v = value();
    app->releaseMouse();
    if (moveCallBack) moveCallBack(v, true);
    return true;
}

bool volumeSlider::onMoveMouse(int, int) { return holdsCapture(); }

void volumeSlider::onCaptureLost() {
    if (moveCallBack) moveCallBack(-1, true);
}

void volumeSlider::onMouseOverChange(bool over) { overThumb = over; }

void volumeSlider::dispose() {
    if (isDisposed()) return;
    // Holds the sprite until this function ends, should the clean-up drop its last other owner.
    auto keep = weak_from_this().lock();
    // Gone for its owner: no report, not even the loss of the capture.
    moveCallBack = nullptr;
    if (child) {
        child->setY(minY);
        child->setX(theX);
        unhookObject(child.get());
    }
    clipOver.release();
    clipOut.release();
    mSprite::dispose();
}
