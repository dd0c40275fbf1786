/*
 * Drives a button that wraps a drawn face, fires once at the press and then repeats from a timer
 * while the press is held and the pointer is over the face. Input goes through the simulated stage
 * or straight to the face as events, and time moves only through runtime.advance. The callbacks
 * record firing times and releases, which the tests compare with the application's capture and its
 * log.
 */
#include "mKit/mRepeatingButton.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "mKit/mTimer.h"

namespace {

class mRepeatingButtonTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Raised before create, so that the warning logged while the button is made and the later
        // listener traces are both written at this level.
        app->m_traceLevel = mApp::kTraceVerbose;
        face = std::make_shared<rt::Sprite>();
        face->graphics().beginFill(0x336699);
        face->graphics().drawRect(0, 0, 40, 20);
        button = mRepeatingButton::create(1, app.get(), face, 150, [this] { fires.push_back(mTimer::getCurTime()); },
                                          [this] { ++ups; });
        // The 40 x 20 face now covers (100, 100) to (140, 120): the tests use (110, 110) as a
        // point on it and (300, 300) as one off it.
        button->setPositionXY(100, 100);
        app->display->addChild(button);
    }
    int countLog(const std::string& part) const {
        int n = 0;
        for (auto& l : log) n += l.find(part) != std::string::npos;
        return n;
    }
    std::shared_ptr<rt::Sprite> face;
    std::shared_ptr<mRepeatingButton> button;
    std::vector<double> fires;
    int ups = 0;
};

TEST_F(mRepeatingButtonTest, SaysItIsDeprecated) {
    EXPECT_EQ(countLog("WARNING mRepeatingButton is deprecated, use mButton with autoRepeat enabled."), 1);
}

TEST_F(mRepeatingButtonTest, FiresAtThePressThenRepeatsAtTheRateWhileHeld) {
    // With ticks every 150 from create and the press at 70, the tick at 150 comes too soon, 300
    // fires, 450 is exactly one period later and is skipped, and 600 and 900 fire. That makes four
    // firings with gaps of 230, 300 and 300.
    runtime.advance(70);  // the timer runs free, not aligned with the press
    stage().inputMouseMove(110, 110);
    const double pressAt = mTimer::getCurTime();
    stage().inputMouseDown(110, 110);
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0], pressAt);
    EXPECT_EQ(app->downs, 0) << "the press stops at the wrapped object";
    runtime.advance(1000);
    // A tick exactly one period after a firing is skipped, so the repeats
    // come between one and two periods apart.
    ASSERT_GE(fires.size(), 4u);
    EXPECT_GE(fires[1] - pressAt, 150);
    EXPECT_LE(fires[1] - pressAt, 300);
    for (size_t i = 2; i < fires.size(); ++i) {
        EXPECT_GT(fires[i] - fires[i - 1], 150);
        EXPECT_LE(fires[i] - fires[i - 1], 300);
    }
    stage().inputMouseUp(300, 300);  // a release anywhere ends the press
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(ups, 0) << "a release elsewhere does not run the up callback";
    const size_t n = fires.size();
    runtime.advance(1000);
    EXPECT_EQ(fires.size(), n);
}

TEST_F(mRepeatingButtonTest, PointerOffThePressPausesTheRepeatsAndBackResumesThem) {
    // The move has to come before the press: it delivers the over event without which the repeats
    // do not start.
    stage().inputMouseMove(110, 110);
    stage().inputMouseDown(110, 110);
    runtime.advance(400);
    const size_t held = fires.size();
    ASSERT_GT(held, 1u);
    stage().inputMouseMove(300, 300);
    EXPECT_FALSE(button->isMouseIn());
    runtime.advance(600);
    EXPECT_EQ(fires.size(), held);
    stage().inputMouseMove(110, 110);
    runtime.advance(600);
    EXPECT_GT(fires.size(), held);
    stage().inputMouseUp(110, 110);
    EXPECT_EQ(ups, 1);
}

TEST_F(mRepeatingButtonTest, WithoutAnOverEventThePressFiresOnceAndWaits) {
    // The press comes without the pointer having come over the object.
    rt::MouseEvent down(rt::ev::MOUSE_DOWN);
    // Dispatching straight to the face skips the stage's pointer tracking, so the press fires and
    // takes the capture, but the button does not yet count the pointer as over it.
    face->dispatchEvent(down);
    EXPECT_EQ(app->getCapture(), button.get());
    runtime.advance(600);
    EXPECT_EQ(fires.size(), 1u);
    rt::MouseEvent over(rt::ev::MOUSE_OVER);
    face->dispatchEvent(over);
    runtime.advance(400);
    EXPECT_GT(fires.size(), 1u);
}

TEST_F(mRepeatingButtonTest, AReleaseOverTheObjectEndsAnyCaptureAndRunsTheUpCallback) {
    auto other = boxSprite(5, 300, 300, 10, 10);
    app->captureMouse(other.get());
    rt::MouseEvent up(rt::ev::MOUSE_UP);
    // No press came first and another sprite holds the capture, yet the up event alone clears that
    // capture and runs the callback.
    face->dispatchEvent(up);
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(other->lost, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(up.propagationStopped());
}

TEST_F(mRepeatingButtonTest, ClicksStopAtTheObjectAndEachListenerTraces) {
    int outerClicks = 0;
    app->display->addEventListener(rt::ev::CLICK, [&](rt::Event&) { ++outerClicks; });
    click(110, 110);
    EXPECT_EQ(outerClicks, 0);
    for (const char* t : {"mRepeatingButton.myOver", "mRepeatingButton.myDown", "mRepeatingButton.myUp",
                          "mRepeatingButton.myClick"})
        EXPECT_EQ(countLog(t), 1) << t;
}

TEST_F(mRepeatingButtonTest, DisposeStopsTheTimerAndLeavesTheObjectToItsOwner) {
    stage().inputMouseMove(110, 110);
    stage().inputMouseDown(110, 110);
    button->dispose();
    // Over six periods pass with the press never released, so only a stopped timer keeps the count
    // at one.
    runtime.advance(1000);
    EXPECT_EQ(fires.size(), 1u);
    EXPECT_EQ(face->parent(), button.get()) << "the wrapped object is not taken apart";
    rt::MouseEvent down(rt::ev::MOUSE_DOWN);
    face->dispatchEvent(down);
    EXPECT_EQ(fires.size(), 1u) << "the listeners are gone";
}

}  // namespace
