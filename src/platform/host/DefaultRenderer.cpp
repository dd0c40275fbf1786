// The hosts' default renderer: the platform's renderer over the display tree.
#include "platform/host/FrameRenderer.h"
#include "platform/render/Renderer.h"

namespace rt {

namespace {
class TreeRenderer final : public FrameRenderer {
public:
    std::vector<IRect> render(Stage& stage, PixelBuffer& target, const Matrix& view) override {
        return renderer_.render(stage, target, view);
    }
    void reset() override { renderer_.invalidateAll(); }

private:
    Renderer renderer_;
};
}  // namespace

std::unique_ptr<FrameRenderer> makeDefaultRenderer() { return std::make_unique<TreeRenderer>(); }

}  // namespace rt
