/*
 * Holds the drag arithmetic of both draggables and the sprite that wraps a display object for
 * dragging. A press takes the mouse capture and stores the start, each drag step computes a
 * position from that start, moves the sprite and reports it, and the release gives the capture
 * back. A wrapped button is sent the press and the release by hand.
 */
#include "mKit/DraggableSprite.h"

#include <algorithm>

#include "mKit/mApp.h"
#include "mKit/mButton.h"

// Works from the values stored by start, not from the last step, so clamping at the box edge
// builds up no drift. With a start at 100, a sprite at 20 and the pointer at 130, x becomes 50.
rt::Point DragMotion::target(int stageX, int stageY) const {
    double nx = dragLocX + (stageX - dragStartX);
    double ny = dragLocY + (stageY - dragStartY);
    if (constraint) {
        // The box limits the sprite's position, not its outline. A negative width counts as 0,
        // since std::clamp needs its upper bound not below the lower one.
        nx = std::clamp(nx, constraint->x, constraint->x + std::max(0.0, constraint->width));
        ny = std::clamp(ny, constraint->y, constraint->y + std::max(0.0, constraint->height));
    }
    return {nx, ny};
}

void DragMotion::report(double px, double py, const std::any& param) const {
    if (!moveCallBack) return;
    // Offsets are cut toward zero: a sprite at 50 in a box that starts at 20 reports 30.
    if (constraint) moveCallBack(static_cast<int>(px - constraint->x), static_cast<int>(py - constraint->y), param);
    else moveCallBack(static_cast<int>(px), static_cast<int>(py), param);
}

DraggableSprite::DraggableSprite(int id, rt::DisplayObjectPtr c, mApp* a, MoveCallback moveCallback,
                                 std::optional<rt::Rect> constraint, std::any param)
    : mSprite(id, a), child(std::move(c)), paramObject(std::move(param)) {
    drag.moveCallBack = std::move(moveCallback);
    drag.constraint = constraint;
    // A button inside still shows its pressed look, but leaves the press and
    // the capture to the drag.
    if (auto* b = dynamic_cast<mButton*>(child.get())) b->setDraggable(true);
    if (child) {
        // Adding the child waits until a shared pointer owns this sprite. If dispose has cleared
        // child by then, the test inside drops the late call.
        whenOwned([this, c = child] {
            if (child != c) return;
            addChild(c);
            hookObject(c);
        });
    }
}

DraggableSprite::~DraggableSprite() = default;

bool DraggableSprite::holdsCapture() const {
    return app && app->getCapture() == static_cast<const mSpriteIFace*>(this);
}

bool DraggableSprite::hiddenInTree() const {
    for (const rt::DisplayObject* o = this; o; o = o->parent())
        if (!o->visible()) return true;
    return false;
}

bool DraggableSprite::onLButtonDown(int stageX, int stageY) {
    if (!drag.enabled) return false;
    if (app) app->captureMouse(this);
    drag.start(stageX, stageY, x(), y());
    if (auto* b = dynamic_cast<mButton*>(child.get())) b->onLButtonDown(stageX, stageY);
    return true;
}

bool DraggableSprite::onLDrag(int stageX, int stageY) {
    if (!holdsCapture() || !drag.enabled) return false;
    // Hiding the sprite in mid-drag ends the drag without a move or a report; the step still
    // counts as handled.
    if (dragVisibleOnly && hiddenInTree()) {
        app->releaseMouse();
        return true;
    }
    const rt::Point p = drag.target(stageX, stageY);
    rt::DisplayObject::setPosition(p.x, p.y);
    drag.report(p.x, p.y, paramObject);
    return true;
}

bool DraggableSprite::onMoveMouse(int, int) { return drag.enabled && holdsCapture(); }

bool DraggableSprite::onLButtonUp(int stageX, int stageY) {
    // The capture is given back before enabled is tested, so a drag switched off halfway doesn't
    // keep the mouse.
    if (holdsCapture()) app->releaseMouse();
    if (!drag.enabled) return false;
    if (auto* b = dynamic_cast<mButton*>(child.get())) b->onLButtonUp(stageX, stageY);
    return true;
}

void DraggableSprite::dispose() {
    if (isDisposed()) return;
    // Holds a reference to this sprite, as cleaning up the child may drop the last one elsewhere.
    auto keep = weak_from_this().lock();
    if (child) {
        unhookObject(child.get());
        if (auto* s = dynamic_cast<mSprite*>(child.get())) s->dispose();
        child.reset();
    }
    mSprite::dispose();
}
