/*
 * Keeps the state objects of a button and the flags that decide which one shows. The public
 * setters go through setSlot, which maintains the parent links, and pointer events reach setState.
 * Drawing and hit testing are overridden to work from the slots instead of a child list.
 */
#pragma once
// A four-state button: up, over, down, and a hit shape. The states are not
// children (numChildren stays 0); only the current one is drawn, and presses
// land on the button itself.
#include <memory>

#include "platform/core/Container.h"

namespace rt {

class SimpleButton : public Container {
public:
    enum class State { Up, Over, Down };
    SimpleButton(DisplayObjectPtr up = nullptr, DisplayObjectPtr over = nullptr,
                 DisplayObjectPtr down = nullptr, DisplayObjectPtr hit = nullptr);
    ~SimpleButton() override;

    void setUpState(DisplayObjectPtr s) { setSlot(up_, std::move(s)); }
    void setOverState(DisplayObjectPtr s) { setSlot(over_, std::move(s)); }
    void setDownState(DisplayObjectPtr s) { setSlot(down_, std::move(s)); }
    void setHitTestState(DisplayObjectPtr s) { setSlot(hit_, std::move(s)); }
    const DisplayObjectPtr& upState() const { return up_; }
    const DisplayObjectPtr& overState() const { return over_; }
    const DisplayObjectPtr& downState() const { return down_; }
    const DisplayObjectPtr& hitTestState() const { return hit_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool u) { useHandCursor_ = u; }
    State state() const { return state_; }
    // Null when the slot for the state and its fallbacks are all empty. The caller gets no
    // ownership.
    DisplayObject* currentStateObject() const;

    Rect contentBounds() const override;
    bool hitContent(double x, double y) const override;
    void collectRenderChildren(std::vector<DisplayObject*>& out) const override;
    bool wantsHandCursor() const override { return enabled_ && useHandCursor_; }

private:
    // slot must be one of the four members below; a null s empties it.
    void setSlot(DisplayObjectPtr& slot, DisplayObjectPtr s);
    void setState(State s);
    DisplayObjectPtr up_, over_, down_, hit_;
    State state_ = State::Up;
    bool enabled_ = true;
    bool useHandCursor_ = true;
    // Tracked even while the button is disabled and state_ is held at Up. Both can differ from
    // state_: a press dragged off the button leaves pressed_ true with state_ Up.
    bool pointerOver_ = false;
    bool pressed_ = false;
};

}  // namespace rt
