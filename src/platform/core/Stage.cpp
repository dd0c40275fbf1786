/*
 * Turns host input into events on the display tree. A mouse move or press goes through
 * updateHover, which asks hitTarget for the topmost object, compares it and its parents with
 * hover_ and rolled_, and sends the differences through dispatchMouse. Keys and text go to the
 * focused object, or to the stage without one. Focus, hover and press are weak pointers that keep
 * nothing alive, and resolve treats an object that died or left the stage as none. Size, display
 * state and orientation are stored before the event that reports them, so listeners read the new
 * value.
 */
#include "platform/core/Stage.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"

namespace rt {

const char* toString(ScaleMode m) {
    switch (m) {
        case ScaleMode::NoScale: return "noScale";
        case ScaleMode::ShowAll: return "showAll";
        case ScaleMode::ExactFit: return "exactFit";
        case ScaleMode::NoBorder: return "noBorder";
    }
    // Reached only by a value outside the enumerators; the text is that of the stage's initial
    // mode.
    return "showAll";
}

const char* toString(DisplayState s) {
    switch (s) {
        case DisplayState::Normal: return "normal";
        case DisplayState::FullScreen: return "fullScreen";
        case DisplayState::FullScreenInteractive: return "fullScreenInteractive";
    }
    return "normal";
}

const char* toString(Orientation o) {
    switch (o) {
        case Orientation::Default: return "default";
        case Orientation::UpsideDown: return "upsideDown";
        case Orientation::RotatedLeft: return "rotatedLeft";
        case Orientation::RotatedRight: return "rotatedRight";
        case Orientation::Unknown: return "unknown";
    }
    return "unknown";
}

void ContextMenu::notifyOpened() {
    Event e(ev::MENU_SELECT);
    dispatchEvent(e);
}

// An index past the end or a disabled item is ignored, with neither callback nor event. Otherwise
// the item's callback runs before the event.
void ContextMenu::select(size_t index) {
    if (index >= customItems.size() || !customItems[index].enabled) return;
    // A copy, so the function being run survives if the callback changes customItems.
    auto fn = customItems[index].onSelect;
    if (fn) guarded("context menu", fn);
    TextEvent e(ev::MENU_ITEM_SELECT, customItems[index].caption);
    dispatchEvent(e);
}

void NativeWindow::setBounds(const Rect& r) {
    if (r == bounds) return;
    bounds = r;
    Event e(ev::RESIZE);
    dispatchEvent(e);
}

Stage::Stage(Runtime& rt) : runtime_(rt), window_(std::make_unique<NativeWindow>()) {
    // Written directly rather than through setBounds, so building the stage sends no resize event.
    window_->bounds = {0, 0, stageWidth_, stageHeight_};
    window_->active = true;
    setName("stage");
}

Stage::~Stage() = default;

void Stage::setStageSize(double w, double h) {
    // An unchanged size sends nothing, so a listener that sets the same size again does not loop.
    if (w == stageWidth_ && h == stageHeight_) return;
    stageWidth_ = w;
    stageHeight_ = h;
    invalidate();
    Event e(ev::RESIZE);
    dispatchEvent(e);
}

void Stage::setScaleMode(ScaleMode m) { scaleMode_ = m; invalidate(); }
double Stage::frameRate() const { return runtime_.frameRate(); }
void Stage::setFrameRate(double fps) { runtime_.setFrameRate(fps); }

// With a host hook set, this only passes the request on, and displayState() keeps its old value
// until applyDisplayState is called. Without a hook the change is immediate.
void Stage::setDisplayState(DisplayState s) {
    if (onDisplayStateRequest) onDisplayStateRequest(s);
    else applyDisplayState(s);
}

void Stage::applyDisplayState(DisplayState s) {
    if (s == displayState_) return;
    displayState_ = s;
    invalidate();
    Event e(ev::FULL_SCREEN);
    dispatchEvent(e);
}

// The pointer returned is not kept alive by this call, so a caller that dispatches to it must hold
// its own shared pointer meanwhile.
InteractiveObject* Stage::resolve(const std::weak_ptr<DisplayObject>& w) const {
    auto p = w.lock();
    if (!p || !p->isOnStage()) return nullptr;
    return dynamic_cast<InteractiveObject*>(p.get());
}

InteractiveObject* Stage::focus() const { return resolve(focus_); }

// Sends focusOut to the old object while focus() still names it, then stores the new one and sends
// focusIn. Null and the stage itself both mean no focus: focus_ is emptied and no focusIn follows.
void Stage::setFocus(InteractiveObject* obj) {
    InteractiveObject* old = focus();
    if (old == obj) return;
    // Focus listeners may drop either object; both live through the change.
    auto keepOld = old ? old->weak_from_this().lock() : nullptr;
    auto keepNew = obj ? obj->weak_from_this().lock() : nullptr;
    if (old) {
        FocusEvent out(ev::FOCUS_OUT);
        out.relatedObject = obj;
        old->dispatchEvent(out);
    }
    if (obj && obj != this) focus_ = obj->weak_from_this();
    else focus_.reset();
    if (obj && obj != this) {
        FocusEvent in(ev::FOCUS_IN);
        in.relatedObject = old;
        obj->dispatchEvent(in);
    }
}

// Drops the focus without a focusOut event when the focused object lies within the given one.
void Stage::forgetFocusWithin(const DisplayObject& gone) {
    auto f = focus_.lock();
    if (f && gone.contains(f.get())) focus_.reset();
}

InteractiveObject* Stage::pointerTarget() const { return resolve(hover_); }

bool Stage::handCursorWanted() const {
    // Parents are asked too, so a child drawn over a button still shows the button's hand.
    for (DisplayObject* o = pointerTarget(); o; o = o->parent()) {
        auto* io = dynamic_cast<InteractiveObject*>(o);
        if (io && io->wantsHandCursor()) return true;
    }
    return false;
}

// The deepest interactive object under the point, honouring visibility,
// masks, scroll rectangles and the mouseEnabled and mouseChildren flags.
namespace {
// A plain drawing (a shape, a bitmap) that takes the press for its parent:
// shown, not itself a mask, and inside its own mask when it has one.
bool plainShapeHit(DisplayObject& k, Point stage) {
    if (k.isInteractive() || !k.visible() || k.isMask()) return false;
    // The mask is tested by its shape, not its bounding box.
    if (auto m = k.mask(); m && !m->hitTestPoint(stage.x, stage.y, true)) return false;
    return k.hitTestPoint(stage.x, stage.y, true);
}

// Searches one object's subtree for the target at a stage point. Null means that nothing here
// takes the press, and the caller goes on to what is drawn beneath.
struct Finder {
    InteractiveObject* hit(DisplayObject& o, Point stage) {
        if (!o.visible() || o.isMask()) return nullptr;
        if (auto m = o.mask()) {
            if (!m->hitTestPoint(stage.x, stage.y, true)) return nullptr;
        }
        Point local = o.globalToLocal(stage);
        if (auto& sr = o.scrollRect()) {
            // The scroll rectangle's window sits at the object's own origin, so only its size
            // counts here; its offset is added further down for the content test.
            if (!Rect{0, 0, sr->width, sr->height}.contains(local.x, local.y)) return nullptr;
        }
        auto* asContainer = o.isContainer() ? static_cast<Container*>(&o) : nullptr;
        bool childrenCount = !asContainer || asContainer->mouseChildren();
        std::vector<DisplayObject*> kids;
        o.collectRenderChildren(kids);
        // Sprites with a hit area are hit through that object only.
        if (auto* sp = dynamic_cast<Sprite*>(&o)) {
            if (auto ha = sp->hitArea()) {
                // The result is final either way: a miss on the hit area, or a sprite with the
                // mouse disabled, gives null without trying the children.
                if (ha->hitTestPoint(stage.x, stage.y, true)) return sp->mouseEnabled() ? sp : nullptr;
                return nullptr;
            }
        }
        // Render order runs from back to front, so walking it backwards meets the topmost child
        // first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            InteractiveObject* h = hit(**it, stage);
            if (!h && plainShapeHit(**it, stage)) {
                // A plain shape or bitmap: the press belongs to this object.
                if (o.isInteractive()) {
                    auto* io = static_cast<InteractiveObject*>(&o);
                    if (io->mouseEnabled()) return io;
                }
                // The shape still covers what this object has beneath it, so the search here ends
                // even though the object does not take the press itself.
                return nullptr;
            }
            if (h) {
                // With mouseChildren off the children still decide where the object is hit, but
                // the object itself becomes the target.
                if (!childrenCount) {
                    auto* io = o.isInteractive() ? static_cast<InteractiveObject*>(&o) : nullptr;
                    return io && io->mouseEnabled() ? io : nullptr;
                }
                return h;
            }
        }
        Point content = local;
        // Moves from the visible window to content coordinates. With a scroll rectangle at x 100
        // and width 50, a local x of 10 passes the window test above and is looked up in the
        // content at 110.
        if (auto& sr = o.scrollRect()) { content.x += sr->x; content.y += sr->y; }
        if (o.isInteractive() && o.contentBounds().contains(content.x, content.y) && o.hitContent(content.x, content.y)) {
            auto* io = static_cast<InteractiveObject*>(&o);
            if (io->mouseEnabled()) return io;
        }
        return nullptr;
    }
};
}  // namespace

