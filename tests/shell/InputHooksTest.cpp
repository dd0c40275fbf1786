// The application's input hooks: where keys go, the full-screen keys and
// Escape, the back key of devices, presses no control took, and the splash
// skip.
#include <cctype>
#include <map>

#include "RecordingHogpile.h"
#include "ShellFixture.h"
#include "platform/core/InputEvents.h"
#include "platform/core/MovieClip.h"
#include "platform/services/NativeApplication.h"
#include "shell/sound/hpAudio.h"

namespace shelltest {
namespace {

using Calls = std::vector<std::string>;

// The tests launch a RecordingHogpile, feed it input through the stage or by calling its hooks,
// and compare its calls list and the stage's display state with what they expect. Since calls are
// compared as a whole list, it is cleared before the input under test, and an unexpected extra
// call fails as surely as a missing one.
class InputHooksTest : public ShellTest {
protected:
    // Pumps the runtime until the start-up chain has handed over, then drops the calls recorded on
    // the way, so that tests see only what their own input causes.
    std::shared_ptr<RecordingHogpile> start() {
        auto a = launch<RecordingHogpile>();
        EXPECT_TRUE(pumpUntil([&] { return a->handedOver(); })) << "the start-up chain did not hand over";
        a->calls.clear();
        return a;
    }
    // A key typed as the host types it (down, then up).
    void type(unsigned keyCode, unsigned charCode, bool ctrl = false, bool repeat = false) {
        stage().setModifiers(ctrl, false, false);
        stage().inputKeyDown(keyCode, charCode, rt::KeyLocation::Standard, repeat);
        // A repeat is just one more key-down, since a held key sends no release between repeats.
        if (!repeat) stage().inputKeyUp(keyCode, charCode);
        // The modifiers are reset so that a Ctrl key doesn't leak into the next key typed.
        stage().setModifiers(false, false, false);
    }
    rt::DisplayState state() { return stage().displayState(); }
    // Started with a round engine, in full screen without scaling.
    std::shared_ptr<RecordingHogpile> startInFullScreen(rt::DisplayState expected) {
        auto a = start();
        // With no round engine a key is recorded nowhere, so an empty calls list would prove
        // nothing about Escape.
        a->fp = standIn<fpClientBase>();
        a->setFullScreen(true, false);
        // The expected state depends on the launch: the installed application gets
        // FullScreenInteractive, the browser plug-in plain FullScreen.
        EXPECT_EQ(state(), expected);
        return a;
    }
    // A page profile: the player type of a browser plug-in.
    void useBrowserPlugIn() {
        // Applied before the launch; the test using it then asserts that isApp came out false.
        rt::Capabilities caps;
        caps.playerType = "PlugIn";
        useCapabilities(caps);
    }
};

TEST_F(InputHooksTest, EscapeKeepsTheInstalledApplicationInFullScreen) {
    auto a = startInFullScreen(rt::DisplayState::FullScreenInteractive);
    ASSERT_TRUE(a->isApp);

    type(rt::vk::ESCAPE, 27);
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive);
    type(rt::vk::ESCAPE, 27, false, /*repeat=*/true);  // held
    type(rt::vk::ESCAPE, 27, false, /*repeat=*/true);
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive);
    EXPECT_TRUE(a->calls.empty()) << "Escape reaches no round engine: " << testing::PrintToString(a->calls);

    // This also shows that the stage can leave full screen here, so the unchanged state above is
    // down to Escape.
    type('F', 'f', /*ctrl=*/true);  // the application's own key leaves
    EXPECT_EQ(state(), rt::DisplayState::Normal);
}

TEST_F(InputHooksTest, OnAPageEscapeLeavesFullScreenAndReachesTheEngine) {
    useBrowserPlugIn();
    auto a = startInFullScreen(rt::DisplayState::FullScreen);
    ASSERT_FALSE(a->isApp);
    type(rt::vk::ESCAPE, 27);
    EXPECT_EQ(state(), rt::DisplayState::Normal);
    // The one key press does both: it ends full screen and still arrives at the engine as
    // character 27.
    EXPECT_EQ(a->calls, Calls{std::string("fpOnKey ") + char(27)});
}

