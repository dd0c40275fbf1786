#include "platform/host/StageView.h"

#include <algorithm>

#include "platform/core/Stage.h"

namespace rt {

StageView::StageView(Stage& stage, std::unique_ptr<FrameRenderer> renderer)
    : stage_(stage), renderer_(renderer ? std::move(renderer) : makeDefaultRenderer()), menu_(stage),
      authoredW_(stage.stageWidth()), authoredH_(stage.stageHeight()) {
    portraitFirst_ = stage.stageHeight() > stage.stageWidth();
    setOutputSize(static_cast<int>(stage.stageWidth()), static_cast<int>(stage.stageHeight()));
}

void StageView::setOutputSize(int w, int h) {
    w = std::clamp(w, 1, PixelBuffer::kMaxSide);
    h = std::clamp(h, 1, PixelBuffer::kMaxSide);
    if (buffer_ && buffer_->width() == w && buffer_->height() == h) return;
    const bool had = buffer_ != nullptr;
    const bool wasPortrait = had && buffer_->height() > buffer_->width();
    const bool portrait = h > w;
    buffer_ = PixelBuffer::create(w, h, false, barColour);
    menu_.close();
    if (had && wasPortrait != portrait && w != h && stage_.supportsOrientationChange()) {
        stage_.deviceRotated(portrait == portraitFirst_ ? Orientation::Default : Orientation::RotatedRight);
    }
    renderer_->reset();
    fullRedraw_ = true;
    update();
}

const ViewLayout& StageView::update() {
    const bool noScale = stage_.scaleMode() == ScaleMode::NoScale;
    if (noScale) {
        // The stage follows the output; the authored size stays for align.
        stage_.setStageSize(outputWidth(), outputHeight());
    } else {
        if (wasNoScale_) stage_.setStageSize(authoredW_, authoredH_);
        authoredW_ = stage_.stageWidth();
        authoredH_ = stage_.stageHeight();
    }
    wasNoScale_ = noScale;
    Rect source{0, 0, stage_.stageWidth(), stage_.stageHeight()};
    ScaleMode mode = stage_.scaleMode();
    if (stage_.displayState() != DisplayState::Normal && stage_.fullScreenSourceRect() &&
        !stage_.fullScreenSourceRect()->isEmpty()) {
        // Full screen with a source rectangle: that area fills the screen.
        source = *stage_.fullScreenSourceRect();
        mode = ScaleMode::ShowAll;
    }
    ViewLayout next = computeViewLayout(mode, stage_.align(), source, authoredW_, authoredH_,
                                        outputWidth(), outputHeight());
    if (!(next.view == layout_.view) || !(next.viewport == layout_.viewport) ||
        next.outputWidth != layout_.outputWidth || next.outputHeight != layout_.outputHeight) {
        layout_ = next;
        fullRedraw_ = true;
    }
    return layout_;
}

std::vector<IRect> StageView::render() {
    update();
    // The menu is painted over the last frame: opening, closing or
    // changing it means the stage under it is drawn afresh.
    if (menu_.dirty()) fullRedraw_ = true;
    if (fullRedraw_) renderer_->reset();
    std::vector<IRect> changed = renderer_->render(stage_, *buffer_, layout_.view);
    const std::vector<IRect> bars = layout_.bars();
    if (fullRedraw_) {
        changed.assign(1, buffer_->rect());
        for (const IRect& b : bars) buffer_->fillRect(b, barColour);
        fullRedraw_ = false;
    } else {
        // Whatever the stage drew over the bars is painted out again.
        for (const IRect& c : changed)
            for (const IRect& b : bars) {
                IRect o = c.intersect(b);
                if (!o.empty()) buffer_->fillRect(o, barColour);
            }
    }
    // Drawn again over whatever the stage drew this frame; clears its dirty mark.
    menu_.paint(*buffer_);
    if (menu_.isOpen() && !(changed.size() == 1 && changed[0] == buffer_->rect()))
        changed.push_back(menu_.bounds());
    return changed;
}

}  // namespace rt
