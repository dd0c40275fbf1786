#pragma once
// The part both hosts share: keeping the stage's size and its view into an
// output surface of some size in step with the scale mode, full screen and
// the output's size, drawing into an output buffer and painting the bars.
#include <memory>
#include <vector>

#include "platform/host/ContextMenuOverlay.h"
#include "platform/host/FrameRenderer.h"
#include "platform/host/ViewLayout.h"

namespace rt {

class StageView {
public:
    StageView(Stage& stage, std::unique_ptr<FrameRenderer> renderer);

    // The output surface changed size (pixels). Makes a new output buffer.
    // On a device profile that turns, an output that goes from landscape to
    // portrait or back is the device turning (Stage::deviceRotated).
    void setOutputSize(int w, int h);
    int outputWidth() const { return buffer_ ? buffer_->width() : 0; }
    int outputHeight() const { return buffer_ ? buffer_->height() : 0; }

    // Brings the layout up to date with the stage (scale mode, align, full
    // screen source rectangle; in no-scale mode the stage takes the output's
    // size). Cheap when nothing changed. Returns the layout.
    const ViewLayout& update();
    const ViewLayout& layout() const { return layout_; }
    // Output pixel -> stage coordinates with the current layout.
    Point toStage(double ox, double oy) const { return layout_.toStage(ox, oy); }

    // Draws what changed; returns the changed output rectangles (the whole
    // output after a size or layout change).
    std::vector<IRect> render();
    PixelBuffer& buffer() { return *buffer_; }
    FrameRenderer& renderer() { return *renderer_; }
    // The right-click menu, drawn over the stage when open.
    ContextMenuOverlay& menu() { return menu_; }

    uint32_t barColour = 0xFF000000;

private:
    Stage& stage_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::shared_ptr<PixelBuffer> buffer_;
    ViewLayout layout_;
    ContextMenuOverlay menu_;
    double authoredW_, authoredH_;
    bool wasNoScale_ = false;
    bool portraitFirst_ = false;  // the first output's shape: the device's own
    bool fullRedraw_ = true;
};

}  // namespace rt
