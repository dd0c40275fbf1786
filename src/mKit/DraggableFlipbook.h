#pragma once
// DraggableFlipbook: an art clip that the user moves with the mouse, held
// inside an optional constraint box, with every drag step reported to a
// move callback. It wraps the clip in place: it neither takes the clip's
// place in the clip's parent nor puts the clip back when disposed.
#include <memory>
#include <optional>

#include "mKit/DraggableSprite.h"
#include "mKit/mFlipbook.h"

class DraggableFlipbook : public mFlipbook {
public:
    using MoveCallback = DragMotion::MoveCallback;

    DraggableFlipbook(int id, rt::MovieClipPtr clip, mApp* app, MoveCallback moveCallback = nullptr,
                      std::optional<rt::Rect> constraint = std::nullopt);

    static std::shared_ptr<DraggableFlipbook> create(int id, rt::MovieClipPtr clip, mApp* app,
                                                     MoveCallback moveCallback = nullptr,
                                                     std::optional<rt::Rect> constraint = std::nullopt) {
        return mSprite::make<DraggableFlipbook>(id, std::move(clip), app, std::move(moveCallback), constraint);
    }

    void setEnabled(bool on) { drag.enabled = on; }
    bool isEnabled() const { return drag.enabled; }
    void setConstrainBox(std::optional<rt::Rect> box) { drag.constraint = box; }
    const std::optional<rt::Rect>& getConstrainBox() const { return drag.constraint; }
    void setMoveCallBack(MoveCallback fn) { drag.moveCallBack = std::move(fn); }

    bool onLButtonDown(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onMoveMouse(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;

protected:
    bool holdsCapture() const;
    DragMotion drag;
};

using DraggableFlipbookPtr = std::shared_ptr<DraggableFlipbook>;
