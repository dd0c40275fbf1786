// The window host for real, on an Xvfb display the test starts itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Recorder.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/WindowHost.h"
#include "platform/media/SoundSystem.h"
#include "platform/services/NativeApplication.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

using namespace rt;

namespace {

// An Xvfb server on a display number it picks itself (-displayfd), killed
// when the test binary ends.
class XvfbServer {
public:
    XvfbServer() { start(); }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    void start() {
        int fds[2];
        if (pipe(fds) != 0) { why_ = "no pipe"; return; }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            why_ = "Xvfb is not installed (scripts/setup installs it)";
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
        if (number.empty()) {
            why_ = "Xvfb did not start";
            return;
        }
        display_ = ":" + number;
    }
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

// SDL's video loads the X and D-Bus client libraries, which keep
// allocations of their own for good (some past their unloading, where the
// sanitizer build's leak checker cannot even name them). This binary only
// talks to X, so it does not report leaks; the headless host's tests check
// the code the two hosts share.
void ignoreThirdPartyLeaks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

XvfbServer& server() {
    static XvfbServer s;
    static const bool once = (ignoreThirdPartyLeaks(), true);
    (void)once;
    return s;
}

class WindowHostXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!server().running()) GTEST_SKIP() << "no X display for the window host: " << server().why();
        setenv("DISPLAY", server().display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // Plain X drawing: no GL driver (which has nothing to add here and
        // leaves allocations the sanitizer build reports).
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // SDL's silent audio driver: a device that opens on any machine.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        rt.stage().setColor(0x3366CC);
        button->graphics().beginFill(0xE8453C);
        button->graphics().drawRect(0, 0, 100, 100);
        button->setPosition(100, 100);
        button->setButtonMode(true);
        rt.stage().addChild(button);
        rec.listen(rt.stage(), {ev::MOUSE_DOWN, ev::MOUSE_UP, ev::CLICK, ev::KEY_DOWN, ev::KEY_UP,
                                ev::TEXT_INPUT, ev::MOUSE_LEAVE, ev::MOUSE_WHEEL});
        windowRec.listen(rt.stage().window(), {ev::ACTIVATE, ev::DEACTIVATE, ev::CLOSE});
        host = std::make_unique<WindowHost>(rt);
    }

    void push(SDL_Event e) {
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = host->windowId();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = host->windowId();
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    // The X server answers in its own time: frames run (pumping events)
    // until the condition holds, for at most two seconds.
    bool frameUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            rt.stepFrames(1);
            SDL_Delay(5);
        }
        return true;
    }

    Runtime rt{std::make_unique<ManualClock>()};
    SpritePtr button = std::make_shared<Sprite>();
    Recorder rec, windowRec;
    std::unique_ptr<WindowHost> host;
};

}  // namespace

TEST_F(WindowHostXvfb, WindowOpensAndFramesReachIt) {
    ASSERT_NE(host->sdlWindow(), nullptr);
    EXPECT_EQ(host->view().outputWidth(), 760);
    EXPECT_EQ(host->view().outputHeight(), 540);
    rt.stepFrames(3);
    EXPECT_GE(host->framesPresented(), 1u);
    // The first frame uploads the whole output; what is on screen is the stage.
    uint32_t px = 0;
    ASSERT_TRUE(host->readBackPixel(600, 400, px)) << SDL_GetError();
    EXPECT_EQ(px & 0xFFFFFF, 0x3366CCu);
}

namespace {
// Paints the whole output first, then only the patches a test asks for.
struct PatchRenderer : FrameRenderer {
    bool first = true;
    std::vector<std::pair<IRect, uint32_t>> patches;
    std::vector<IRect> render(Stage& s, PixelBuffer& t, const Matrix&) override {
        if (first) {
            first = false;
            t.fillRect(t.rect(), 0xFF000000u | s.color());
            return {t.rect()};
        }
        std::vector<IRect> changed;
        for (auto& [r, c] : patches) {
            t.fillRect(r, c);
            changed.push_back(r);
        }
        patches.clear();
        return changed;
    }
    void reset() override { first = true; }
};
}  // namespace