// Never returns null: the stage is the target when no child takes the point, which is why callers
// use the result unchecked.
InteractiveObject* Stage::hitTarget(double x, double y) const {
    if (!mouseChildren()) return const_cast<Stage*>(this);
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    Finder f;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (InteractiveObject* h = f.hit(**it, {x, y})) return h;
        // A plain shape directly on the stage hides the objects behind it, so the press falls to
        // the stage.
        if (plainShapeHit(**it, {x, y})) break;
    }
    return const_cast<Stage*>(this);
}

void Stage::dispatchMouse(InteractiveObject* target, const char* type, double x, double y, int delta,
                          InteractiveObject* related) {
    if (!target) return;
    // Roll events go to each object of the chain separately in updateHover; if they bubbled,
    // parents would hear them more than once.
    bool bubbles = std::string(type) != ev::ROLL_OVER && std::string(type) != ev::ROLL_OUT;
    MouseEvent e(type, bubbles);
    e.stageX = x;
    e.stageY = y;
    Point lp = target->globalToLocal({x, y});
    e.localX = lp.x;
    e.localY = lp.y;
    e.buttonDown = buttonDown_;
    e.ctrlKey = ctrl_;
    e.altKey = alt_;
    e.shiftKey = shift_;
    e.delta = delta;
    e.relatedObject = related;
    // Holds the target through its own dispatch, since a listener may drop the last other
    // reference.
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(e);
}

