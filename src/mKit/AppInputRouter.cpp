// AppInputRouter: keys and mouse to the holders, then to the application's hooks.
#include "mKit/AppInputRouter.h"

#include "mKit/mApp.h"
#include "mKit/mSprite.h"
#include "platform/core/Runtime.h"
#include "platform/base/Utf8.h"

namespace {
// The one-character text of a character code; a code that is no character
// reads as U+FFFD.
std::string charOf(unsigned code) {
    std::string s;
    rt::utf8::append(s, static_cast<char32_t>(code));
    return s;
}

// Drops the fraction toward zero: 12.9 becomes 12 and -0.5 becomes 0.
int whole(double v) { return static_cast<int>(v); }
}  // namespace

// The timer's tick handler captures this object, so the timer must be stopped before the object
// goes.
AppInputRouter::~AppInputRouter() { setMoveDelay(false); }

// ---------------------------------------------------------------- holders

void AppInputRouter::capture(mSpriteIFace* holder) {
    // The old holder is told while it is still recorded as the holder. Capturing again with the
    // same holder sends no notice, and a null holder simply ends the capture.
    if (capture_ && capture_ != holder) {
        mSpriteIFace* old = capture_;
        old->onCaptureLost();
    }
    capture_ = holder;
}

void AppInputRouter::release() {
    mSpriteIFace* old = capture_;
    // Cleared before the call, so a holder that calls release again from onCaptureLost finds
    // nothing to release and does not recurse.
    capture_ = nullptr;
    if (old) old->onCaptureLost();
}

void AppInputRouter::deactivate() {
    if (capture_) {
        mSpriteIFace* old = capture_;
        old->onCaptureLost();
        capture_ = nullptr;
    }
    app_.onMouseOut();
}

// ---------------------------------------------------------------- keys

void AppInputRouter::keyDown(rt::KeyboardEvent& e) {
    if (app_.isPaused()) return;
    const unsigned loc = static_cast<unsigned>(e.keyLocation);
    // The same key with the same modifiers and no key-up since: the keyboard
    // repeats a held key. The stored character code plays no part here, as
    // it is cleared after every Alt or Ctrl character.
    const bool sameKeyHeld = e.keyCode == lastKeyCode_ && e.altKey == lastAltKey_ && e.ctrlKey == lastCtrlKey_ &&
                             e.shiftKey == lastShiftKey_ && loc == lastKeyLocation_;
    // A repeat also needs the same character code. Holding a plain key gives onKeyPress once, then
    // onKeyRepeat. Holding Ctrl with a character resets the stored code to 0 each time, so every
    // key-down reaches onKeyPress again, though m_keyIsAutoRepeat is true from the second one on.
    const bool repeat = sameKeyHeld && e.charCode == lastCharCode_;
    lastCharCode_ = e.charCode;
    lastKeyCode_ = e.keyCode;
    lastAltKey_ = e.altKey;
    lastCtrlKey_ = e.ctrlKey;
    lastShiftKey_ = e.shiftKey;
    lastKeyLocation_ = loc;

    // Sets the flag while the hooks run and restores the earlier value on every way out, including
    // the early return below and an exception.
    struct AutoRepeatScope {
        bool& flag;
        bool saved;
        AutoRepeatScope(bool& f, bool v) : flag(f), saved(f) { flag = v; }
        ~AutoRepeatScope() { flag = saved; }
    } autoRepeat(app_.m_keyIsAutoRepeat, e.repeat || sameKeyHeld);

    const std::string ch = charOf(e.charCode);
    mSprite* holder = focus_;
    if (!repeat) {
        bool handled = false;
        if (holder) handled = holder->onKeyPress(ch, e.charCode, e.keyCode, e);
        if (!handled) app_.onKeyPress(ch, e.charCode, e.keyCode, e);
    } else {
        // The focus holder is not offered repeats here, but it still gets the repeated characters
        // further down.
        app_.onKeyRepeat(ch, e.charCode, e.keyCode, e);
    }
    // Keys that produce no character end here, after the press or repeat hook.
    if (e.charCode == 0) return;
    // Alt is tested first, so Alt and Ctrl together count as Alt. From here on focus_ is read
    // afresh, because the press hook may have moved the focus; the character then goes to the new
    // holder.
    if (e.altKey) {
        bool handled = false;
        if (focus_) handled = focus_->onAltKey(ch);
        if (!handled) app_.onAltKey(ch);
        lastCharCode_ = 0;
    } else if (e.ctrlKey) {
        bool handled = false;
        if (focus_) handled = focus_->onCtrlKey(ch);
        if (!handled) app_.onCtrlKey(ch);
        lastCharCode_ = 0;
    } else if (e.charCode != 27 && e.charCode != 127 && e.charCode != 8 && e.charCode != 13) {
        // Escape (27), Delete (127), Backspace (8) and Enter (13) are left out as they are not
        // text; they are heard through the press and repeat hooks alone.
        bool handled = false;
        if (focus_) handled = focus_->onKeyChar(ch);
        if (!handled) app_.onKeyChar(ch);
    }
}

