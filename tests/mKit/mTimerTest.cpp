// Interval, frame and end-of-frame timers.
#include <gtest/gtest.h>

#include "MKitTestSupport.h"

using namespace mkittest;

namespace {

// Timers take the application as a raw pointer, so the fixture keeps the owning shared_ptr. Timers
// declared in a test body are destroyed before it.
class mTimerTest : public FrameworkTest {
protected:
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
};

TEST_F(mTimerTest, OneShotIntervalTimerFiresOnceWithTheClockReading) {
    std::vector<double> at;
    mTimer t(500, false, mTimer::SimpleCallback([&](double now) { at.push_back(now); }), nullptr);
    EXPECT_DOUBLE_EQ(t.getTimeOut(), 500);
    // isCyclic here tells whether the timer is still armed, not whether it repeats: a one-shot
    // answers true until it has fired.
    EXPECT_TRUE(t.isCyclic()) << "not fired yet";
    // Stopping at 499 ms and then adding 1 ms pins the due time to exactly 500, neither earlier
    // nor one step late.
    runtime->advance(499);
    EXPECT_TRUE(at.empty());
    runtime->advance(1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_DOUBLE_EQ(at[0], 500);
    EXPECT_FALSE(t.isCyclic());
    runtime->advance(2000);
    EXPECT_EQ(at.size(), 1u);
}

TEST_F(mTimerTest, RepeatingIntervalTimerPassesItsParamUntilCancelled) {
    std::vector<std::pair<double, int>> got;
    mTimer t(500, true,
             mTimer::Callback([&](double now, const std::any& p) { got.emplace_back(now, std::any_cast<int>(p)); }),
             app.get(), 42);
    // One long advance still yields every due call with its own clock reading: 1500 / 500 gives
    // three, at 500, 1000 and 1500. The any_cast needs the parameter to be stored as an int, and
    // would throw for another type.
    runtime->advance(1500);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(500.0, 42));
    EXPECT_EQ(got[2], std::make_pair(1500.0, 42));
    EXPECT_TRUE(t.isCyclic());
    t.cancel();
    runtime->advance(1500);
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(mTimerTest, WithoutParamTheCallbackGetsAnEmptyOne) {
    bool empty = false;
    mTimer t(10, false, mTimer::Callback([&](double, const std::any& p) { empty = !p.has_value(); }), nullptr);
    runtime->advance(10);
    EXPECT_TRUE(empty);
}

TEST_F(mTimerTest, NegativeIntervalRunsOnTheNextFrameOnceOrEveryFrame) {
    int once = 0, every = 0;
    mTimer a(-1, false, mTimer::SimpleCallback([&](double) { once++; }), app.get());
    mTimer b(-1, true, mTimer::SimpleCallback([&](double) { every++; }), app.get());
    EXPECT_DOUBLE_EQ(a.getTimeOut(), -1);
    // The first frame runs both timers. Four more leave the one-shot at 1 and bring the repeating
    // one to 1 + 4 = 5.
    runtime->stepFrames(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 1);
    runtime->stepFrames(4);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 5);
}

TEST_F(mTimerTest, ZeroIntervalRunsAtTheEndOfEveryFrameOnARecentRuntime) {
    // What a zero interval does depends on the application's runtime version, so an older version
    // here would make the order below meaningless.
    ASSERT_GE(app->ver_majorVersion, 10);
    std::vector<std::string> order;
    // The end-of-frame timer is made first on purpose: the expected order then comes from the
    // phase of the frame, not from the order of creation.
    mTimer end(0, true, mTimer::SimpleCallback([&](double) { order.push_back("end"); }), app.get());
    mTimer frame(-1, true, mTimer::SimpleCallback([&](double) { order.push_back("frame"); }), app.get());
    EXPECT_DOUBLE_EQ(end.getTimeOut(), 0);
    runtime->stepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "end", "frame", "end"}));
}

