/*
 * Checks the main loop on a manual clock: the order of steps within a frame, timers, redraws,
 * posted work, frame rate, logging of exceptions and the lifetime rules between a runtime and what
 * is registered on it. Tests move time with advance or stepFrames and take a single loop turn with
 * runOnce, so tick times can be predicted. Several runtimes can be alive at once; the newest
 * living one is current, and timers and frame listeners attach to it and later leave the one they
 * joined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestTimeline.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "support/LogCapture.h"

using namespace rt;

namespace {
// Heap-owned so that a test can end a runtime before its scope does, in an order of its choosing.
std::unique_ptr<Runtime> manualRuntime() { return std::make_unique<Runtime>(std::make_unique<ManualClock>()); }
}  // namespace

TEST(Runtime, FrameRunsPollTimerTimelineEnterFrameEndRenderInOrder) {
    auto rt = manualRuntime();
    std::vector<std::string> log;
    // The registration is kept in a variable because letting it go would take the poller out
    // again.
    auto poller = rt->addPoller([&] { log.push_back("poll"); });
    IntervalTimer timer(10);
    timer.onTick = [&] { log.push_back("timer"); };
    timer.start();
    auto tl = std::make_shared<TestTimeline>();
    tl->frames = 3;
    auto clip = std::make_shared<MovieClip>(tl);
    rt->stage().addChild(clip);
    tl->constructed.clear();
    clip->addEventListener(ev::ENTER_FRAME, [&](Event&) {
        log.push_back("enter:" + std::to_string(clip->currentFrame()));
        rt->callAtFrameEnd([&] { log.push_back("end"); });
    });
    rt->setRenderer([&] { log.push_back("render"); });
    rt->setFrameRate(100);  // 10 ms frames, so the timer is due with the frame
    log.clear();
    rt->stepFrames(1);
    // The timeline advanced before enterFrame saw it.
    std::vector<std::string> want = {"poll", "timer", "enter:2", "end", "render"};
    // The loop may turn more than once on the way to the frame, so the end of the log is what gets
    // compared; the size check keeps the subtraction below within range.
    ASSERT_GE(log.size(), want.size());
    std::vector<std::string> tail(log.end() - want.size(), log.end());
    EXPECT_EQ(tail, want);
    EXPECT_EQ(tl->constructed, std::vector<int>({2}));
}

TEST(Runtime, TimersFireOnScheduleWithRepeatCountAndComplete) {
    auto rt = manualRuntime();
    std::vector<int64_t> ticks;
    int completes = 0;
    IntervalTimer t(100, 3);
    t.onTick = [&] { ticks.push_back(rt->now()); };
    t.onComplete = [&] { completes++; };
    t.start();
    // One long advance must still stop at each due time: now reads 100, 200 and 300 in the ticks,
    // not 1000.
    rt->advance(1000);
    EXPECT_EQ(ticks, std::vector<int64_t>({100, 200, 300}));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST(Runtime, RedrawRequestedByATimerRendersAtOnceWithoutAFrame) {
    auto rt = manualRuntime();
    rt->setFrameRate(10);  // frames at 100 ms steps
    // Starts the count on a frame boundary, so the next frame is due 100 ms on and the 30 and 20
    // ms steps stay short of it.
    rt->stepFrames(1);
    int renders = 0;
    rt->setRenderer([&] { renders++; });
    const uint64_t frames = rt->frameCount();
    IntervalTimer plain(20, 1), asking(50, 1);
    plain.onTick = [] {};
    asking.onTick = [&] { rt->requestRedraw(); };
    plain.start();
    asking.start();
    rt->advance(30);  // a tick that asks for nothing draws nothing
    EXPECT_EQ(renders, 0);
    rt->advance(20);  // the asking tick is drawn in its own loop turn
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(rt->frameCount(), frames);
    EXPECT_FALSE(rt->redrawRequested());
    rt->advance(50);  // the next frame renders once, as always
    EXPECT_EQ(rt->frameCount(), frames + 1);
    EXPECT_EQ(renders, 2);
}

TEST(Runtime, TimerDelaysOutOfRangeAreClamped) {
    auto rt = manualRuntime();
    int ticks = 0;
    IntervalTimer endless(std::numeric_limits<double>::infinity());
    endless.onTick = [&] { ticks++; };
    endless.start();
    IntervalTimer huge(10);
    huge.onTick = [&] { ticks++; };
    huge.setDelay(1e300);
    huge.start();
    // The upper limit is 2^31 - 1 ms, nearly 25 days, so the 100 s advance below reaches neither
    // timer.
    EXPECT_EQ(endless.delay(), 2147483647.0);
    rt->advance(100000);
    EXPECT_EQ(ticks, 0);
    // NaN and negative delays are no delay: the timer fires every loop turn.
    IntervalTimer none(std::nan(""), 3);
    none.onTick = [&] { ticks++; };
    none.start();
    EXPECT_EQ(none.delay(), 0.0);
    rt->advance(5);
    EXPECT_EQ(ticks, 3);
}

TEST(Runtime, TimerStoppedOrDestroyedInsideItsTickIsSafe) {
    auto rt = manualRuntime();
    int ticks = 0, completes = 0;
    auto t = std::make_unique<IntervalTimer>(10, 1);
    // Destroys the timer, and with it the function being run, from inside that function. With a
    // repeat count of 1 completion would come next, so onComplete shows whether the timer carried
    // on after its end.
    t->onTick = [&] { ticks++; t.reset(); };
    t->onComplete = [&] { completes++; };
    t->start();
    rt->advance(50);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(completes, 0);  // destroyed in its tick: nothing more is said

    IntervalTimer other(10);
    int otherTicks = 0;
    other.onTick = [&] { if (++otherTicks == 2) other.stop(); };
    other.start();
    rt->advance(100);
    EXPECT_EQ(otherTicks, 2);
}

TEST(Runtime, ATimerLeavesTheRuntimeItRanOnEvenWhenAnotherIsCurrent) {
    auto first = manualRuntime();
    int ticks = 0;
    auto t = std::make_unique<IntervalTimer>(10);
    t->onTick = [&] { ticks++; };
    t->start();
    {
        auto second = manualRuntime();  // now the current one
        t->setDelay(20);                // timed on the runtime it runs on
        first->advance(20);
        EXPECT_EQ(ticks, 1);
        t.reset();  // must leave the first runtime's list, not the second's
        first->advance(100);
        EXPECT_EQ(ticks, 1);
    }
    // A timer that outlives its runtime can stop and start on the next one.
    IntervalTimer late(10);
    late.onTick = [&] { ticks++; };
    {
        auto gone = manualRuntime();
        late.start();
    }
    EXPECT_FALSE(late.running());
    late.stop();
    // first is the current one again, so late joins it and adds the second tick.
    late.start();
    first->advance(10);
    EXPECT_EQ(ticks, 2);
}

TEST(Runtime, RuntimesMayEndInAnyOrder) {
    auto first = manualRuntime();
    auto second = manualRuntime();
    auto third = manualRuntime();
    EXPECT_EQ(Runtime::currentOrNull(), third.get());
    second.reset();  // out of order: the last one stays current
    EXPECT_EQ(Runtime::currentOrNull(), third.get());
    // second was the one before third but has ended, so the step back has to skip it.
    third.reset();  // back to the one still alive, never to the one gone
    EXPECT_EQ(Runtime::currentOrNull(), first.get());
    first.reset();
    EXPECT_EQ(Runtime::currentOrNull(), nullptr);
}

TEST(Runtime, APollerLeavesItsOwnRuntimeWhicheverIsCurrent) {
    auto first = manualRuntime();
    int polls = 0;
    Registration poller = first->addPoller([&] { polls++; });
    first->runOnce();
    EXPECT_EQ(polls, 1);
    {
        auto second = manualRuntime();
        poller.release();  // while the other runtime is current
        first->runOnce();
        EXPECT_EQ(polls, 1);
        // Dropped after its runtime is gone: nothing to do, nothing touched.
        Registration orphan = second->addPoller([&] { polls += 100; });
        second.reset();
        orphan.release();
    }
    first->runOnce();
    EXPECT_EQ(polls, 1);
}

TEST(Runtime, AFrameListenerLeavesTheRuntimeItJoinedWhicheverIsCurrent) {
    auto first = manualRuntime();
    int frames = 0;
    auto obj = std::make_shared<Sprite>();
    auto id = obj->addEventListener(ev::ENTER_FRAME, [&](Event&) { frames++; });
    first->stepFrames(1);
    EXPECT_EQ(frames, 1);
    {
        auto second = manualRuntime();
        obj->removeEventListener(id);  // leaves the first runtime's broadcast
        first->stepFrames(1);
        EXPECT_EQ(frames, 1);
        obj->addEventListener(ev::ENTER_FRAME, [&](Event&) { frames += 10; });  // joins the second
        second->stepFrames(1);
        EXPECT_EQ(frames, 11);
    }
    obj->addEventListener(ev::EXIT_FRAME, [&](Event&) { frames += 100; });  // back on the first
    first->stepFrames(1);
    // The count is 11 + 10 + 100: joining first for EXIT_FRAME also brings the object's remaining
    // ENTER_FRAME listener there, since that one was not removed.
    EXPECT_EQ(frames, 121);
    {
        auto third = manualRuntime();
        // The first runtime has to forget the object although third is current; another call would
        // raise the count.
        obj.reset();  // destroyed while another runtime is current
        first->stepFrames(1);
    }
    first->stepFrames(1);
    EXPECT_EQ(frames, 121);
}

TEST(Runtime, ExceptionInTimerIsLoggedAndLoopGoesOn) {
    auto rt = manualRuntime();
    testsupport::LogCapture log;
    const auto& lines = log.lines;
    IntervalTimer t(10);
    int after = 0;
    t.onTick = [&] { throw std::runtime_error("boom"); };
    IntervalTimer t2(10);
    t2.onTick = [&] { after++; };
    t.start();
    t2.start();
    // Both timers are due at 10, 20 and 30 ms; three ticks of t2 show that the throw beside it did
    // not end the loop.
    rt->advance(30);
    EXPECT_EQ(after, 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(Runtime, CaughtExceptionTextsPassTheSecretMasksWhileTheyAreRegistered) {
    auto rt = manualRuntime();
    testsupport::LogCapture log;
    // Throws from posted work, so that the loop and not the test catches it. Only the pointer is
    // copied, which is enough for the string literals passed in.
    auto throwing = [&](const char* what) {
        rt->post([what] { throw std::runtime_error(what); });
        rt->runOnce();
    };
    {
        Registration mask = rt->addSecretMask([](std::string t) {
            for (auto at = t.find("s3cret"); at != std::string::npos; at = t.find("s3cret")) t.replace(at, 6, "***");
            return t;
        });
        throwing("key s3cret refused");
        // When a mask throws, the text is withheld altogether and a fixed phrase is logged. Both
        // masks leave at the end of the block, so the last text is shown in full.
        Registration throwingMask = rt->addSecretMask([](std::string) -> std::string { throw std::bad_alloc(); });
        throwing("key s3cret again");
    }
    throwing("key s3cret unmasked");
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Uncaught exception in posted callback: key *** refused",
                             "Uncaught exception in posted callback: (an exception whose text could not be masked)",
                             "Uncaught exception in posted callback: key s3cret unmasked"}));
}

TEST(Log, ControlCharactersAreEscapedOnStderrAndInTheSink) {
    std::vector<std::string> sunk;
    auto previous = Log::setSink([&](std::string_view l) { sunk.emplace_back(l); });
    testing::internal::CaptureStderr();
    Log::line("entry \x1b[31mred\x1b[0m\rover\x07 \xc3\xa9\nsecond line");
    const std::string err = testing::internal::GetCapturedStderr();
    // Puts the earlier sink back before sunk goes out of scope, as the lambda refers to it.
    Log::setSink(previous);
    // ESC, carriage return and BEL turn into a backslash, x and two hex digits. The line feed and
    // the two bytes above 0x7f pass as they are.
    const std::string shown = "entry \\x1b[31mred\\x1b[0m\\x0dover\\x07 \xc3\xa9\nsecond line";
    EXPECT_EQ(err, shown + "\n");
    EXPECT_EQ(sunk, std::vector<std::string>{shown});
}

TEST(Runtime, PostedWorkRunsOnNextTurnNotInsideTheCall) {
    auto rt = manualRuntime();
    bool ran = false;
    rt->post([&] { ran = true; });
    EXPECT_FALSE(ran);
    rt->runOnce();
    EXPECT_TRUE(ran);
}

TEST(Runtime, FrameRateSetsFrameSpacingIncludingVeryLowRates) {
    auto rt = manualRuntime();
    int frames = 0;
    auto clip = std::make_shared<MovieClip>();
    clip->addEventListener(ev::ENTER_FRAME, [&](Event&) { frames++; });
    rt->setFrameRate(20);
    rt->advance(1000);
    // 1000 / 20 gives 50 ms a frame; the margin of one allows for where the first frame falls.
    EXPECT_NEAR(frames, 20, 1);
    frames = 0;
    rt->setFrameRate(0.01);  // one frame every 100 s
    EXPECT_DOUBLE_EQ(rt->frameRate(), 0.01);
    // 250 s take in two frames of 100 s and half of a third.
    rt->advance(250000);
    EXPECT_EQ(frames, 2);
}

TEST(Runtime, EnterFrameReachesObjectsOffStageAndStopsAfterRemoval) {
    auto rt = manualRuntime();
    int a = 0;
    auto off = std::make_shared<Sprite>();
    auto id = off->addEventListener(ev::ENTER_FRAME, [&](Event&) { a++; });
    rt->stepFrames(2);
    EXPECT_EQ(a, 2);
    off->removeEventListener(id);
    rt->stepFrames(2);
    EXPECT_EQ(a, 2);
    // A destroyed listener owner is forgotten by the broadcast.
    {
        auto tmp = std::make_shared<Sprite>();
        // A call after the block would add 100 and reach a destroyed sprite.
        tmp->addEventListener(ev::ENTER_FRAME, [&](Event&) { a += 100; });
    }
    rt->stepFrames(1);
    EXPECT_EQ(a, 2);
}
