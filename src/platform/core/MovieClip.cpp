/*
 * Moves a playhead over frames numbered from 1 and has the shared timeline build the clip's
 * content for each new frame. Jumps, single steps and the runtime's per-frame advance all go
 * through showFrame, while a jump by label first looks up its frame number.
 */
#include "platform/core/MovieClip.h"

#include <algorithm>

namespace rt {

namespace {
const std::vector<FrameLabel>& noLabels() {
    static const std::vector<FrameLabel> none;
    return none;
}
}  // namespace

// Frame 1 is built directly, since showFrame does nothing when the playhead is already there.
// playing_ keeps its value.
void MovieClip::setTimeline(std::shared_ptr<Timeline> t) {
    timeline_ = std::move(t);
    current_ = 1;
    if (timeline_) timeline_->constructFrame(*this, 1);
    invalidate();
}

int MovieClip::totalFrames() const { return timeline_ ? std::max(1, timeline_->totalFrames()) : 1; }

const std::vector<FrameLabel>& MovieClip::currentLabels() const {
    return timeline_ ? timeline_->labels() : noLabels();
}

// Relies on labels being in frame order: with labels at 1 and 5, frame 7 ends with the one at 5.
std::string MovieClip::currentLabel() const {
    std::string label;
    for (auto& l : currentLabels())
        if (l.frame <= current_) label = l.name;
    return label;
}

std::string MovieClip::currentFrameLabel() const {
    for (auto& l : currentLabels())
        if (l.frame == current_) return l.name;
    return {};
}

int MovieClip::frameOfLabel(const std::string& label) const {
    for (auto& l : currentLabels())
        if (l.name == label) return l.frame;
    return 0;
}

void MovieClip::play() { playing_ = true; }
void MovieClip::stop() { playing_ = false; }

void MovieClip::showFrame(int frame) {
    frame = std::clamp(frame, 1, totalFrames());
    if (frame == current_) return;
    current_ = frame;
    if (timeline_) {
        auto keep = timeline_;  // the frame's work may replace the timeline
        keep->constructFrame(*this, frame);
    }
    invalidate();
}

bool MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    showFrame(frame);
    return true;
}

bool MovieClip::gotoAndStop(const std::string& label) {
    int f = frameOfLabel(label);
    if (f == 0) return false;
    return gotoAndStop(f);
}

// playing_ is set before the frame is built, so a stop() made during that work holds.
bool MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    showFrame(frame);
    return true;
}

bool MovieClip::gotoAndPlay(const std::string& label) {
    int f = frameOfLabel(label);
    if (f == 0) return false;
    return gotoAndPlay(f);
}

void MovieClip::nextFrame() {
    playing_ = false;
    if (current_ < totalFrames()) showFrame(current_ + 1);
}

void MovieClip::prevFrame() {
    playing_ = false;
    if (current_ > 1) showFrame(current_ - 1);
}

void MovieClip::advanceFrame() {
    if (!playing_ || totalFrames() <= 1) return;
    // With 3 frames the playhead runs 1, 2, 3, 1.
    showFrame(current_ >= totalFrames() ? 1 : current_ + 1);
}

}  // namespace rt
