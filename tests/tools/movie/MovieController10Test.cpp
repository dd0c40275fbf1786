/*
 * Plays clips through a MovieController10 while the test advances the frames by hand, then checks
 * where the clip stands and which callbacks have run. For most tests controller() builds the clip
 * and its controller, a play or loop is started, and step() moves one frame at a time and returns
 * the frames shown. The callbacks from onEnd() and onProgress() write into ends and progress,
 * which are compared afterwards. The time-based tests set a frame rate as well, because there the
 * frame follows from elapsed time rather than from the number of steps.
 */
#include "tools/movie/MovieController10.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "ArtTestMovie.h"
#include "platform/core/MovieClip.h"

namespace {

// A timeline with a frame count and labels but no content: constructFrame does nothing, so
// entering a frame neither adds nor removes children.
struct Frames : rt::Timeline {
    int frames = 1;
    std::vector<rt::FrameLabel> labelList;
    int totalFrames() const override { return frames; }
    const std::vector<rt::FrameLabel>& labels() const override { return labelList; }
    void constructFrame(rt::MovieClip&, int) override {}
};

rt::MovieClipPtr timelineClip(int frames, std::vector<rt::FrameLabel> labels = {}) {
    auto t = std::make_shared<Frames>();
    t->frames = frames;
    t->labelList = std::move(labels);
    auto clip = std::make_shared<rt::MovieClip>(t);
    clip->setName("splash_mc");
    return clip;
}

class MovieController10Test : public DisplayTest {
protected:
    // A controller over a new clip, on the root layer, left on frame 1 as
    // the shell leaves a splash (stop, then goTo frame 0).
    std::shared_ptr<MovieController10> controller(int frames, std::vector<rt::FrameLabel> labels = {}) {
        clip = timelineClip(frames, std::move(labels));
        // The id 7 comes back as the first callback argument, hence the 7 in the expected ends and
        // progress values.
        auto c = MovieController10::create(7, clip, app.get());
        c->setParent(app->display.get());
        c->stop();
        c->goTo(0);
        return c;
    }
    // Steps n frames and records the frame the clip shows after each.
    std::vector<int> step(int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            runtime.stepFrames(1);
            shown.push_back(clip->currentFrame());
        }
        return shown;
    }
    rt::MovieClipPtr clip;
    std::vector<int> ends;
    std::vector<std::tuple<int, int, bool>> progress;
    MovieController10::EndCallback onEnd() {
        return [this](int id) { ends.push_back(id); };
    }
    MovieController10::ProgressCallback onProgress() {
        return [this](int id, int f, bool skipped) { progress.emplace_back(id, f, skipped); };
    }
};

TEST_F(MovieController10Test, PlayToEndCallsBackOnceOnTheLastFrameAndStaysThere) {
    auto c = controller(40);
    ASSERT_EQ(clip->currentFrame(), 1);
    ASSERT_FALSE(clip->isPlaying());
    EXPECT_TRUE(c->playToEnd(onEnd()));
    // The clip starts on frame 1, so 38 steps reach 39 and one more reaches the last frame, where
    // the end callback runs.
    step(38);
    EXPECT_EQ(clip->currentFrame(), 39);
    EXPECT_TRUE(ends.empty());
    step(1);
    EXPECT_EQ(clip->currentFrame(), 40);
    EXPECT_EQ(ends, std::vector<int>{7});
    step(10);
    EXPECT_EQ(clip->currentFrame(), 40);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(c->isTracking());
}