TEST_F(WindowHostXvfb, OnlyChangedRectanglesAreUploaded) {
    host.reset();
    auto owned = std::make_unique<PatchRenderer>();
    PatchRenderer* patches = owned.get();
    host = std::make_unique<WindowHost>(rt, WindowHostOptions{}, std::move(owned));
    rt.stepFrames(1);
    ASSERT_EQ(host->lastUpload(), (std::vector<IRect>{{0, 0, 760, 540}}));
    const uint64_t presented = host->framesPresented();

    patches->patches = {{{100, 100, 50, 40}, 0xFFE8453C}};
    rt.stepFrames(1);
    EXPECT_EQ(host->lastUpload(), (std::vector<IRect>{{100, 100, 50, 40}}));
    EXPECT_EQ(host->framesPresented(), presented + 1);
    uint32_t inside = 0, outside = 0;
    ASSERT_TRUE(host->readBackPixel(120, 120, inside));
    ASSERT_TRUE(host->readBackPixel(300, 300, outside));
    EXPECT_EQ(inside & 0xFFFFFF, 0xE8453Cu);
    EXPECT_EQ(outside & 0xFFFFFF, 0x3366CCu);

    // Nothing changed: nothing is uploaded and the window is not presented again.
    rt.stepFrames(1);
    EXPECT_TRUE(host->lastUpload().empty());
    EXPECT_EQ(host->framesPresented(), presented + 2);  // the read-back asked for one present
    rt.stepFrames(1);
    EXPECT_EQ(host->framesPresented(), presented + 2);
}

TEST_F(WindowHostXvfb, SyntheticClickArrivesAsStageEvents) {
    rt.stepFrames(1);
    pushButton(SDL_MOUSEBUTTONDOWN, 150, 160);
    pushButton(SDL_MOUSEBUTTONUP, 150, 160);
    rt.stepFrames(1);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"mouseDown 150,160", "mouseUp 150,160", "click 150,160"}));

    // A bigger window: the stage scales with it and clicks map back.
    SDL_SetWindowSize(host->sdlWindow(), 1520, 1080);
    ASSERT_TRUE(frameUntil([&] { return host->view().outputWidth() == 1520; }));
    rec.lines.clear();
    pushButton(SDL_MOUSEBUTTONDOWN, 300, 320);
    pushButton(SDL_MOUSEBUTTONUP, 300, 320);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = host->windowId();
    motion.motion.x = 1000;
    motion.motion.y = 1000;
    push(motion);
    rt.stepFrames(1);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"mouseDown 150,160", "mouseUp 150,160", "click 150,160"}));
    EXPECT_DOUBLE_EQ(rt.stage().mouseX(), 500);
    EXPECT_EQ(rt.stage().stageWidth(), 760);  // show-all keeps the authored size
}

TEST_F(WindowHostXvfb, HandCursorOverAButtonModeSprite) {
    rt.stepFrames(1);
    // Real pointer motion through the X server.
    SDL_WarpMouseInWindow(host->sdlWindow(), 150, 150);
    EXPECT_TRUE(frameUntil([&] { return host->handCursorShown(); }));
    EXPECT_DOUBLE_EQ(rt.stage().mouseX(), 150);
    SDL_WarpMouseInWindow(host->sdlWindow(), 500, 150);
    EXPECT_TRUE(frameUntil([&] { return !host->handCursorShown(); }));
    EXPECT_DOUBLE_EQ(rt.stage().mouseX(), 500);
}

// The SDL cursor follows the stage's system-pointer state at the next pump.
TEST_F(WindowHostXvfb, SystemPointerHidesAndShows) {
    rt.stepFrames(1);
    EXPECT_TRUE(host->systemCursorShown());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    rt.stage().setSystemCursorVisible(false);
    EXPECT_TRUE(frameUntil([&] { return !host->systemCursorShown(); }));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    rt.stage().setSystemCursorVisible(true);
    EXPECT_TRUE(frameUntil([&] { return host->systemCursorShown(); }));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowHostXvfb, KeysRepeatsTextAndTheWheel) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = host->windowId();
    k.key.state = SDL_PRESSED;
    k.key.keysym.sym = SDLK_a;
    k.key.keysym.scancode = SDL_SCANCODE_A;
    k.key.keysym.mod = KMOD_LSHIFT;
    push(k);
    k.key.repeat = 1;
    push(k);
    k.type = SDL_KEYUP;
    k.key.state = SDL_RELEASED;
    k.key.repeat = 0;
    push(k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = host->windowId();
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "A\xC3\xA9");
    push(t);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.windowID = host->windowId();
    w.wheel.y = -1;
    push(w);
    rt.stepFrames(1);
    std::vector<std::string> want = {"keyDown 65/65 shift", "keyDown 65/65 shift repeat", "keyUp 65/65 shift",
                                     "textInput 'A\xC3\xA9'", "mouseWheel 0,0 d-3"};
    EXPECT_EQ(rec.lines, want);
}