void AppInputRouter::keyUp(rt::KeyboardEvent& e) {
    if (app_.isPaused()) return;
    // Values no ordinary key event carries, so the next key-down of the same key counts as a new
    // press. The release of any key does this.
    lastCharCode_ = 0xFFFFFFFFu;
    lastKeyCode_ = 0xFFFFFFFFu;
    const std::string ch = charOf(e.charCode);
    bool handled = false;
    if (focus_) handled = focus_->onKeyRelease(ch, e.charCode, e.keyCode, e);
    if (!handled) app_.onKeyRelease(ch, e.charCode, e.keyCode, e);
}

// ---------------------------------------------------------------- mouse

void AppInputRouter::noteMouse(const rt::MouseEvent& m) {
    lastMouse_ = m;
    // An event with no target, or aimed at the stage itself, is not on an item.
    lastMouseOnItem_ = m.target() && m.target() != app_.stage();
}

void AppInputRouter::button(rt::MouseEvent& m, bool down) {
    if (!app_.isPaused()) {
        noteMouse(m);
        const int x = whole(m.stageX), y = whole(m.stageY);
        // A capture holder takes the event outright: unlike the key hooks, it returns no handled
        // flag and the application is not asked afterwards.
        mSpriteIFace* to = capture_;
        if (to && down) to->onLButtonDown(x, y);
        else if (to) to->onLButtonUp(x, y);
        else if (down) app_.onLButtonDown(x, y);
        else app_.onLButtonUp(x, y);
    }
    // A press or release ends any move the delay still holds.
    pendingMove_.reset();
}

void AppInputRouter::mouseDown(rt::MouseEvent& m) { button(m, true); }
void AppInputRouter::mouseUp(rt::MouseEvent& m) { button(m, false); }

void AppInputRouter::mouseMove(rt::MouseEvent& m) {
    if (app_.isPaused()) return;
    if (moveDelay_) {
        pendingMove_ = m;
        // The timer restarts with each move, so a quick run of moves overwrites pendingMove_ and
        // only the last position is routed.
        moveDelay_->reset();
        moveDelay_->start();
        return;
    }
    routeMouseMove(m);
}

void AppInputRouter::routeMouseMove(rt::MouseEvent& m) {
    noteMouse(m);
    const int x = whole(m.stageX), y = whole(m.stageY);
    if (capture_) {
        if (m.buttonDown) capture_->onLDrag(x, y);
        else capture_->onMoveMouse(x, y);
    } else {
        if (m.buttonDown) app_.onLDrag(x, y);
        else app_.onMoveMouse(x, y);
    }
}

void AppInputRouter::onMoveDelayTick() {
    if (!pendingMove_) return;
    // Copied and cleared before routing, so a move that arrives while the hooks run is kept for
    // the next tick and not wiped afterwards.
    rt::MouseEvent m = *pendingMove_;
    pendingMove_.reset();
    // The tick comes from a timer, so the move enters through handleEvent. The cast relies on the
    // handler being given back this same mouse event.
    app_.handleEvent(m, [this](rt::Event& ev) { routeMouseMove(static_cast<rt::MouseEvent&>(ev)); });
}

void AppInputRouter::mouseLeave(rt::Event& e) {
    if (app_.isPaused()) return;
    rt::MouseEvent m(rt::ev::MOUSE_LEAVE);
    // A real mouse event is copied whole. Otherwise the position and button come from the stage,
    // and without a stage the new event keeps its initial values.
    if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) m = *me;
    else if (rt::Stage* s = app_.stage()) {
        m.stageX = s->mouseX();
        m.stageY = s->mouseY();
        m.buttonDown = s->buttonDown();
    }
    lastMouse_ = m;
    lastMouseOnItem_ = false;
    app_.onMouseOut();
    // A held move is replaced by the leave event, so the coming tick does not route an outdated
    // position. If none is held, none is created.
    if (pendingMove_) pendingMove_ = m;
}

void AppInputRouter::setMoveDelay(bool on) {
    if (!on) {
        if (moveDelay_) {
            moveDelay_->stop();
            moveDelay_.reset();
        }
        return;
    }
    // Switching on twice keeps the existing timer, along with any tick it still owes.
    if (moveDelay_) return;
    moveDelay_ = std::make_unique<rt::IntervalTimer>(1, 1);
    moveDelay_->onTick = [this] { onMoveDelayTick(); };
}
