#include "farm/movieController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

namespace {

// The test clip "walker": 12 frames, labels Idle 1, labA 3, LabB 7, labb 9, end 12.
std::shared_ptr<rt::ArtMovie> farmTestArt() {
    static std::shared_ptr<rt::ArtMovie> movie = [] {
        std::ifstream in(FARM_TEST_ART, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "farmtest.reel", &error);
        EXPECT_TRUE(m) << FARM_TEST_ART << ": " << error;
        return m;
    }();
    return movie;
}

class MovieControllerTest : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    rt::MovieClipPtr clip;
    std::unique_ptr<movieController> mc;
    // What happened, in order: "p<frame>" progress, "end" the end callback
    // (with the frame it found and whether the clip played), "show<frame>"
    // the frame each display frame ends on, which is what gets drawn.
    std::vector<std::string> events;
    rt::Subscription drawn;

    void SetUp() override {
        auto art = farmTestArt();
        ASSERT_TRUE(art);
        clip = art->createClip("walker");
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->totalFrames(), 12);
        runtime.stage().addChild(clip);
        clip->gotoAndStop(1);
        mc = std::make_unique<movieController>(clip, 7);
        drawn = clip->listen(rt::ev::EXIT_FRAME, [this](rt::Event&) {
            events.push_back("show" + std::to_string(clip->currentFrame()));
        });
    }

    movieController::EndCallback onEnd() {
        return [this](int id) {
            EXPECT_EQ(id, 7);
            events.push_back("end@" + std::to_string(clip->currentFrame()) + (clip->isPlaying() ? "+playing" : ""));
        };
    }
    movieController::ProgressCallback onProgress() {
        return [this](int id, int frame) {
            EXPECT_EQ(id, 7);
            events.push_back("p" + std::to_string(frame));
        };
    }
    std::vector<std::string> frames(int n) {
        events.clear();
        runtime.stepFrames(n);
        return events;
    }
    using Events = std::vector<std::string>;
};

TEST_F(MovieControllerTest, PlayToShowsEveryFrameUpToTheTargetThenEndsOneFrameLaterStoppedOnIt) {
    mc->goTo(std::string("labA"));
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    // "labB" is spelt "LabB" in the art; "labb" on frame 9 comes later.
    ASSERT_TRUE(mc->playTo(std::string("labB"), onEnd(), onProgress()));
    EXPECT_TRUE(mc->isGoing());
    EXPECT_EQ(clip->currentFrame(), 3);  // no jump
    EXPECT_EQ(frames(8), (Events{"p4", "show4", "p5", "show5", "p6", "show6", "p7", "show7",
                                 "end@7", "show7", "show7", "show7", "show7"}));
    EXPECT_FALSE(mc->isGoing());
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(frames(20), Events(20, "show7"));  // the end came once
}

