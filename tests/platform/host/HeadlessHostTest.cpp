/*
 * Drives a HeadlessHost as a user or the system would, with clicks, keys, touches, resizes,
 * activation and closing, and checks what reaches the stage, the window and the application
 * object. Input is given in output pixels and goes through the view's scaling before it becomes a
 * stage event, which Recorder turns into a line of text. A counting renderer stands in for tree
 * drawing, so renders, resets and bars can be checked alone. The application object is shared by
 * the whole process, so tests that listen on it or set its exit code undo that before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Recorder.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/services/NativeApplication.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

// Counts renders and paints the stage colour, so that what the host does
// with the output (bars, sizes) can be checked apart from the tree drawing.
struct CountingRenderer : FrameRenderer {
    // The host takes ownership of the renderer, so the counts live in the fixture and are reached
    // by pointer. The fixture must outlive the host.
    int* calls;
    int* resets;
    CountingRenderer(int* c, int* r) : calls(c), resets(r) {}
    std::vector<IRect> render(Stage& s, PixelBuffer& t, const Matrix&) override {
        ++*calls;
        // The stage colour carries no alpha, so it is set to opaque here: 0x336699 becomes
        // 0xFF336699 in the buffer.
        t.fillRect(t.rect(), 0xFF000000u | s.color());
        return {t.rect()};
    }
    void reset() override { ++*resets; }
};

struct HeadlessHostTest : testing::Test {
    // Members are destroyed in reverse order, so declaring the runtime and the counters before the
    // host keeps them alive until the host and its renderer are gone.
    Runtime rt{std::make_unique<ManualClock>()};
    int renders = 0, resets = 0;
    std::unique_ptr<HeadlessHost> host;
    Recorder rec;
    SpritePtr box = std::make_shared<Sprite>();

    void SetUp() override {
        // With a size of 0 by 0 the output takes the stage's own size, 760 by 540.
        host = std::make_unique<HeadlessHost>(rt, 0, 0, std::make_unique<CountingRenderer>(&renders, &resets));
        box->graphics().beginFill(0xFF0000);
        box->graphics().drawRect(0, 0, 100, 100);
        box->setPosition(100, 100);
        rt.stage().addChild(box);
        // The recorder listens on the stage, so events aimed at the box are recorded when they
        // bubble up.
        rec.listen(rt.stage(), {ev::MOUSE_DOWN, ev::MOUSE_UP, ev::CLICK, ev::MOUSE_WHEEL, ev::KEY_DOWN,
                                ev::KEY_UP, ev::TEXT_INPUT, ev::TOUCH_BEGIN, ev::TOUCH_END, ev::TOUCH_TAP,
                                ev::MOUSE_LEAVE, ev::RIGHT_CLICK});
    }
};

}  // namespace

TEST(HeadlessHostSetup, NeedsTheManualClock) {
    Runtime rt;
    // A Runtime made without a ManualClock is refused in the constructor, because the host
    // advances time itself.
    EXPECT_THROW(HeadlessHost host(rt), std::logic_error);
}

TEST_F(HeadlessHostTest, OutputTakesTheStageSizeAndRendersOnlyWhenAsked) {
    EXPECT_EQ(host->view().outputWidth(), 760);
    EXPECT_EQ(host->view().outputHeight(), 540);
    // Neither stepping frames nor letting time pass draws anything; only an explicit render does.
    host->frames(5);
    host->wait(1000);
    EXPECT_EQ(renders, 0);
    host->render();
    EXPECT_EQ(renders, 1);
}

TEST_F(HeadlessHostTest, ClicksLandInStageCoordinatesThroughTheView) {
    host->click(150, 150);
    // Twice the size: output pixels are half a stage pixel.
    host->resize(1520, 1080);
    // The scale is 1520 / 760 = 2, so output pixel 300 is stage position 150.
    host->click(300, 300);
    // Wider than the stage: the stage is centred between bars.
    host->resize(1000, 540);
    // The height still fits at scale 1, so each bar is (1000 - 760) / 2 = 120 wide and 270 - 120 =
    // 150.
    host->click(270, 150);
    host->mouseLeave();
    std::vector<std::string> want = {
        "mouseDown 150,150", "mouseUp 150,150", "click 150,150",
        "mouseDown 150,150", "mouseUp 150,150", "click 150,150",
        "mouseDown 150,150", "mouseUp 150,150", "click 150,150",
        "mouseLeave",
    };
    EXPECT_EQ(rec.lines, want);
}

TEST_F(HeadlessHostTest, RightClickWheelAndModifiers) {
    // Button 2 produces a rightClick alone, with no mouseDown, mouseUp or click around it.
    host->click(150, 150, 2);
    host->setModifiers(true, false, false);
    host->wheel(120, 130, -3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"rightClick 150,150", "mouseWheel 120,130 d-3 ctrl"}));
}

TEST_F(HeadlessHostTest, DragMovesAFrameAtATime) {
    std::vector<double> seen;
    box->addEventListener(ev::ENTER_FRAME, [&](Event&) {
        if (rt.stage().buttonDown()) seen.push_back(rt.stage().mouseX());
    });
    const uint64_t before = rt.frameCount();
    // Forty pixels in four steps is ten a frame. The first frame still sees the starting point
    // 110, and 150 is reached only after the last frame, where the button is released.
    host->drag(110, 110, 150, 110, 4);
    EXPECT_EQ(rt.frameCount() - before, 4u);
    EXPECT_EQ(seen, (std::vector<double>{110, 120, 130, 140}));
    EXPECT_DOUBLE_EQ(rt.stage().mouseX(), 150);
    EXPECT_FALSE(rt.stage().buttonDown());
}

TEST_F(HeadlessHostTest, KeysAndTypedText) {
    host->key(vk::RETURN);
    host->key('S', true, true);
    // The lines read key code / character code, so 'a' is 65/97 and 'B' is 66/66 with shift. The
    // last two bytes are one UTF-8 character, which arrives as a single textInput without key
    // events.
    host->type("aB1\xC3\xA9");
    std::vector<std::string> want = {
        "keyDown 13/13", "keyUp 13/13",
        "keyDown 83/83 ctrl shift", "keyUp 83/83 ctrl shift",
        "keyDown 65/97", "textInput 'a'", "keyUp 65/97",
        "keyDown 66/66 shift", "textInput 'B'", "keyUp 66/66 shift",
        "keyDown 49/49", "textInput '1'", "keyUp 49/49",
        "textInput '\xC3\xA9'",
    };
    EXPECT_EQ(rec.lines, want);
    // Modifiers held for one key are let go after it.
    rec.lines.clear();
    // The second argument marks a repeat. The character is the small letter 97 because the shift
    // used for 'B' is no longer held.
    host->keyDown('A', true);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"keyDown 65/97 repeat"}));
}

TEST_F(HeadlessHostTest, TapIsATouchSequence) {
    // Mouse events are being recorded too, so the exact list also shows that a tap produces none.
    host->tap(150, 150);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"touchBegin 150,150", "touchEnd 150,150", "touchTap 150,150"}));
}

TEST_F(HeadlessHostTest, ScreenshotHasTheStageAndTheBars) {
    rt.stage().setColor(0x336699);
    host->resize(1000, 540);
    fs::path png = fs::path(testing::TempDir()) / "headless_bars.png";
    // A picture left from an earlier run would let the existence check pass without a new one
    // being written.
    fs::remove(png);
    ASSERT_TRUE(host->screenshot(png.string()));
    ASSERT_TRUE(fs::exists(png));
    PixelBuffer& out = host->view().buffer();
    // At scale 1 the bars fill columns 0 to 119 and 880 to 999, with the stage between them.
    EXPECT_EQ(out.width(), 1000);
    EXPECT_EQ(out.getPixel32(500, 270), 0xFF336699u);
    EXPECT_EQ(out.getPixel32(60, 270), 0xFF000000u);   // left bar
    EXPECT_EQ(out.getPixel32(940, 10), 0xFF000000u);   // right bar
    EXPECT_EQ(out.getPixel32(120, 0), 0xFF336699u);    // first stage column
    EXPECT_EQ(out.getPixel32(119, 0), 0xFF000000u);

    std::string error;
    // A failed write returns false and puts the path in the message.
    EXPECT_FALSE(host->screenshot("/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST_F(HeadlessHostTest, ResizeTellsTheRendererToStartOver) {
    host->render();
    // The count is taken after a first render, so a reset made by that render is not credited to
    // the resize.
    const int before = resets;
    host->resize(800, 600);
    host->render();
    EXPECT_GT(resets, before);
    EXPECT_EQ(rt.stage().window().bounds, (Rect{0, 0, 800, 600}));
}

TEST_F(HeadlessHostTest, NoScaleStageFollowsTheOutput) {
    Recorder resize;
    // Listening starts before the scale mode changes, so the single event covers the mode, the
    // alignment and the resize together.
    resize.listen(rt.stage(), {ev::RESIZE});
    rt.stage().setScaleMode(ScaleMode::NoScale);
    rt.stage().setAlign("TL");
    host->resize(1024, 700);
    EXPECT_EQ(rt.stage().stageWidth(), 1024);
    EXPECT_EQ(rt.stage().stageHeight(), 700);
    EXPECT_EQ(resize.lines.size(), 1u);
    // Stage and output pixels now match one to one, and the point lies beyond the authored 760 by
    // 540.
    host->click(900, 650);
    EXPECT_EQ(rec.lines.back(), "click 900,650");
    // Back to show-all: the stage has its authored size again.
    rt.stage().setScaleMode(ScaleMode::ShowAll);
    host->render();
    EXPECT_EQ(rt.stage().stageWidth(), 760);
    EXPECT_EQ(rt.stage().stageHeight(), 540);
}

TEST_F(HeadlessHostTest, TurningTheOutputTurnsADevice) {
    Recorder turns;
    turns.listen(rt.stage(), {ev::ORIENTATION_CHANGE});
    // A desktop does not turn.
    host->resize(540, 760);
    EXPECT_EQ(rt.stage().orientation(), Orientation::Default);
    // The output goes back to landscape before turning is allowed, so that the next resize is a
    // real change to portrait.
    host->resize(760, 540);

    rt.stage().setSupportsOrientationChange(true);
    rt.stage().setAutoOrients(true);
    host->resize(1080, 1520);
    EXPECT_EQ(rt.stage().deviceOrientation(), Orientation::RotatedRight);
    EXPECT_EQ(rt.stage().orientation(), Orientation::RotatedRight);
    // The turned stage is 540 by 760, shown at scale 2 in 1080 by 1520.
    EXPECT_EQ(rt.stage().stageWidth(), 540);  // the stage turned with it
    host->resize(800, 1000);  // still portrait: no turn
    host->resize(1520, 1080);
    EXPECT_EQ(rt.stage().orientation(), Orientation::Default);
    EXPECT_EQ(rt.stage().stageWidth(), 760);
    // One turn to portrait and one back. The resize from portrait to portrait adds none.
    EXPECT_EQ(turns.lines.size(), 2u);
}

TEST_F(HeadlessHostTest, FullScreenRequestTakesEffect) {
    Recorder fs;
    fs.listen(rt.stage(), {ev::FULL_SCREEN});
    rt.stage().setDisplayState(DisplayState::FullScreenInteractive);
    EXPECT_EQ(rt.stage().displayState(), DisplayState::FullScreenInteractive);
    EXPECT_EQ(fs.lines.size(), 1u);
}

namespace {
// Listens on the application object for the length of a test.
struct AppRecorder : Recorder {
    std::vector<ListenerId> ids;
    explicit AppRecorder(std::function<void(Event&)> also = nullptr) {
        for (const char* t : {ev::ACTIVATE, ev::DEACTIVATE, ev::EXITING})
            ids.push_back(NativeApplication::instance().addEventListener(t, [this, also](Event& e) {
                record(e);
                // The extra callback runs after the recording, so an event it refuses is still in
                // the list.
                if (also) also(e);
            }));
    }
    // The application object outlives the test and the listeners hold this recorder's address, so
    // leaving them attached would have later events call into a destroyed object.
    ~AppRecorder() {
        for (auto id : ids) NativeApplication::instance().removeEventListener(id);
    }
};
}  // namespace

TEST_F(HeadlessHostTest, ActivateDeactivateAndExit) {
    Recorder tree, win;
    AppRecorder app;
    tree.listen(*box, {ev::ACTIVATE, ev::DEACTIVATE});
    win.listen(rt.stage().window(), {ev::ACTIVATE, ev::DEACTIVATE, ev::CLOSE});
    // The first call already produces a deactivate, so a new host counts as active.
    host->setActive(false);
    host->setActive(false);  // no change, no event
    host->setActive(true);
    EXPECT_EQ(tree.lines, (std::vector<std::string>{"deactivate", "activate"}));
    EXPECT_TRUE(host->close());
    EXPECT_EQ(win.lines, (std::vector<std::string>{"deactivate", "activate", "close"}));
    EXPECT_EQ(app.lines, (std::vector<std::string>{"deactivate", "activate", "exiting"}));
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(rt.stage().openedWindows().empty());
}

TEST_F(HeadlessHostTest, AListenerMayRefuseTheExit) {
    // Preventing the exiting event makes close return false, and both the window and the run go
    // on.
    AppRecorder app([](Event& e) { if (e.type() == ev::EXITING) e.preventDefault(); });
    EXPECT_FALSE(host->close());
    EXPECT_EQ(app.lines, (std::vector<std::string>{"exiting"}));
    EXPECT_FALSE(rt.quitRequested());
    EXPECT_EQ(rt.stage().openedWindows().size(), 1u);
}

TEST_F(HeadlessHostTest, ApplicationHooksReachTheHost) {
    int raised = 0;
    rt.stage().window().onOrderToFront = [&] { ++raised; };
    NativeApplication::instance().activate();
    EXPECT_EQ(raised, 1);
    NativeApplication::instance().exit(3);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(NativeApplication::instance().exitCode(), 3);
    // The exit code stays in the shared application object, so it is put back to 0 for the tests
    // that follow.
    NativeApplication::instance().exit(0);
}

// The system pointer's state is the stage's: the headless host keeps it for
// the tests (a window host shows or hides its cursor to match).
TEST_F(HeadlessHostTest, KeepsTheSystemPointersState) {
    EXPECT_TRUE(host->systemCursorVisible());
    // The stage's flag is a state and not a counter: after hiding twice, one call to show is
    // enough.
    rt.stage().setSystemCursorVisible(false);
    rt.stepFrames(2);
    EXPECT_FALSE(host->systemCursorVisible());
    rt.stage().setSystemCursorVisible(false);
    EXPECT_FALSE(host->systemCursorVisible()) << "hidden twice is hidden";
    rt.stage().setSystemCursorVisible(true);
    EXPECT_TRUE(host->systemCursorVisible());
}
