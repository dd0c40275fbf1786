#pragma once
// DraggableSprite: wraps any display object so that the user can move it
// with the mouse. The position can be held inside a constraint box, and
// every drag step is reported to a move callback.
//
// A press takes the mouse capture; the application's routing then hands
// every drag step to the sprite until the release. The pointer's travel is
// applied one to one, without any conversion, so the sprite follows the
// pointer exactly only under a parent that is neither scaled nor rotated.
#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "mKit/mSprite.h"
#include "platform/core/Geometry.h"

class mApp;

// The drag arithmetic shared by the two draggables.
struct DragMotion {
    // (x, y, param): the offset inside the box, or the position without one;
    // param is empty when the sprite has none.
    using MoveCallback = std::function<void(int x, int y, const std::any& param)>;

    std::optional<rt::Rect> constraint;
    MoveCallback moveCallBack;
    bool enabled = true;
    int dragStartX = 0, dragStartY = 0;
    int dragLocX = 0, dragLocY = 0;

    void start(int stageX, int stageY, double posX, double posY) {
        dragStartX = stageX;
        dragStartY = stageY;
        dragLocX = static_cast<int>(posX);
        dragLocY = static_cast<int>(posY);
    }
    // The new position for a pointer at (stageX, stageY), held in the box.
    rt::Point target(int stageX, int stageY) const;
    // Reports the position (px, py) to the callback.
    void report(double px, double py, const std::any& param) const;
};

class DraggableSprite : public mSprite {
public:
    using MoveCallback = DragMotion::MoveCallback;

    DraggableSprite(int id, rt::DisplayObjectPtr child, mApp* app, MoveCallback moveCallback = nullptr,
                    std::optional<rt::Rect> constraint = std::nullopt, std::any param = {});
    ~DraggableSprite() override;

    static std::shared_ptr<DraggableSprite> create(int id, rt::DisplayObjectPtr child, mApp* app,
                                                   MoveCallback moveCallback = nullptr,
                                                   std::optional<rt::Rect> constraint = std::nullopt,
                                                   std::any param = {}) {
        return mSprite::make<DraggableSprite>(id, std::move(child), app, std::move(moveCallback), constraint,
                                              std::move(param));
    }

    void setEnabled(bool on) { drag.enabled = on; }
    bool isEnabled() const { return drag.enabled; }
    // Null frees the sprite.
    void setConstrainBox(std::optional<rt::Rect> box) { drag.constraint = box; }
    const std::optional<rt::Rect>& getConstrainBox() const { return drag.constraint; }
    void setMoveCallBack(MoveCallback fn) { drag.moveCallBack = std::move(fn); }
    rt::DisplayObjectPtr getChild() const { return child; }

    bool onLButtonDown(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onMoveMouse(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;
    void dispose() override;

    // True ends a drag as soon as the sprite or an object above it is hidden.
    bool dragVisibleOnly = false;

protected:
    bool holdsCapture() const;
    // The sprite or one of its ancestors is hidden.
    bool hiddenInTree() const;

    rt::DisplayObjectPtr child;
    std::any paramObject;
    DragMotion drag;
};

using DraggableSpritePtr = std::shared_ptr<DraggableSprite>;
