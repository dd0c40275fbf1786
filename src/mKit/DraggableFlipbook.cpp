/*
 * Lets the user drag an art clip by feeding the mouse events into the shared DragMotion
 * arithmetic. A press takes the application's mouse capture and records the starting point; drag
 * steps then count only while that capture is held, and the release gives it back.
 */
#include "mKit/DraggableFlipbook.h"

#include "mKit/mApp.h"

DraggableFlipbook::DraggableFlipbook(int id, rt::MovieClipPtr clip, mApp* a, MoveCallback moveCallback,
                                     std::optional<rt::Rect> constraint)
    : mFlipbook(id, std::move(clip), a, false, false) {
    drag.moveCallBack = std::move(moveCallback);
    drag.constraint = constraint;
}

bool DraggableFlipbook::holdsCapture() const {
    return app && app->getCapture() == static_cast<const mSpriteIFace*>(this);
}

bool DraggableFlipbook::onLButtonDown(int stageX, int stageY) {
    if (!drag.enabled) return false;
    if (app) app->captureMouse(this);
    drag.start(stageX, stageY, x(), y());
    return true;
}

bool DraggableFlipbook::onLDrag(int stageX, int stageY) {
    if (!holdsCapture() || !drag.enabled) return false;
    const rt::Point p = drag.target(stageX, stageY);
    // The qualified call goes straight to the display object's own setPosition, past any override
    // in the classes between.
    rt::DisplayObject::setPosition(p.x, p.y);
    drag.report(p.x, p.y, {});
    return true;
}

bool DraggableFlipbook::onMoveMouse(int, int) { return drag.enabled && holdsCapture(); }

bool DraggableFlipbook::onLButtonUp(int, int) {
    if (holdsCapture()) app->releaseMouse();
    return drag.enabled;
}