TEST_F(MovieController10Test, PlayToReportsProgressAndAcceptsLabels) {
    auto c = controller(20, {{"labE", 5}});
    EXPECT_EQ(c->findLabel("labE"), 5);
    EXPECT_EQ(c->findLabel("labe"), -1);  // case matters
    EXPECT_TRUE(c->playTo(std::string("labE"), onEnd(), onProgress()));
    // Frames 2, 3 and 4 go to the progress callback; frame 5 is the target and is reported through
    // the end callback instead. The target is reached in four steps, and the other two check that
    // the clip stays.
    step(6);
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_EQ(progress, (std::vector<std::tuple<int, int, bool>>{{7, 2, false}, {7, 3, false}, {7, 4, false}}));
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(MovieController10Test, MissingLabelsAreRefusedWithoutMovingTheClip) {
    app->m_traceLevel = mApp::kTraceWarning;
    auto c = controller(20, {{"labA", 3}});
    c->goTo(4);
    EXPECT_FALSE(c->playTo(std::string("nolabel"), onEnd(), onProgress()));
    EXPECT_FALSE(c->isTracking());
    EXPECT_FALSE(c->loop(std::string("nolabel"), 8, onEnd()));
    EXPECT_FALSE(c->backTo(std::string("nolabel"), onEnd()));
    step(5);
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(progress.empty());
    // goTo and playFrom need the label: a missing one is a warning and no move.
    c->goTo(std::string("nolabel"));
    c->playFrom(std::string("nolabel"));
    step(2);
    EXPECT_EQ(clip->currentFrame(), 4);
    // Counts the log lines that hold both words. Two are expected, from goTo and playFrom; the
    // refused playTo, loop and backTo add none.
    int warnings = 0;
    for (auto& l : log) warnings += l.find("WARNING") != std::string::npos && l.find("nolabel") != std::string::npos;
    EXPECT_EQ(warnings, 2);
    c->goTo(std::string("labA"));
    EXPECT_EQ(clip->currentFrame(), 3);
}

TEST_F(MovieController10Test, LoopPlaysBetweenTheFramesAndEndsTheFirstPassOnce) {
    auto c = controller(20);
    EXPECT_TRUE(c->loop(10, 5, onEnd()));  // the frames are swapped
    EXPECT_EQ(clip->currentFrame(), 5);
    // The frame that reaches 10 starts over at its end, before it is drawn.
    auto shown = step(13);
    // The pattern repeats every five steps, from 5 to 9. The clip turns back twice within these 13
    // steps, yet ends gets one entry, for the first pass.
    EXPECT_EQ(shown, (std::vector<int>{6, 7, 8, 9, 5, 6, 7, 8, 9, 5, 6, 7, 8}));
    EXPECT_EQ(ends, std::vector<int>{7});
    EXPECT_TRUE(c->isLooping());
}

TEST_F(MovieController10Test, LoopOnOneFrameStopsThere) {
    auto c = controller(20);
    EXPECT_TRUE(c->loop(7, 7, onEnd()));
    EXPECT_EQ(clip->currentFrame(), 7);
    step(3);
    EXPECT_EQ(clip->currentFrame(), 7);
    // With equal bounds there is no pass to finish, so the end callback does not run although loop
    // returned true.
    EXPECT_TRUE(ends.empty());
}

TEST_F(MovieController10Test, BackToStepsBackOneFramePerFrame) {
    auto c = controller(20);
    c->goTo(5);
    EXPECT_TRUE(c->backTo(1, onEnd(), onProgress()));
    EXPECT_EQ(clip->currentFrame(), 5);  // not moved yet
    std::vector<int> shown = step(6);
    // The first step still shows 5. Frame 2 is reported as progress but is not seen after a step,
    // since the fourth step already leaves the clip on 1; frame 1 itself is reported through the
    // end callback.
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 1, 1, 1}));
    EXPECT_EQ(progress, (std::vector<std::tuple<int, int, bool>>{{7, 4, false}, {7, 3, false}, {7, 2, false}}));
    EXPECT_EQ(ends, std::vector<int>{7});
    EXPECT_FALSE(c->isTracking());
}

TEST_F(MovieController10Test, AnEndCallbackMayStartANewPlay) {
    auto c = controller(10);
    int firstEnds = 0, secondEnds = 0;
    // The lambdas hold c and the counters by reference, which works because all stepping happens
    // inside this body. Going from 1 to 3 and on to 6 is five frames of movement, so ten steps
    // also show that neither callback runs again.
    c->playTo(3, [&](int) {
        ++firstEnds;
        c->playTo(6, [&](int) { ++secondEnds; });
    });
    step(10);
    EXPECT_EQ(firstEnds, 1);
    EXPECT_EQ(secondEnds, 1);
    EXPECT_EQ(clip->currentFrame(), 6);
}

TEST_F(MovieController10Test, TimeBasedPlaySkipsFramesToKeepTime) {
    runtime.setFrameRate(10);
    auto c = controller(40);
    runtime.stepFrames(1);  // now stands on a frame time
    EXPECT_TRUE(c->playToFlexible(30, onEnd(), onProgress(), true, true, 12));
    runtime.stepFrames(10);  // one second
    // At 12 frames a second, one second gives 1 + 12 = 13, although the display ran only ten
    // frames.
    EXPECT_EQ(clip->currentFrame(), 13);
    progress.clear();
    runtime.manualClock()->advance(500);  // the display stalls
    runtime.stepFrames(1);
    // The stall brings the play to 1.5 s, which gives 1 + 18 = 19. Frames 14 to 18 are passed over
    // and reported with skipped set; 19 is the one shown.
    EXPECT_EQ(clip->currentFrame(), 19);
    EXPECT_EQ(progress, (std::vector<std::tuple<int, int, bool>>{
                            {7, 14, true}, {7, 15, true}, {7, 16, true}, {7, 17, true}, {7, 18, true}, {7, 19, false}}));
    // It reaches the stop frame, ends once and stays.
    runtime.stepFrames(20);
    EXPECT_EQ(clip->currentFrame(), 30);
    EXPECT_EQ(ends, std::vector<int>{7});
}