TEST_F(InputHooksTest, KeysGoToThePlayerListOnAPageElseToTheRoundEngine) {
    struct Case {
        const char* name;
        bool webPage, listerOpen, engine, ctrl;
        Calls calls;
    };
    // The player list gets the key only when there is a page and the dialog is open, and then Ctrl
    // combinations are swallowed instead of falling through to the engine. In the other cases the
    // engine gets the key, with or without Ctrl, and without an engine nothing is called.
    const Case cases[] = {
        {"dialog on a page", true, true, true, false, {"listerOnKey a"}},
        {"dialog on a page, Ctrl held", true, true, true, true, {}},
        {"dialog in the installed application", false, true, true, false, {"fpOnKey a"}},
        {"no dialog", false, false, true, false, {"fpOnKey a"}},
        {"no dialog, Ctrl held", false, false, true, true, {"fpOnKey a"}},
        {"no dialog, no engine", true, false, false, false, {}},
    };
    auto web = useWebPage();
    web->setFunction("isAdUp", [](const rt::ValueList&) { return rt::Value(false); });
    auto a = start();
    for (const auto& c : cases) {
        // Availability is switched on the running application, so one launch serves every case.
        web->setAvailable(c.webPage);
        a->listerOpen = c.listerOpen;
        a->fp = c.engine ? standIn<fpClientBase>() : nullptr;
        a->calls.clear();
        type('A', 'a', c.ctrl);
        EXPECT_EQ(a->calls, c.calls) << c.name;
    }
}

TEST_F(InputHooksTest, TheTwoFullScreenKeysDifferInWhatTheySaveAndTellTheWrapper) {
    using DS = rt::DisplayState;
    struct Case {
        const char* name;
        bool startFull;
        bool scaledBefore;        // the player's full-screen kind, saved as "scaledfs"
        char key;
        bool wrapper;
        DS after;
        bool scaledAfter;
        const char* fullscreen;   // the saved settings afterwards
        const char* scaledfs;
        Calls told;               // to the page wrapper
    };
    // Both keys toggle full screen, but F leaves the scaled flag equal to the new full-screen
    // state and Y leaves it the opposite: entering with Y gives fullscreen "1" and scaledfs "0",
    // leaving gives "0" and "1". The wrapper hears false from F in both directions, but from Y it
    // hears true on entering and nothing on leaving.
    const Case cases[] = {
        {"Ctrl+F in a window", false, false, 'f', false, DS::FullScreenInteractive, true, "1", "1", {}},
        {"Ctrl+F in full screen", true, false, 'F', false, DS::Normal, false, "0", "0", {}},
        {"Ctrl+Y in a window", false, true, 'y', false, DS::FullScreenInteractive, false, "1", "0", {}},
        {"Ctrl+Y in full screen", true, true, 'Y', false, DS::Normal, true, "0", "1", {}},
        {"Ctrl+F in a window, wrapped", false, false, 'f', true, DS::FullScreenInteractive, true, "1", "1",
         {"setHQFullScreen(false)"}},
        {"Ctrl+F in full screen, wrapped", true, false, 'f', true, DS::Normal, false, "0", "0",
         {"setHQFullScreen(false)"}},
        {"Ctrl+Y in a window, wrapped", false, true, 'y', true, DS::FullScreenInteractive, false, "1", "0",
         {"setHQFullScreen(true)"}},
        {"Ctrl+Y in full screen, wrapped", true, true, 'y', true, DS::Normal, true, "0", "1", {}},
    };
    auto a = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Flag, display state and both saved settings are set anew for each case, so the results
        // of the case before can't carry over.
        a->useFullScreenScaled = c.scaledBefore;
        a->saveFullScreenMode(true);  // "scaledfs" from the kind
        a->setFullScreen(c.startFull, c.scaledBefore);
        a->saveFullScreenMode(c.startFull);
        // The wrapper is attached after the set-up and the calls are cleared, which leaves only
        // what the key itself tells it.
        a->wrapperH = c.wrapper ? standIn<wrapperHandler>() : nullptr;
        a->calls.clear();
        // The key code is the capital letter while the character keeps its case: 'f' is sent as
        // key 'F' with character 'f'. The table mixes both cases, so either must work.
        type(static_cast<unsigned>(std::toupper(c.key)), static_cast<unsigned>(c.key), /*ctrl=*/true);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(a->useFullScreenScaled, c.scaledAfter);
        EXPECT_EQ(a->savedSetting("fullscreen"), c.fullscreen);
        EXPECT_EQ(a->savedSetting("scaledfs"), c.scaledfs);
        EXPECT_EQ(a->calls, c.told);
        // Detached again so that the next case's set-up runs without a wrapper.
        a->wrapperH = nullptr;
    }
}