TEST_F(mTimerTest, ZeroIntervalOnAnOldRuntimeUsesTheFrameEvent) {
    // The version is changed before a second application is built, because the fixture's
    // application was already constructed under the earlier one.
    rt::Capabilities::current().version = "WIN 9,0,115,0";
    auto old = std::make_shared<RecordingApp>();
    int n = 0;
    mTimer t(0, true, mTimer::SimpleCallback([&](double) { n++; }), old.get());
    // The zero interval has been turned into -1, the value that stands for the frame event.
    EXPECT_DOUBLE_EQ(t.getTimeOut(), -1);
    runtime->stepFrames(3);
    EXPECT_EQ(n, 3);
}

TEST_F(mTimerTest, OneShotEndOfFrameTimerFiresOnce) {
    int n = 0;
    mTimer t(0, false, mTimer::SimpleCallback([&](double) { n++; }), app.get());
    runtime->stepFrames(3);
    EXPECT_EQ(n, 1);
}

TEST_F(mTimerTest, ATimerMayCancelItselfAndBeDestroyedInItsOwnCallback) {
    int n = 0;
    std::unique_ptr<mTimer> t;
    // The pointer is declared before the timer is made so that the callback can reach it by
    // reference. Without the cancel, 500 ms at an interval of 100 would give five calls.
    t = std::make_unique<mTimer>(100, true, mTimer::SimpleCallback([&](double) {
                                     n++;
                                     t->cancel();
                                 }),
                                 nullptr);
    runtime->advance(500);
    EXPECT_EQ(n, 1);

    int m = 0;
    std::unique_ptr<mTimer> f;
    f = std::make_unique<mTimer>(-1, true, mTimer::SimpleCallback([&](double) {
                                     // The count goes up before the reset because the reset
                                     // destroys the timer while its callback is still running. The
                                     // timer must not touch its own members once the callback
                                     // returns.
                                     m++;
                                     f.reset();
                                 }),
                                 app.get());
    runtime->stepFrames(3);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(f, nullptr);

    int k = 0;
    std::unique_ptr<mTimer> g;
    // The same self-destruction for an interval timer, which takes another path than the frame
    // event. Left alive, it would fire four times in 200 ms.
    g = std::make_unique<mTimer>(50, true, mTimer::SimpleCallback([&](double) {
                                     k++;
                                     g.reset();
                                 }),
                                 nullptr);
    runtime->advance(200);
    EXPECT_EQ(k, 1);
}

TEST_F(mTimerTest, CancelThenDisposeIsHarmless) {
    int n = 0;
    mTimer t(10, true, mTimer::SimpleCallback([&](double) { n++; }), app.get());
    mTimer f(-1, true, mTimer::SimpleCallback([&](double) { n++; }), app.get());
    t.cancel();
    t.dispose();
    f.cancel();
    f.dispose();
    runtime->advance(100);
    runtime->stepFrames(2);
    EXPECT_EQ(n, 0);
}

TEST_F(mTimerTest, UpdateAfterEventAsksForARedraw) {
    bool redraw = false;
    mTimer t(10, false, mTimer::SimpleCallback([&](double) {}), nullptr, {}, true);
    // The probe is due at the same 10 ms but is made second, so the test relies on it running
    // after t and seeing the request that t left behind.
    mTimer probe(10, false, mTimer::SimpleCallback([&](double) { redraw = runtime->redrawRequested(); }), nullptr);
    runtime->advance(10);
    EXPECT_TRUE(redraw);
}

// With "handleErrors" set, the error goes to handleError, which reports it
// and throws it on to the runtime, which logs it and goes on.
class ErrorApp : public RecordingApp {
public:
    std::vector<std::string> reported;
    void reportError(std::exception_ptr e, bool flag) override {
        // The error text and the flag are joined so that one comparison checks both, as in
        // "late/false".
        reported.push_back(errorText(e) + (flag ? "/true" : "/false"));
    }
};

TEST_F(mTimerTest, HandleErrorsWrapsTimersMadeWhileItIsOn) {
    auto eapp = std::make_shared<ErrorApp>();
    // This timer is made while error handling is still off, and switching it on afterwards does
    // not change it: its error reaches the log but never reportError.
    mTimer before(10, false, mTimer::SimpleCallback([](double) { throw std::runtime_error("early"); }), eapp.get());
    eapp->m_handleErrors = true;
    mTimer after(20, false, mTimer::SimpleCallback([](double) { throw std::runtime_error("late"); }), eapp.get());
    int later = 0;
    mTimer next(30, false, mTimer::SimpleCallback([&](double) { later++; }), eapp.get());
    runtime->advance(30);
    EXPECT_EQ(eapp->reported, std::vector<std::string>{"late/false"});
    EXPECT_TRUE(log.contains("early"));
    EXPECT_TRUE(log.contains("late")) << "thrown on to the loop, which logs it";
    EXPECT_EQ(later, 1) << "the loop goes on";
}