TEST_F(MovieController10Test, LoopFlexibleWrapsAroundTheClip) {
    runtime.setFrameRate(10);
    auto c = controller(10);
    runtime.stepFrames(1);
    EXPECT_TRUE(c->loopFlexible(10));
    runtime.stepFrames(10);  // 1.0 s: target 11 wraps to 2
    // This result and the next both fit target % 10 + 1: 11 gives 2 and 20 gives 1.
    EXPECT_EQ(clip->currentFrame(), 2);
    runtime.stepFrames(9);   // 1.9 s: target 20 wraps to 1
    EXPECT_EQ(clip->currentFrame(), 1);
    c->stop();
    runtime.stepFrames(5);
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(MovieController10Test, NestedClipsFollowUnlessTold) {
    auto c = controller(10);
    auto nested = timelineClip(10);
    clip->addChild(nested);
    nested->play();
    c->stop();
    EXPECT_FALSE(nested->isPlaying());
    c->playFrom(3);
    EXPECT_TRUE(nested->isPlaying());
    EXPECT_EQ(nested->currentFrame(), 1);  // plays where it is
    // Before this call the nested clip follows play and stop but keeps its own frame; after it,
    // goTo also moves the nested clip to the same frame number.
    c->useSeekAndHold(true);
    c->goTo(6);
    EXPECT_EQ(nested->currentFrame(), 6);
    c->stopChildren(false);
    nested->play();
    c->stop();
    EXPECT_TRUE(nested->isPlaying());
}

TEST_F(MovieController10Test, DisposeStopsAndForgetsEverything) {
    auto c = controller(40);
    c->playToEnd(onEnd(), onProgress());
    step(3);
    c->cancel();
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(c->parent(), nullptr);
    const int at = clip->currentFrame();
    // Forty steps would be enough to reach the last frame, so an unchanged frame and an empty ends
    // show that the play was dropped.
    step(40);
    EXPECT_EQ(clip->currentFrame(), at);
    EXPECT_TRUE(ends.empty());
}

TEST_F(MovieController10Test, WithoutAClipNothingPlays) {
    app->m_traceLevel = mApp::kTraceWarning;
    auto c = MovieController10::create(3, nullptr, app.get());
    EXPECT_FALSE(c->playToEnd(onEnd()));
    EXPECT_FALSE(c->loopAll());
    c->goTo(5);
    c->stop();
    EXPECT_FALSE(c->loopFlexible(10));
    c->dispose();
    bool warned = false;
    for (auto& l : log) warned |= l.find("a clip is required") != std::string::npos;
    EXPECT_TRUE(warned);
}

// The shell's splash road on a clip compiled from art: stop, goTo frame 0,
// playToEnd with an end callback; when taken down, stop and cancel.
TEST_F(MovieController10Test, ASplashClipFromArt) {
    // Stored in the fixture's member because step() reads the current frame from there.
    clip = artClip("Splash");
    ASSERT_TRUE(clip);
    auto spinner = std::dynamic_pointer_cast<rt::MovieClip>(clip->getChildByName("spinner_mc"));
    ASSERT_TRUE(spinner);
    auto c = MovieController10::create(4, clip, app.get());
    c->stop();
    c->goTo(0);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(spinner->isPlaying());
    c->setParent(app->display.get());
    EXPECT_EQ(c->findLabel("logo"), 20);
    EXPECT_TRUE(c->playToEnd(onEnd()));
    EXPECT_TRUE(spinner->isPlaying());
    step(19);
    EXPECT_EQ(clip->currentFrame(), 20);
    EXPECT_EQ(clip->currentLabel(), "logo");
    step(20);
    EXPECT_EQ(clip->currentFrame(), 40);
    EXPECT_EQ(ends, std::vector<int>{4});
    // A finished play does not use up the controller: goTo still moves the clip, here back from 40
    // to 35.
    c->goTo(std::string("outro"));
    EXPECT_EQ(clip->currentFrame(), 35);
    c->stop();
    c->cancel();
    EXPECT_FALSE(spinner->isPlaying());
    EXPECT_EQ(c->parent(), nullptr);
}

}  // namespace
