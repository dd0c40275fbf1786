#pragma once
// What a host draws the stage with. The hosts own one and call it once per
// frame (the window host) or on demand (the headless host).
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

class Stage;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // Brings target up to date with the stage shown through view and returns
    // the device rectangles that changed. After reset(), or with a target of
    // another size, the next call redraws everything.
    virtual std::vector<IRect> render(Stage& stage, PixelBuffer& target, const Matrix& view) = 0;
    virtual void reset() {}
};

// The platform's renderer (cairo and Pango over the display tree).
std::unique_ptr<FrameRenderer> makeDefaultRenderer();

}  // namespace rt
