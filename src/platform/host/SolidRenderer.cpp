/*
 * Paints the whole target in the stage's colour, forced opaque, and reports all of it as changed
 * on each call.
 */
#include "platform/core/Stage.h"
#include "platform/host/FrameRenderer.h"

namespace rt {

std::vector<IRect> SolidRenderer::render(Stage& stage, PixelBuffer& target, const Matrix&) {
    target.fillRect(target.rect(), 0xFF000000u | stage.color());
    return {target.rect()};
}

#ifndef RT_HOST_WITH_RENDERER
// Compiled only when RT_HOST_WITH_RENDERER is not defined.
std::unique_ptr<FrameRenderer> makeDefaultRenderer() { return std::make_unique<SolidRenderer>(); }
#endif

}  // namespace rt
