#pragma once
// AppInputRouter: the application's keyboard and mouse routing. It keeps the
// focus holder (the sprite that hears keys first), the capture holder (the
// one that hears the mouse instead of the application), the last key and
// mouse events, and the move delay (on devices without a cursor, moves reach
// the hooks one timer tick later, only the newest). A routed event goes to
// the holder first, then to the application's hooks (onKeyPress, onLButtonDown,
// ...); nothing is routed while the application is paused.
#include <memory>
#include <optional>

#include "platform/core/InputEvents.h"

class mApp;
class mSprite;
class mSpriteIFace;
namespace rt {
class IntervalTimer;
}

class AppInputRouter {
public:
    explicit AppInputRouter(mApp& app) : app_(app) {}
    ~AppInputRouter();
    AppInputRouter(const AppInputRouter&) = delete;
    AppInputRouter& operator=(const AppInputRouter&) = delete;

    // --- holders ---
    void setFocus(mSprite* sprite) { focus_ = sprite; }
    mSprite* focus() const { return focus_; }
    // A different old holder gets onCaptureLost first.
    void capture(mSpriteIFace* holder);
    // Clears the holder, then calls its onCaptureLost.
    void release();
    mSpriteIFace* captureHolder() const { return capture_; }
    // The application lost the input (deactivated, menu shown): the holder
    // loses the capture, and the application hears the mouse went out.
    void deactivate();

    // --- keys ---
    void keyDown(rt::KeyboardEvent& e);
    void keyUp(rt::KeyboardEvent& e);

    // --- mouse ---
    void mouseDown(rt::MouseEvent& e);
    void mouseUp(rt::MouseEvent& e);
    void mouseMove(rt::MouseEvent& e);
    // e is the stage's event; another event takes the stage's pointer.
    void mouseLeave(rt::Event& e);
    const rt::MouseEvent* lastMouseEvent() const { return lastMouse_ ? &*lastMouse_ : nullptr; }
    bool lastMouseEventOnDisplayListItem() const { return lastMouse_.has_value() && lastMouseOnItem_; }
    // Switches the move delay on or off.
    void setMoveDelay(bool on);

private:
    // A press (down) or release to the capture holder, else the application.
    void button(rt::MouseEvent& m, bool down);
    void routeMouseMove(rt::MouseEvent& m);
    void onMoveDelayTick();
    void noteMouse(const rt::MouseEvent& m);

    mApp& app_;
    mSpriteIFace* capture_ = nullptr;
    mSprite* focus_ = nullptr;
    // The previous key-down, to tell a held key's repeats.
    unsigned lastCharCode_ = 0, lastKeyCode_ = 0;
    bool lastAltKey_ = false, lastCtrlKey_ = false, lastShiftKey_ = false;
    unsigned lastKeyLocation_ = 0;
    std::unique_ptr<rt::IntervalTimer> moveDelay_;
    std::optional<rt::MouseEvent> pendingMove_;  // the newest move the delay holds
    std::optional<rt::MouseEvent> lastMouse_;
    bool lastMouseOnItem_ = false;
};
