#pragma once
#include "platform/core/Container.h"
#include "platform/core/Graphics.h"

namespace rt {

// A container with its own vector drawing, and an optional hand cursor.
class Sprite : public Container {
public:
    Graphics& graphics() { touchGraphics(); return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool b) { buttonMode_ = b; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool u) { useHandCursor_ = u; }
    // Another object whose shape stands in for this sprite's in mouse hits.
    std::shared_ptr<DisplayObject> hitArea() const { return hitArea_.lock(); }
    void setHitArea(const std::shared_ptr<DisplayObject>& h) { hitArea_ = h; }

    Rect contentBounds() const override { return graphics_.bounds(); }
    void renderContent(RenderContext& ctx) const override { graphics_.render(ctx.cr); }
    bool hitContent(double x, double y) const override { return graphics_.hit(x, y); }
    bool wantsHandCursor() const override { return buttonMode_ && useHandCursor_; }

private:
    void touchGraphics() { invalidate(); }
    Graphics graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    std::weak_ptr<DisplayObject> hitArea_;
};

// A drawing only: no children, no mouse events of its own.
class Shape : public DisplayObject {
public:
    Graphics& graphics() { invalidate(); return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rect contentBounds() const override { return graphics_.bounds(); }
    void renderContent(RenderContext& ctx) const override { graphics_.render(ctx.cr); }
    bool hitContent(double x, double y) const override { return graphics_.hit(x, y); }

private:
    Graphics graphics_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace rt
