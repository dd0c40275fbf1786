/*
 * Turns mouse events on a wrapped object into one callback at the press and repeats while it is
 * held. The press takes the application's mouse capture, over and out events keep mouseIsIn up to
 * date, and a timer that runs from construction to disposal checks both flags at each tick. A
 * release arrives either on the child, through myUp, or elsewhere, through onLButtonUp.
 */
#include "mKit/mRepeatingButton.h"

#include "mKit/mApp.h"
#include "mKit/mTimer.h"

mRepeatingButton::mRepeatingButton(int id, mApp* a, rt::DisplayObjectPtr child, unsigned r, Callback callback,
                                   Callback upCallback)
    : mSprite(id, a), callBack(std::move(callback)), upCallBack(std::move(upCallback)), rate(r),
      wrapped_(std::move(child)) {
    if (app) app->mTrace(mApp::kTraceWarning, "mRepeatingButton is deprecated, use mButton with autoRepeat enabled.");
    if (wrapped_) {
        auto& c = *wrapped_;
        childListeners_.push_back(c.listen(rt::ev::CLICK, [this](rt::Event& e) { myClick(e); }));
        childListeners_.push_back(c.listen(rt::ev::MOUSE_DOWN, [this](rt::Event& e) { myDown(e); }));
        childListeners_.push_back(c.listen(rt::ev::MOUSE_OUT, [this](rt::Event& e) { myOut(e); }));
        childListeners_.push_back(c.listen(rt::ev::MOUSE_UP, [this](rt::Event& e) { myUp(e); }));
        childListeners_.push_back(c.listen(rt::ev::MOUSE_OVER, [this](rt::Event& e) { myOver(e); }));
        // Adding the child waits for ownership, since weak_from_this() is still empty inside a
        // constructor.
        whenOwned([this, c = wrapped_] {
            if (wrapped_ == c) addChild(c);
        });
    }
    timer = std::make_unique<mTimer>(static_cast<double>(rate), true, [this](double t) { onTimer(t); }, app);
}

mRepeatingButton::~mRepeatingButton() { removeChildListeners(); }

void mRepeatingButton::trace(const char* what) {
    if (app) app->mTrace(mApp::kTraceVerbose, what);
}

void mRepeatingButton::removeChildListeners() {
    childListeners_.clear();
}

void mRepeatingButton::fire() {
    // Stamped before the callback runs, so the time spent in it counts towards the next interval.
    lastFire = mTimer::getCurTime();
    if (callBack) callBack();
}

void mRepeatingButton::myClick(rt::Event& e) {
    guardedListener(e, [this](rt::Event& ev) {
        trace("mRepeatingButton.myClick");
        ev.stopPropagation();
    });
}

void mRepeatingButton::myDown(rt::Event& e) {
    trace("mRepeatingButton.myDown");
    if (app) app->captureMouse(this);
    haveMouseCap = true;
    e.stopPropagation();
    // Holds the object alive until the method returns, even if the callback drops the last other
    // reference.
    auto keep = weak_from_this().lock();
    fire();
}

void mRepeatingButton::myOut(rt::Event& e) {
    trace("mRepeatingButton.myOut");
    mouseIsIn = false;
    e.stopPropagation();
}

void mRepeatingButton::myOver(rt::Event& e) {
    trace("mRepeatingButton.myOver");
    mouseIsIn = true;
    e.stopPropagation();
}

void mRepeatingButton::myUp(rt::Event& e) {
    trace("mRepeatingButton.myUp");
    haveMouseCap = false;
    if (app) app->releaseMouse();
    e.stopPropagation();
    auto keep = weak_from_this().lock();
    if (upCallBack) upCallBack();
}

// Ends the press as myUp does, but without running upCallBack.
bool mRepeatingButton::onLButtonUp(int, int) {
    trace("mRepeatingButton.onLButtonUp");
    haveMouseCap = false;
    if (app) app->releaseMouse();
    return true;
}

void mRepeatingButton::onTimer(double t) {
    // The timer is not restarted by a press, so the first tick can come too early: at rate 150, a
    // tick 60 ms after the press is skipped and the one at 210 ms fires.
    if (haveMouseCap && mouseIsIn && t - lastFire > rate) {
        auto keep = weak_from_this().lock();
        fire();
    }
}

void mRepeatingButton::dispose() {
    if (isDisposed()) return;
    auto keep = weak_from_this().lock();
    removeChildListeners();
    if (timer) timer->cancel();
    callBack = nullptr;
    upCallBack = nullptr;
    mSprite::dispose();
    app = nullptr;
}
