/*
 * Switches a button between its up, over and down looks as the pointer moves and presses.
 * Listeners added in the constructor update two flags and call setState, which invalidates the
 * button on a change; rendering then takes the one object that currentStateObject picks.
 */
#include "platform/core/SimpleButton.h"

#include "platform/core/InputEvents.h"
#include "platform/core/Stage.h"

namespace rt {

SimpleButton::SimpleButton(DisplayObjectPtr up, DisplayObjectPtr over, DisplayObjectPtr down, DisplayObjectPtr hit) {
    setMouseChildren(false);
    setSlot(up_, std::move(up));
    setSlot(over_, std::move(over));
    setSlot(down_, std::move(down));
    setSlot(hit_, std::move(hit));
    // The button follows the pointer itself; its owner hears the same events.
    addEventListener(ev::ROLL_OVER, [this](Event&) {
        pointerOver_ = true;
        // A press released elsewhere is over; only a button still held shows down.
        if (pressed_ && !(stage() && stage()->buttonDown())) pressed_ = false;
        setState(pressed_ ? State::Down : State::Over);
    });
    // pressed_ stays set here, so dragging back in with the button still held shows Down again.
    addEventListener(ev::ROLL_OUT, [this](Event&) { pointerOver_ = false; setState(State::Up); });
    addEventListener(ev::MOUSE_DOWN, [this](Event&) { pressed_ = true; setState(State::Down); });
    addEventListener(ev::MOUSE_UP, [this](Event&) { pressed_ = false; setState(pointerOver_ ? State::Over : State::Up); });
}

// State objects are shared and may outlive the button, so their parent pointers to it are cleared.
// One that has since moved to another parent is left alone.
SimpleButton::~SimpleButton() {
    for (auto* s : {&up_, &over_, &down_, &hit_})
        if (*s && (*s)->parent() == this) (*s)->setParentInternal(nullptr);
}

void SimpleButton::setSlot(DisplayObjectPtr& slot, DisplayObjectPtr s) {
    if (slot && slot->parent() == this) slot->setParentInternal(nullptr);
    slot = std::move(s);
    if (slot) slot->setParentInternal(this);
    invalidate();
}

void SimpleButton::setEnabled(bool e) {
    enabled_ = e;
    // The pointer flags are kept; after enabling again the look stays Up until the next pointer
    // event.
    if (!e) setState(State::Up);
}

void SimpleButton::setState(State s) {
    if (!enabled_) s = State::Up;
    if (s == state_) return;
    state_ = s;
    invalidate();
}

// An empty slot falls back towards up: Down without a down object shows over, then up.
DisplayObject* SimpleButton::currentStateObject() const {
    switch (state_) {
        case State::Over: return over_ ? over_.get() : up_.get();
        case State::Down: return down_ ? down_.get() : (over_ ? over_.get() : up_.get());
        default: return up_.get();
    }
}

Rect SimpleButton::contentBounds() const { return {}; }

bool SimpleButton::hitContent(double x, double y) const {
    const DisplayObject* h = hit_ ? hit_.get() : up_.get();
    if (!h) return false;
    // The point goes from the button's space into the shape's own: a shape moved by (10, 0) sees
    // (15, 5) as (5, 5). It is then made global for hitTestPoint.
    Point lp = h->matrix().inverted().apply({x, y});
    Point sp = h->localToGlobal(lp);
    return h->hitTestPoint(sp.x, sp.y, true);
}

void SimpleButton::collectRenderChildren(std::vector<DisplayObject*>& out) const {
    if (auto* s = currentStateObject()) out.push_back(s);
}

}  // namespace rt
