#pragma once
// A code-made timeline for tests: frame count, labels, and a record of the
// frames it was asked to construct.
#include <vector>

#include "platform/core/MovieClip.h"

struct TestTimeline : rt::Timeline {
    int frames = 1;
    std::vector<rt::FrameLabel> labelList;
    std::vector<int> constructed;
    int totalFrames() const override { return frames; }
    const std::vector<rt::FrameLabel>& labels() const override { return labelList; }
    void constructFrame(rt::MovieClip&, int frame) override { constructed.push_back(frame); }
};
