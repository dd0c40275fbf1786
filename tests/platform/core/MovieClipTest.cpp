/*
 * Checks how a clip's playhead moves: advancing and wrapping, jumping by number or label, and
 * playing inside the runtime's frame loop. Each test gives its clips a TestTimeline with a set
 * number of frames and drives them by advanceFrame, by a goto call or by stepping the runtime.
 */
#include <gtest/gtest.h>

#include "TestTimeline.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

using namespace rt;

namespace {
// Frames count from 1. The labels are the same for each length, so frame 5 is labelled even on a
// shorter timeline.
std::shared_ptr<TestTimeline> timeline(int frames) {
    auto t = std::make_shared<TestTimeline>();
    t->frames = frames;
    t->labelList = {{"start", 1}, {"walk", 3}, {"end", 5}};
    return t;
}
}  // namespace

TEST(MovieClip, PlayheadWrapsFromLastFrameToFirst) {
    Runtime rt(std::make_unique<ManualClock>());
    auto t = timeline(5);
    auto clip = std::make_shared<MovieClip>(t);
    rt.stage().addChild(clip);
    std::vector<int> seen;
    // A new clip stands on frame 1, so the first advance records 2.
    for (int i = 0; i < 6; ++i) {
        clip->advanceFrame();
        seen.push_back(clip->currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 1, 2}));
}

TEST(MovieClip, GotoByNumberAndLabel) {
    Runtime rt(std::make_unique<ManualClock>());
    auto clip = std::make_shared<MovieClip>(timeline(5));
    struct Case { std::string label; int frame; std::string current; } cases[] = {
        {"walk", 3, "walk"}, {"end", 5, "end"}, {"start", 1, "start"}};
    for (auto& c : cases) {
        EXPECT_TRUE(clip->gotoAndStop(c.label));
        EXPECT_EQ(clip->currentFrame(), c.frame);
        EXPECT_EQ(clip->currentLabel(), c.current);
        EXPECT_FALSE(clip->isPlaying());
    }
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->currentLabel(), "walk");  // last label before the frame
    EXPECT_EQ(clip->currentFrameLabel(), "");
    EXPECT_FALSE(clip->gotoAndStop("nope"));  // unknown label: clip unchanged
    EXPECT_EQ(clip->currentFrame(), 4);
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 5);  // clamped
    clip->gotoAndPlay("walk");
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(clip->frameOfLabel("end"), 5);
    // Frames start at 1, which leaves 0 free to mean no such label.
    EXPECT_EQ(clip->frameOfLabel("END"), 0);  // labels match exactly
}

TEST(MovieClip, StoppedClipsAndNestedClipsOnStage) {
    Runtime rt(std::make_unique<ManualClock>());
    auto outer = std::make_shared<MovieClip>(timeline(4));
    auto inner = std::make_shared<MovieClip>(timeline(3));
    outer->addChild(inner);
    rt.stage().addChild(outer);
    outer->stop();
    rt.stepFrames(2);
    EXPECT_EQ(outer->currentFrame(), 1);
    EXPECT_EQ(inner->currentFrame(), 3);  // nested clips play on their own
    auto off = std::make_shared<MovieClip>(timeline(4));
    rt.stepFrames(2);
    EXPECT_EQ(off->currentFrame(), 1);  // off-stage clips do not advance
}

TEST(MovieClip, JumpInsideEnterFrameShowsThisFrame) {
    Runtime rt(std::make_unique<ManualClock>());
    auto t = timeline(5);
    auto clip = std::make_shared<MovieClip>(t);
    rt.stage().addChild(clip);
    int seenAtRender = 0;
    // The step brings the playhead to 2, then the listener jumps to 5 before the render step of
    // the same frame. The last constructed frame must be 5 too, so the content matches the number.
    clip->addEventListener(ev::ENTER_FRAME, [&](Event&) { if (clip->currentFrame() == 2) clip->gotoAndStop("end"); });
    rt.setRenderer([&] { seenAtRender = clip->currentFrame(); });
    rt.stepFrames(1);
    EXPECT_EQ(seenAtRender, 5);
    EXPECT_EQ(t->constructed.back(), 5);
}