TEST_F(mTimerTest, AnIntervalTimerThatOutlivesItsApplicationThrowsOnToTheLoop) {
    auto eapp = std::make_shared<ErrorApp>();
    eapp->m_handleErrors = true;
    mTimer orphan(10, false, mTimer::SimpleCallback([](double) { throw std::runtime_error("orphan failed"); }),
                  eapp.get());
    // The application goes away before the timer is due. The interval timer still fires, and with
    // nobody left to report to, its error goes straight to the loop. It counts as fired although
    // its callback threw.
    eapp.reset();
    runtime->advance(10);
    EXPECT_TRUE(log.contains("orphan failed")) << "logged at the loop's catch point";
    EXPECT_FALSE(orphan.isCyclic());
}

TEST_F(mTimerTest, AFrameTimerThatThrowsDoesNotStopTheFrame) {
    auto eapp = std::make_shared<ErrorApp>();
    eapp->m_handleErrors = true;
    mTimer bad(-1, true, mTimer::SimpleCallback([](double) { throw std::runtime_error("frame boom"); }), eapp.get());
    int ends = 0, frames = 0;
    mTimer good(0, true, mTimer::SimpleCallback([&](double) { ends++; }), eapp.get());
    mTimer good2(-1, true, mTimer::SimpleCallback([&](double) { frames++; }), eapp.get());
    runtime->stepFrames(3);
    // The failing timer stays armed after throwing, so three frames give three reports, while the
    // timers made after it still run in each frame.
    EXPECT_EQ(eapp->reported.size(), 3u);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(runtime->frameCount(), 3u);
}

TEST_F(mTimerTest, AOneShotFrameTimerThatThrowsFiresOnlyOnce) {
    for (bool handleErrors : {false, true}) {
        // One application serves both intervals, so its reports add up: one from -1 and one from 0
        // make 2 with handling on, and none are made with it off.
        auto eapp = std::make_shared<ErrorApp>();
        eapp->m_handleErrors = handleErrors;
        for (double ms : {-1.0, 0.0}) {
            int calls = 0;
            mTimer once(ms, false, mTimer::SimpleCallback([&](double) {
                            calls++;
                            // Throwing must not skip the step that disarms a one-shot, or the
                            // callback would run again on the second and third frames.
                            throw std::runtime_error("once");
                        }),
                        eapp.get());
            runtime->stepFrames(3);
            EXPECT_EQ(calls, 1) << "ms " << ms << " handleErrors " << handleErrors;
            EXPECT_FALSE(once.isCyclic());
        }
        EXPECT_EQ(eapp->reported.size(), handleErrors ? 2u : 0u);
    }
}

TEST_F(mTimerTest, AFrameTimerOutlivingItsApplicationCancelsHarmlessly) {
    auto shortLived = std::make_shared<RecordingApp>();
    int calls = 0;
    auto t = std::make_unique<mTimer>(-1, true, mTimer::SimpleCallback([&](double) { calls++; }),
                                      shortLived.get());
    runtime->stepFrames(1);
    ASSERT_EQ(calls, 1);
    shortLived.reset();
    runtime->stepFrames(2);
    EXPECT_EQ(calls, 1) << "the frame events went with the application";
    // The application is already destroyed here, so cancel has to work without using the pointer
    // given to the constructor.
    t->cancel();
    EXPECT_FALSE(t->isCyclic());
    t.reset();
}

TEST_F(mTimerTest, ClockIsMillisecondsSinceTheRuntimeStarted) {
    EXPECT_DOUBLE_EQ(mTimer::getCurTime(), 0);
    runtime->advance(1234);
    EXPECT_DOUBLE_EQ(mTimer::getCurTime(), 1234);
}

}  // namespace
