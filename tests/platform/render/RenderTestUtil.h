/*
 * Builds scenes and takes pixels apart for render checks: a Scene supplies a sized, coloured
 * stage, the rectangle builders return unattached objects for the caller to add, and the channel
 * helpers split ARGB values.
 */
#pragma once
// Scene helpers shared by the render tests.
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt::testing {

struct Scene {
    // Initialised before the constructor body runs, which already reaches the stage through it.
    Runtime runtime{std::make_unique<ManualClock>()};
    Stage& stage() { return runtime.stage(); }
    // A stage of w x h stage pixels.
    Scene(double w, double h, uint32_t colour = 0xFFFFFF) {
        stage().setStageSize(w, h);
        stage().setColor(colour);
    }
};

inline std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, uint32_t rgb, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    // The fill starts at the local origin and only the position places it, so setX(40) later puts
    // the left edge at 40 without redrawing the graphics.
    s->setPosition(x, y);
    return s;
}

inline std::shared_ptr<Sprite> rectSprite(double x, double y, double w, double h, uint32_t rgb, double alpha = 1) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setPosition(x, y);
    return s;
}

// Unpremultiplied channel helpers.
inline int red(uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(uint32_t p) { return p & 0xFF; }
// The shift is unsigned and brings in zeros, so 0xFF000000 gives 255 without a mask.
inline int alphaOf(uint32_t p) { return p >> 24; }

}  // namespace rt::testing