// Works out who the pointer left and entered. If the chain was button in panel and is now label in
// panel, the button gets mouseOut and rollOut, the label gets mouseOver and rollOver, and the
// panel gets no roll event because it is in both chains.
void Stage::updateHover(double x, double y) {
    InteractiveObject* now = hitTarget(x, y);
    std::shared_ptr<DisplayObject> keepNow = now ? now->weak_from_this().lock() : nullptr;
    std::shared_ptr<DisplayObject> keepOld = hover_.lock();
    // Who heard rollOver last time, as they are now (some may be gone or
    // off the stage), and who would hear it for the new target.
    std::vector<std::shared_ptr<DisplayObject>> rolledNow;
    for (auto& w : rolled_)
        if (auto o = w.lock()) rolledNow.push_back(std::move(o));
    std::vector<DisplayObject*> oldChain;
    for (auto& o : rolledNow) oldChain.push_back(o.get());
    std::vector<DisplayObject*> newChain;
    std::vector<std::shared_ptr<DisplayObject>> keepNew;  // roll listeners may drop them
    for (DisplayObject* o = now; o && o != this; o = o->parent()) {
        newChain.push_back(o);
        if (auto owned = o->weak_from_this().lock()) keepNew.push_back(std::move(owned));
    }
    const bool sameTarget = keepOld.get() == static_cast<DisplayObject*>(now);
    // The chains are compared as well as the target, because the same object may have been moved
    // under another parent.
    if (sameTarget && oldChain == newChain) return;
    auto interactiveOnStage = [](DisplayObject* o) -> InteractiveObject* {
        return o && o->isOnStage() ? dynamic_cast<InteractiveObject*>(o) : nullptr;
    };
    // The old target hears mouseOut only while it is still on the stage.
    InteractiveObject* old = interactiveOnStage(keepOld.get());
    if (!sameTarget && old) dispatchMouse(old, ev::MOUSE_OUT, x, y, 0, now);
    for (DisplayObject* o : oldChain) {
        if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) continue;
        if (auto* io = interactiveOnStage(o)) dispatchMouse(io, ev::ROLL_OUT, x, y, 0, now);
    }
    // The new state is stored after the out events and before the over events, so an over listener
    // that asks for pointerTarget() gets the new object.
    hover_ = now ? now->weak_from_this() : std::weak_ptr<DisplayObject>();
    rolled_.clear();
    for (DisplayObject* o : newChain) rolled_.push_back(o->weak_from_this());
    if (now) {
        if (!sameTarget) dispatchMouse(now, ev::MOUSE_OVER, x, y, 0, old);
        // The chain is stored deepest first, so rollOver runs backwards, parents before children,
        // while rollOut above runs children before parents.
        for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
            if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end()) continue;
            if (auto* io = dynamic_cast<InteractiveObject*>(*it)) dispatchMouse(io, ev::ROLL_OVER, x, y, 0, old);
        }
    }
}