TEST_F(MovieControllerTest, PlayToStartsFromWhereThePlayheadStands) {
    struct Case {
        int from;
        movieController::Target target;
        int displayFrames;
        Events want;
    } cases[] = {
        // A target ahead: plays on from here.
        {9, 11, 3, {"p10", "show10", "p11", "show11", "end@11", "show11"}},
        // A target behind: the next frame jumps back to it and ends.
        {9, std::string("LABA"), 2, {"end@3", "show3", "show3"}},
        // The frame it stands on: ends on the next frame, back on it.
        {5, 5, 2, {"end@5", "show5", "show5"}},
        // A frame past the clip stands for the last one.
        {10, 40, 3, {"p11", "show11", "p12", "show12", "end@12", "show12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from));
        mc->goTo(c.from);
        ASSERT_TRUE(mc->playTo(c.target, onEnd(), onProgress()));
        EXPECT_EQ(frames(c.displayFrames), c.want);
    }
}

TEST_F(MovieControllerTest, ATargetOnTheLastFrameIsPassedWhenThePlayheadWraps) {
    // From the last frame to the last frame: once round, then the end on the wrap.
    mc->goTo(std::string("end"));
    ASSERT_TRUE(mc->playTo(12, onEnd(), onProgress()));
    Events want;
    for (int f = 1; f <= 12; ++f) {
        want.push_back("p" + std::to_string(f));
        want.push_back("show" + std::to_string(f));
    }
    want.push_back("end@12");
    want.push_back("show12");
    EXPECT_EQ(frames(13), want);
    EXPECT_EQ(frames(2), (Events{"show12", "show12"}));

    // From before it: the wrap right after the last frame ends it.
    mc->goTo(10);
    ASSERT_TRUE(mc->playTo(std::string("END"), onEnd(), onProgress()));
    EXPECT_EQ(frames(3), (Events{"p11", "show11", "p12", "show12", "end@12", "show12"}));
}

TEST_F(MovieControllerTest, LabelsAreCaseBlindAndTheFirstInFrameOrderWins) {
    EXPECT_EQ(mc->findLabel("idle"), 1);
    EXPECT_EQ(mc->findLabel("IDLE"), 1);
    EXPECT_EQ(mc->findLabel("labb"), 7);  // "LabB" on 7 before "labb" on 9
    EXPECT_EQ(mc->findLabel("LabB"), 7);
    EXPECT_EQ(mc->findLabel("lab"), -1);
    EXPECT_EQ(mc->findLabel(""), -1);
}

TEST_F(MovieControllerTest, AMissingLabelRefusesTheRunAndLeavesTheClipAlone) {
    mc->goTo(4);
    ASSERT_TRUE(mc->playTo(std::string("LabB"), onEnd(), onProgress()));
    frames(1);
    // A later playTo of a label the clip lacks ends the running one: its
    // callbacks never come, and the clip plays on where it was.
    EXPECT_FALSE(mc->playTo(std::string("nope"), onEnd(), onProgress()));
    EXPECT_FALSE(mc->isGoing());
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(frames(3), (Events{"show6", "show7", "show8"}));
    EXPECT_FALSE(mc->backTo(std::string("nope"), onEnd()));
    EXPECT_FALSE(mc->loop(std::string("labA"), std::string("nope"), onEnd()));
    EXPECT_FALSE(mc->playTo(0, onEnd()));
    EXPECT_EQ(frames(1), (Events{"show9"}));

    // goTo a missing label: frame 1 (the rest pose), stopped.
    mc->goTo(std::string("nope"));
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(frames(2), (Events{"show1", "show1"}));
}

TEST_F(MovieControllerTest, TheEndCallbackIsTakenOutBeforeItRunsSoSequencesChain) {
    int firsts = 0, seconds = 0;
    mc->goTo(std::string("labA"));
    mc->playTo(5, [&](int) {
        ++firsts;
        EXPECT_FALSE(mc->isGoing());
        // Starts the next pair on the same controller; the new callback stays.
        mc->goTo(9);
        EXPECT_TRUE(mc->playTo(10, [&](int) { ++seconds; }));
    });
    runtime.stepFrames(3);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(clip->currentFrame(), 9);  // the jump shows in the frame of the end
    runtime.stepFrames(5);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(clip->currentFrame(), 10);
    EXPECT_FALSE(clip->isPlaying());

    // A callback may drop its controller.
    mc->goTo(1);
    mc->playTo(2, [&](int) { mc.reset(); });
    runtime.stepFrames(4);
    EXPECT_FALSE(mc);
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(MovieControllerTest, AProgressCallbackMayReplaceOrEndItsRun) {
    mc->goTo(1);
    int ends = 0;
    mc->playTo(8, [&](int) { ++ends; }, [&](int, int frame) {
        events.push_back("p" + std::to_string(frame));
        if (frame == 3) mc->goTo(6);  // ends the run
    });
    EXPECT_EQ(frames(4), (Events{"p2", "show2", "p3", "show6", "show6", "show6"}));
    EXPECT_EQ(ends, 0);
}

TEST_F(MovieControllerTest, BackToStepsBackAFramePerDisplayFrame) {
    mc->goTo(std::string("LabB"));
    ASSERT_TRUE(mc->backTo(std::string("laba"), onEnd(), onProgress()));
    EXPECT_FALSE(clip->isPlaying());  // it is not started
    EXPECT_EQ(frames(6), (Events{"p6", "show6", "p5", "show5", "p4", "show4", "p3", "show3", "end@3", "show3",
                                 "show3"}));
    EXPECT_FALSE(mc->isGoing());

    // A target after the current frame: the end on the next frame, no move.
    ASSERT_TRUE(mc->backTo(9, onEnd(), onProgress()));
    EXPECT_EQ(frames(2), (Events{"end@3", "show3", "show3"}));
}

TEST_F(MovieControllerTest, CancelStopsForGoodWithoutACallback) {
    mc->goTo(2);
    ASSERT_TRUE(mc->playTo(std::string("LabB"), onEnd(), onProgress()));
    frames(2);
    mc->cancel();
    EXPECT_FALSE(mc->clip());
    EXPECT_FALSE(mc->isGoing());
    // The clip is left as it was (it plays on by itself); nothing calls back.
    EXPECT_EQ(frames(6), (Events{"show5", "show6", "show7", "show8", "show9", "show10"}));
    EXPECT_FALSE(mc->playTo(std::string("LabB"), onEnd()));
    mc->goTo(1);
    EXPECT_EQ(clip->currentFrame(), 10);
    // A controller dropped mid-run says nothing either.
    auto other = std::make_unique<movieController>(clip, 7);
    other->goTo(1);
    other->playTo(3, onEnd(), onProgress());
    other.reset();
    EXPECT_EQ(frames(3), (Events{"show2", "show3", "show4"}));
}

TEST_F(MovieControllerTest, LoopCallsTheEndAfterTheFirstLapOnly) {
    ASSERT_TRUE(mc->loop(std::string("LabB"), std::string("labA"), onEnd()));  // either order
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(frames(10), (Events{"show4", "show5", "show6", "show7", "end@3+playing", "show3", "show4", "show5",
                                  "show6", "show7", "show3"}));
    EXPECT_TRUE(mc->isGoing());
    // Equal targets stop the clip there.
    EXPECT_TRUE(mc->loop(5, std::string("labA"), onEnd()) && mc->loop(5, 5, onEnd()));
    EXPECT_FALSE(mc->isGoing());
    EXPECT_EQ(frames(2), (Events{"show5", "show5"}));
}

TEST_F(MovieControllerTest, ControllersOnOneClipStepIndependently) {
    movieController second(clip, 7);
    int firstEnds = 0, secondEnds = 0;
    mc->goTo(1);
    mc->playTo(4, [&](int) { ++firstEnds; });
    second.playTo(std::string("LabB"), [&](int) { ++secondEnds; });
    runtime.stepFrames(4);  // the first stops the clip on 4 and ends
    EXPECT_EQ(firstEnds, 1);
    EXPECT_EQ(secondEnds, 0);
    EXPECT_TRUE(second.isGoing());
    second.playTo(std::string("LabB"), [&](int) { ++secondEnds; });  // plays it on
    runtime.stepFrames(5);
    EXPECT_EQ(secondEnds, 1);
    EXPECT_EQ(clip->currentFrame(), 7);
}

}  // namespace