TEST_F(WindowHostXvfb, FocusIsActivateAndDeactivate) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Recorder broadcast;
    broadcast.listen(*button, {ev::ACTIVATE, ev::DEACTIVATE});
    rt.stepFrames(1);
    // The X server may report real focus changes too; the pushed ones are
    // there, in order.
    auto has = [](const std::vector<std::string>& v, const std::vector<std::string>& seq) {
        size_t i = 0;
        for (auto& s : v)
            if (i < seq.size() && s == seq[i]) ++i;
        return i == seq.size();
    };
    EXPECT_TRUE(has(windowRec.lines, {"deactivate", "activate"})) << testing::PrintToString(windowRec.lines);
    EXPECT_TRUE(has(broadcast.lines, {"deactivate", "activate"})) << testing::PrintToString(broadcast.lines);
    EXPECT_TRUE(has(rec.lines, {"mouseLeave"}));
}

TEST_F(WindowHostXvfb, FullScreenOnRequestAndEscapeLeavesIt) {
    rt.stepFrames(1);
    rt.stage().setDisplayState(DisplayState::FullScreenInteractive);
    EXPECT_EQ(rt.stage().displayState(), DisplayState::FullScreenInteractive);
    EXPECT_TRUE(SDL_GetWindowFlags(host->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    ASSERT_TRUE(frameUntil([&] { return host->view().outputWidth() == 1280; }));
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = host->windowId();
    k.key.keysym.sym = SDLK_ESCAPE;
    push(k);
    rt.stepFrames(1);
    EXPECT_EQ(rt.stage().displayState(), DisplayState::Normal);
    EXPECT_FALSE(SDL_GetWindowFlags(host->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(WindowHostXvfb, CapabilitiesTellOfTheRealScreen) {
    // The test's X server has a 1280 x 1024 screen; the stage's full-screen
    // size and the desktop capability report say so.
    EXPECT_EQ(rt.stage().fullScreenWidth(), 1280);
    EXPECT_EQ(rt.stage().fullScreenHeight(), 1024);
    EXPECT_EQ(Capabilities::current().screenResolutionX, 1280);
    EXPECT_EQ(Capabilities::current().screenResolutionY, 1024);
}

TEST_F(WindowHostXvfb, OrderToFrontIsWiredToTheWindowWhileTheHostLives) {
    // Whether the X server then restacks is its business (there is no window
    // manager here); the host's part is that both ways in reach SDL.
    ASSERT_TRUE(rt.stage().window().onOrderToFront);
    rt.stage().window().orderToFront();
    NativeApplication::instance().activate();
    rt.stepFrames(1);
    EXPECT_FALSE(rt.quitRequested());
    host.reset();
    EXPECT_FALSE(rt.stage().window().onOrderToFront);
    EXPECT_FALSE(rt.stage().onDisplayStateRequest);
}

TEST_F(WindowHostXvfb, SoundGoesToTheAudioDeviceWhileTheHostLives) {
    ASSERT_TRUE(host->audioDeviceOpen());
    ASSERT_NE(SoundSystem::current(), nullptr);
    EXPECT_STREQ(SoundSystem::current()->sink()->name(), "sdl");
    host.reset();
    EXPECT_NE(SoundSystem::current()->nullSink(), nullptr);

    // No device to be had: one log line, and the game runs on in silence.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    Log::setEchoToStderr(false);
    auto old = Log::setSink([&](std::string_view l) { lines.emplace_back(l); });
    host = std::make_unique<WindowHost>(rt);
    Log::setSink(old);
    Log::setEchoToStderr(true);
    EXPECT_FALSE(host->audioDeviceOpen());
    EXPECT_NE(SoundSystem::current()->nullSink(), nullptr);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("cannot open the audio device"), std::string::npos) << lines[0];
    rt.stepFrames(2);
    EXPECT_GE(host->framesPresented(), 1u);
}

TEST_F(WindowHostXvfb, ClosingTheWindowIsTheExitEvent) {
    int appExits = 0;
    auto id = NativeApplication::instance().addEventListener(ev::EXITING, [&](Event&) { ++appExits; });
    rt.stepFrames(1);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    rt.stepFrames(1);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(windowRec.lines.back(), "close");
    EXPECT_EQ(appExits, 1);
    EXPECT_TRUE(rt.stage().openedWindows().empty());
    NativeApplication::instance().removeEventListener(id);
}

TEST(WindowHostXvfbLoop, QuitEventEndsTheRealLoop) {
    if (!server().running()) GTEST_SKIP() << "no X display for the window host: " << server().why();
    setenv("DISPLAY", server().display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    Runtime rt;  // the system clock, as the game runs
    Recorder exits;
    auto host = std::make_unique<WindowHost>(rt);
    exits.listen(rt.stage().window(), {ev::CLOSE});
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    host->run();  // returns once the quit event is handled
    EXPECT_EQ(exits.lines, (std::vector<std::string>{"close"}));
}