void Stage::refreshPointer() {
    if (mouseInside_) updateHover(mouseX_, mouseY_);
}

void Stage::inputMouseMove(double x, double y) {
    mouseX_ = x;
    mouseY_ = y;
    mouseInside_ = true;
    updateHover(x, y);
    // The target is looked up again, because roll listeners may have changed the tree.
    dispatchMouse(hitTarget(x, y), ev::MOUSE_MOVE, x, y);
}

void Stage::inputMouseDown(double x, double y, int button) {
    mouseX_ = x;
    mouseY_ = y;
    updateHover(x, y);
    InteractiveObject* t = hitTarget(x, y);
    // Other buttons send only their own event: no pressed state, no focus change and no later
    // click.
    if (button != 1) {
        dispatchMouse(t, ev::RIGHT_MOUSE_DOWN, x, y);
        return;
    }
    buttonDown_ = true;
    auto keep = t->weak_from_this().lock();  // focus listeners may drop it
    // Remembered so that inputMouseUp can tell a click from a release over another object.
    pressed_ = t->weak_from_this();
    // A press on a focusable object moves the keyboard focus there.
    for (DisplayObject* o = t; o; o = o->parent()) {
        auto* io = dynamic_cast<InteractiveObject*>(o);
        // Stops at the nearest object that takes focus; if none does, the focus stays where it is.
        if (io && io->takesFocusOnPress()) { setFocus(io); break; }
    }
    dispatchMouse(t, ev::MOUSE_DOWN, x, y);
}

void Stage::inputMouseUp(double x, double y, int button) {
    mouseX_ = x;
    mouseY_ = y;
    InteractiveObject* t = hitTarget(x, y);
    if (button != 1) {
        dispatchMouse(t, ev::RIGHT_MOUSE_UP, x, y);
        dispatchMouse(t, ev::RIGHT_CLICK, x, y);
        return;
    }
    buttonDown_ = false;
    auto keep = t->weak_from_this().lock();
    dispatchMouse(t, ev::MOUSE_UP, x, y);
    // Resolved after mouseUp, so an object that its listener took off the stage gets no click.
    InteractiveObject* p = resolve(pressed_);
    pressed_.reset();
    if (p && p == t) dispatchMouse(t, ev::CLICK, x, y);
    // Last, so that changes made by the release and click listeners show in the hover state at
    // once.
    updateHover(x, y);
}

void Stage::inputMouseWheel(double x, double y, int delta) {
    dispatchMouse(hitTarget(x, y), ev::MOUSE_WHEEL, x, y, delta);
}