TEST_F(InputHooksTest, TheBackKeyOfADeviceEndsTheProgramAtOnce) {
    useProfile(rt::DeviceProfile::AndroidPhone);
    auto a = start();
    int exits = 0;
    // The hook counts exit requests, so the test can see the program being ended.
    rt::NativeApplication::instance().setExitHook([&](int) { ++exits; });
    // The back key is dispatched on the native application, not typed on the stage as in the tests
    // above.
    auto press = [](unsigned keyCode) {
        rt::KeyboardEvent key(rt::ev::KEY_DOWN);
        key.keyCode = keyCode;
        rt::NativeApplication::instance().dispatchEvent(key);
    };
    press(rt::vk::ESCAPE);
    EXPECT_EQ(exits, 0) << "only the back key";
    press(rt::vk::BROWSER_BACK);
    EXPECT_EQ(exits, 1);
}

TEST_F(InputHooksTest, TheBackKeyDoesNothingOnAComputer) {
    auto a = start();
    int exits = 0;
    rt::NativeApplication::instance().setExitHook([&](int) { ++exits; });
    rt::KeyboardEvent key(rt::ev::KEY_DOWN);
    key.keyCode = rt::vk::BROWSER_BACK;
    // The handler is called directly, so the result shows its own decision on a computer and
    // doesn't depend on whether it is registered for the event.
    a->handleNativeKeys(key);
    EXPECT_EQ(exits, 0);
}

TEST_F(InputHooksTest, APressNoControlTookClosesTheMenuOrPansOrSaysNo) {
    auto a = start();
    ASSERT_TRUE(a->sound);
    // Play ids count up by one per cue started, so the gap between two
    // probes tells whether the press played a cue.
    auto playedBetween = [&](const std::function<void()>& press) {
        const int before = a->sound->play("Shuffle");
        press();
        return a->sound->play("Shuffle") - before - 1;
    };
    // An open language menu takes the press first: it is cleaned up, no cue plays, and the hook
    // still returns false.
    a->langMenu = std::make_shared<rt::MovieClip>();
    EXPECT_EQ(playedBetween([&] { EXPECT_FALSE(a->onLButtonDown(5, 6)); }), 0);
    EXPECT_EQ(a->calls, Calls{"cleanupLangMenu"});

    a->calls.clear();
    // In the bird's-eye view the press is passed on with its coordinates unchanged and stays
    // silent.
    a->birdsEyeUp = true;
    EXPECT_EQ(playedBetween([&] { a->onLButtonDown(30, 40); }), 0);
    EXPECT_EQ(a->calls, Calls{"birdsEyeLButtonDown 30,40"});

    a->calls.clear();
    a->birdsEyeUp = false;
    // With neither menu nor bird's-eye view, the only effect is a single cue; no other call is
    // recorded.
    EXPECT_EQ(playedBetween([&] { EXPECT_FALSE(a->onLButtonDown(5, 6)); }), 1) << "InvalidMove";
    EXPECT_TRUE(a->calls.empty());
}

TEST_F(InputHooksTest, AReleaseSkipsToTheNextSplashWhileOneShows) {
    auto a = start();
    rt::KeyboardEvent up(rt::ev::KEY_UP);
    for (bool showing : {false, true}) {
        a->m_showingSplash = showing;
        a->calls.clear();
        // The return value tells whether the release was used. Key and mouse button each force the
        // next splash once, hence two entries when one is showing and none otherwise.
        EXPECT_EQ(a->onKeyRelease(" ", 32, 32, up), showing);
        EXPECT_EQ(a->onLButtonUp(1, 1), showing);
        EXPECT_EQ(a->calls, showing ? Calls({"forceNextSplash", "forceNextSplash"}) : Calls());
    }
    // Only releases skip: a typed character is not taken, even right after the round with the
    // splash flag set.
    EXPECT_FALSE(a->onKeyChar("a"));
}

TEST_F(InputHooksTest, DisposeStopsTheBannerAndBarkerTimers) {
    auto a = start();
    int fired = 0;
    a->finishRoundTimer = std::make_unique<mTimer>(2500.0, false, mTimer::SimpleCallback([&](double) { ++fired; }), a.get());
    // The barker timer must exist before dispose, or finding it gone afterwards would prove
    // nothing.
    a->startBarkerTimer();
    ASSERT_TRUE(a->barkerTimer);
    a->dispose();
    EXPECT_FALSE(a->finishRoundTimer);
    EXPECT_FALSE(a->barkerTimer);
    // 10000 is four times the 2500 given to the timer, so one that was still running would have
    // fired by now.
    runtime->advance(10000);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace shelltest
