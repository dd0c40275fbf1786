#pragma once
// mRepeatingButton: wraps any display object as a press-and-hold button.
// The callback runs at the press and then again on every tick of a free
// running repeat timer that comes more than `rate` ms after the last
// firing, for as long as the mouse button stays down over the object.
// Moving off the object pauses the repeats; moving back resumes them. Any
// release ends the press.
//
// The older form of mButton's auto-repeat, kept for code that still uses
// it. A button or a drop-down list inside one leaves presses to it.
#include <functional>
#include <memory>

#include "mKit/mSprite.h"

class mTimer;

class mRepeatingButton : public mSprite {
public:
    using Callback = std::function<void()>;

    mRepeatingButton(int id, mApp* app, rt::DisplayObjectPtr child, unsigned rate, Callback callback,
                     Callback upCallback = nullptr);
    ~mRepeatingButton() override;

    static std::shared_ptr<mRepeatingButton> create(int id, mApp* app, rt::DisplayObjectPtr child, unsigned rate,
                                                    Callback callback, Callback upCallback = nullptr) {
        return mSprite::make<mRepeatingButton>(id, app, std::move(child), rate, std::move(callback),
                                               std::move(upCallback));
    }

    // A release elsewhere while the button holds the capture.
    bool onLButtonUp(int stageX, int stageY) override;
    void dispose() override;

    unsigned getRate() const { return rate; }
    bool holdsPress() const { return haveMouseCap; }
    bool isMouseIn() const { return mouseIsIn; }

protected:
    void myClick(rt::Event& e);
    void myDown(rt::Event& e);
    void myOut(rt::Event& e);
    void myUp(rt::Event& e);
    void myOver(rt::Event& e);
    void onTimer(double now);
    void fire();
    void trace(const char* what);
    void removeChildListeners();

    Callback callBack;
    Callback upCallBack;
    std::unique_ptr<mTimer> timer;
    unsigned rate = 0;
    bool haveMouseCap = false;
    bool mouseIsIn = false;
    double lastFire = 0;

private:
    rt::DisplayObjectPtr wrapped_;
    std::vector<rt::Subscription> childListeners_;  // on the wrapped button
};

using mRepeatingButtonPtr = std::shared_ptr<mRepeatingButton>;