// Ends the hover at the last known position, as no new one is given. Clearing mouseInside_ first
// keeps refreshPointer from bringing the hover back.
void Stage::inputMouseLeave() {
    mouseInside_ = false;
    std::vector<std::shared_ptr<DisplayObject>> rolled;
    for (auto& w : rolled_)
        if (auto o = w.lock()) rolled.push_back(std::move(o));
    // Emptied before any listener runs; the local copies keep the objects alive until their
    // rollOut.
    rolled_.clear();
    if (InteractiveObject* old = pointerTarget()) {
        auto keep = old->weak_from_this().lock();
        dispatchMouse(old, ev::MOUSE_OUT, mouseX_, mouseY_);
    }
    hover_.reset();
    for (auto& o : rolled)
        if (auto* io = dynamic_cast<InteractiveObject*>(o.get()); io && o->isOnStage())
            dispatchMouse(io, ev::ROLL_OUT, mouseX_, mouseY_);
    Event e(ev::MOUSE_LEAVE);
    dispatchEvent(e);
}

bool Stage::dispatchKey(const char* type, unsigned keyCode, unsigned charCode, KeyLocation loc, bool repeat) {
    KeyboardEvent e(type);
    e.keyCode = keyCode;
    e.charCode = charCode;
    e.keyLocation = loc;
    e.ctrlKey = ctrl_;
    e.altKey = alt_;
    e.shiftKey = shift_;
    e.repeat = repeat;
    InteractiveObject* t = focus();
    if (!t) t = this;
    auto keep = t->weak_from_this().lock();
    t->dispatchEvent(e);
    return e.isDefaultPrevented();
}

bool Stage::inputKeyDown(unsigned keyCode, unsigned charCode, KeyLocation loc, bool repeat) {
    // Listeners hear Escape before the state changes, since their answer decides whether the
    // interactive state is left.
    const bool prevented = dispatchKey(ev::KEY_DOWN, keyCode, charCode, loc, repeat);
    // The plain full-screen state cannot be kept from Escape; the
    // interactive one can, by the key's listener.
    if (keyCode == vk::ESCAPE &&
        (displayState_ == DisplayState::FullScreen ||
         (displayState_ == DisplayState::FullScreenInteractive && !prevented)))
        setDisplayState(DisplayState::Normal);
    return prevented;
}

void Stage::inputKeyUp(unsigned keyCode, unsigned charCode, KeyLocation loc) {
    dispatchKey(ev::KEY_UP, keyCode, charCode, loc, false);
}

void Stage::inputText(const std::string& utf8) {
    InteractiveObject* t = focus();
    if (!t) t = this;
    TextEvent e(ev::TEXT_INPUT, utf8, true);
    auto keep = t->weak_from_this().lock();
    t->dispatchEvent(e);
}

void Stage::inputTouch(const char* type, int id, double x, double y, bool primary) {
    InteractiveObject* t = hitTarget(x, y);
    TouchEvent e(type);
    e.touchPointID = id;
    e.isPrimaryTouchPoint = primary;
    e.stageX = x;
    e.stageY = y;
    Point lp = t->globalToLocal({x, y});
    e.localX = lp.x;
    e.localY = lp.y;
    auto keep = t->weak_from_this().lock();
    t->dispatchEvent(e);
}

std::vector<NativeWindow*> Stage::openedWindows() const {
    if (window_->closed) return {};
    return {window_.get()};
}

NativeWindow* Stage::activeWindow() const { return window_->active ? window_.get() : nullptr; }

// The device's own orientation is recorded even when the stage does not follow it.
void Stage::deviceRotated(Orientation o) {
    deviceOrientation_ = o;
    if (autoOrients_) setOrientation(o);
}

// Asks first with a cancelable event; if a listener prevents it, nothing changes. Otherwise the
// order is new orientation, resize if the sides swap, then the change event.
void Stage::setOrientation(Orientation o) {
    if (!supportsOrientation_ || o == orientation_) return;
    OrientationEvent changing(ev::ORIENTATION_CHANGING, orientation_, o);
    dispatchEvent(changing);
    if (changing.isDefaultPrevented()) return;
    Orientation before = orientation_;
    orientation_ = o;
    // Sides swap only between an upright and a turned orientation. From Default to RotatedLeft a
    // 760 by 540 stage becomes 540 by 760, while from RotatedLeft to RotatedRight it keeps its
    // size.
    if ((before == Orientation::Default || before == Orientation::UpsideDown) !=
        (o == Orientation::Default || o == Orientation::UpsideDown))
        setStageSize(stageHeight_, stageWidth_);
    OrientationEvent change(ev::ORIENTATION_CHANGE, before, o);
    dispatchEvent(change);
}

}  // namespace rt
