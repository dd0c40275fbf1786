// The game inside a page wrapper, over a fake wrapper page: the settings
// document through the wrapper's preferences (its brackets, a save failing
// half-way, a read that fails), the faked full-screen key from the first
// start to full screen and back, and quitting.
#include <string>

#include "ShellFixture.h"
#include "platform/core/InputEvents.h"
#include "platform/services/NativeApplication.h"
#include "portals/wrapperHandler.h"
#include "support/FakeWrapperPage.h"

namespace shelltest {
namespace {

using rt::Value;

// Runs the game against a fake page that stores preferences, records the calls made to it and can
// echo a faked key. The parameters and the page are set up before any launch, because the game
// looks for its wrapper as it starts. Ending a run drops the app but keeps the fake and its
// preferences, so a second start in the same test reads what the first one stored. Echoed keys
// arrive on the runtime's clock, so a test advances it before expecting their effect.
class WrapperShellTest : public ShellTest {
protected:
    WrapperShellTest() {
        setParameters({{"wrapper", "true"}, {"this", "hogpileGame"}});
        fake = std::make_unique<testsupport::FakeWrapperPage>(useWebPage(), *runtime);
    }
    // Runs before the members are destroyed, so the game is disposed while the fake page still
    // exists.
    ~WrapperShellTest() override { endRun(); }
    std::shared_ptr<Hogpile> startWrapped() {
        auto a = launchAndStart();
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The test goes on after a failure here.
        EXPECT_TRUE(a->wrapperH) << "the game made its page wrapper";
        return a;
    }
    // May be called again with no app left, as happens when a test ends its last run and the
    // destructor follows.
    void endRun() {
        if (app) app->dispose();
        app.reset();
    }
    // A repeat sends only the key down, as a held key does; an ordinary press also sends the key
    // up. The modifiers are cleared either way, so they do not leak into later input.
    void pressCtrl(unsigned keyCode, unsigned charCode, bool repeat = false) {
        stage().setModifiers(true, false, false);
        stage().inputKeyDown(keyCode, charCode, rt::KeyLocation::Standard, repeat);
        if (!repeat) stage().inputKeyUp(keyCode, charCode);
        stage().setModifiers(false, false, false);
    }
    rt::DisplayState state() { return stage().displayState(); }
    // The second argument of each glintFullscreen call, in order: {1, 0} means full screen was
    // entered and then left.
    std::vector<Value> glints() {
        std::vector<Value> out;
        for (auto& args : fake->callsOf("glintFullscreen")) out.push_back(args.at(1));
        return out;
    }

    std::unique_ptr<testsupport::FakeWrapperPage> fake;
};

TEST_F(WrapperShellTest, ALeaderboardNameWithBracketsSurvivesTheWrapperAndASecondRun) {
    auto a = startWrapped();
    // Stored text writes double brackets for angle brackets, so these names collide with it.
    // Without escaping, "((x))" would read back as "<x>" and "Glad :))" as "Glad :>".
    const std::string names[] = {"Sad :(", "Glad :))", "(<b>)", "((x))"};
    long long score = 900;
    for (const std::string& name : names) {
        a->m_userName = name;
        // The scores fall from 800 to 500, so the board's order is the order of the names.
        ASSERT_TRUE(a->checkHighScore(score -= 100, true, 120));
        EXPECT_TRUE(a->settingsSaved());
    }
    a->lastVolume = 0.35;
    a->saveVolume();
    // The count entry exists only if the document went to the wrapper's preferences.
    ASSERT_TRUE(fake->pref("prefsLength", "prefs"));
    EXPECT_TRUE(a->settingsSaved());
    endRun();

    auto b = startWrapped();
    const Value board = b->getHighScores();
    ASSERT_EQ(board.size(), 4u) << "every setting read back, none lost to the escaping";
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(board.at(i).get("name")->toText(), names[i]);
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.35);
    EXPECT_FALSE(log.contains("no settings document"));
}

TEST_F(WrapperShellTest, OlderStoredTextStillReads) {
    // A single legacy entry, and chunks written in the bracket form alone.
    fake->setPref("prefs", "prefs", "<settings><volume>0.25</volume></settings>");
    auto a = startWrapped();
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.25);
    endRun();
    // Removes the single entry and whatever the first run left, so the second run can only read
    // the chunked form.
    fake->prefs.clear();
    fake->setPref("prefsLength", "prefs", "1");
    fake->setPref("prefs", "prefs0", "((settings))((volume))0.4((/volume))((/settings))");
    auto b = startWrapped();
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.4);
}

TEST_F(WrapperShellTest, ASaveFailingHalfWayIsReportedAndTheNextWritesItWhole) {
    auto a = startWrapped();
    a->m_userName = std::string(700, 'L');  // a document of several chunks
    a->checkHighScore(100, true, 50);
    ASSERT_TRUE(a->settingsSaved());
    // Calls are counted over the whole run: after 9 calls this sets 11, so the 10th goes through
    // and the 11th fails.
    fake->failSetPreferenceFrom = fake->setPreferenceCalls + 2;  // the count goes, the first chunk fails
    a->lastVolume = 0.6;
    a->saveVolume();
    EXPECT_FALSE(a->settingsSaved()) << "a failed save is never reported done";
    EXPECT_TRUE(log.contains("failed while storing the settings"));

    // Zero switches the fault off.
    fake->failSetPreferenceFrom = 0;
    // Only the language changes here, yet the save writes the whole document. The volume whose
    // save failed is therefore stored too, and the next run reads 0.6.
    a->lang = "de";
    a->saveLanguage();
    EXPECT_TRUE(a->settingsSaved());
    endRun();
    auto b = startWrapped();
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.6);
    EXPECT_EQ(b->savedSetting("language"), "de");
    EXPECT_EQ(b->getHighScores().size(), 1u);
}

TEST_F(WrapperShellTest, AReadThatFailsIsNoEmptyStoreAndNothingIsWrittenOverIt) {
    fake->setPref("prefsLength", "prefs", "1");
    fake->setPref("prefs", "prefs0", "((settings))((volume))0.3((/volume))((/settings))");
    const auto kept = fake->prefs;
    for (const char* fault : {"throws", "no text", "an absurd count"}) {
        SCOPED_TRACE(fault);
        // Each fault starts from the same stored document, whatever the run before did.
        fake->prefs = kept;
        testsupport::FakeWrapperPage& page = *fake;
        // Replaces the page's reader for this round. Arguments 1 and 2 form the key, such as
        // "prefs/prefs0", and argument 3 is the fallback returned for a missing entry.
        page.page().setFunction("getPreference", [&page, fault](const rt::ValueList& a) -> Value {
            const std::string key = a.at(1).toText() + "/" + a.at(2).toText();
            if (key == "prefsLength/prefs" && std::string(fault) == "throws") throw rt::PageScriptError("gone");
            if (key == "prefsLength/prefs" && std::string(fault) == "an absurd count") return "90000000";
            // Here the count reads well and only the chunk itself comes back as something other
            // than text.
            if (key == "prefs/prefs0" && std::string(fault) == "no text") return Value::array();
            auto it = page.prefs.find(key);
            return it != page.prefs.end() ? it->second : a.at(3);
        });
        auto a = startWrapped();
        // The stored 0.3 must not show up, since the read failed.
        EXPECT_DOUBLE_EQ(a->lastVolume, 0.7) << "the run starts from the defaults";
        a->lastVolume = 0.9;
        a->saveVolume();
        // After a failed read the run refuses to save, because its defaults would replace settings
        // it never saw.
        EXPECT_FALSE(a->settingsSaved());
        EXPECT_EQ(fake->prefs.at("prefs/prefs0"), kept.at("prefs/prefs0")) << "the wrapper's copy stays";
        EXPECT_EQ(fake->prefs.at("prefsLength/prefs"), Value("1"));
        EXPECT_TRUE(log.contains("could not be read"));
        endRun();
    }
}

TEST_F(WrapperShellTest, TheKeyEchoFromTheFirstStartToFullScreenAndBackWithCtrlF) {
    auto a = startWrapped();
    // 102 is the character code of "f", the key the game asks the page to fake.
    EXPECT_EQ(fake->fakedKeys, std::vector<int>{102});
    EXPECT_EQ(fake->echoed, 1);
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive) << "the game entered full screen on the echo";
    EXPECT_EQ(glints(), std::vector<Value>{1});
    EXPECT_EQ(fake->pref("windowState", "fullScreen"), Value("1"));
    EXPECT_EQ(fake->pref("windowState", "hqFullScreen"), Value("0"));
    EXPECT_EQ(a->savedSetting("fullscreen"), "1");

    // A held Ctrl+F acts once: its repeats do not switch back and forth.
    pressCtrl('F', 'f', /*repeat=*/true);
    pressCtrl('F', 'f', /*repeat=*/true);
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive);
    // The release ends the hold, so the next press is a new one.
    stage().inputKeyUp('F', 'f');

    // The player's own Ctrl+F leaves it.
    pressCtrl('F', 'f');
    EXPECT_EQ(state(), rt::DisplayState::Normal);
    EXPECT_EQ(glints(), (std::vector<Value>{1, 0}));
    EXPECT_EQ(fake->pref("windowState", "fullScreen"), Value("0"));
    EXPECT_EQ(a->savedSetting("fullscreen"), "0");

    // The page asks for full screen: the key is faked, the echo switches.
    EXPECT_EQ(fake->page().invokeCallback("toggleFullscreen", {"0"}), Value("1"));
    EXPECT_EQ(state(), rt::DisplayState::Normal) << "nothing before the echo";
    // The echo is delivered by the runtime's clock, so the switch happens only once time moves.
    runtime->advance(1);
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive);
    // Ctrl+Y leaves it, and the page keeps the window state at its exit.
    pressCtrl('Y', 'y');
    EXPECT_EQ(state(), rt::DisplayState::Normal);
    fake->page().invokeCallback("applicationExit", {"exit"});
    endRun();

    // The next start restores the window: no key is faked.
    fake->fakedKeys.clear();
    // Cleared so that the first setContainerState call found below belongs to the second start.
    page->clearCalls();
    auto b = startWrapped();
    EXPECT_TRUE(fake->fakedKeys.empty());
    // The state the page kept at its exit is handed back to it.
    EXPECT_EQ(fake->callsOf("setContainerState").at(0).at(1), Value(fake->containerState));
    EXPECT_EQ(state(), rt::DisplayState::Normal);
}

TEST_F(WrapperShellTest, APageThatNeverEchoesLeavesTheGameWindowedAndPlayable) {
    // The key is still requested, but it never comes back to the game.
    fake->echoes = false;
    auto a = startWrapped();
    runtime->advance(100);
    EXPECT_EQ(fake->fakedKeys, std::vector<int>{102});
    EXPECT_EQ(state(), rt::DisplayState::Normal);
    EXPECT_TRUE(a->welc) << "the player screen is up";
    pressCtrl('F', 'f');
    EXPECT_EQ(state(), rt::DisplayState::FullScreenInteractive) << "the player's own key still works";
}

TEST_F(WrapperShellTest, AnInvalidWrapperIsDroppedAndItsCallbacksDoNothing) {
    fake->setPref("windowState", "hqFullScreen", "maybe");
    // Not startWrapped, which expects a wrapper: the value "maybe" makes the game give it up.
    auto a = launchAndStart();
    EXPECT_FALSE(a->wrapperH);
    EXPECT_TRUE(fake->callsOf("showContainer").empty()) << "the container stays unshown";
    page->clearCalls();
    fake->page().invokeCallback("externalKeyEvent", {"keyDown", "102", "70", "0", "1", "0", "0"});
    // The callback still answers, but with "0"; a live wrapper answers "1" to the same request.
    EXPECT_EQ(fake->page().invokeCallback("toggleFullscreen", {"0"}), Value("0"));
    // Gives an injected key the time to arrive, so the checks below would notice it.
    runtime->advance(5);
    EXPECT_EQ(state(), rt::DisplayState::Normal) << "no key injected";
    EXPECT_TRUE(fake->fakedKeys.empty());
    // The settings live in the local store, as without a wrapper.
    a->saveVolume();
    EXPECT_TRUE(a->settingsSaved());
    EXPECT_FALSE(fake->pref("prefsLength", "prefs"));
}

TEST_F(WrapperShellTest, QuitAsksThePageToCloseAndClosesItselfWhenThePageFails) {
    auto a = startWrapped();
    int exits = 0;
    // The hook counts exits instead of letting one end the test process.
    rt::NativeApplication::instance().setExitHook([&](int) { ++exits; });
    a->onQuit(nullptr);
    EXPECT_EQ(fake->callsOf("closeApplication").size(), 1u);
    // The page took the request, so the game leaves the closing to it.
    EXPECT_EQ(exits, 0);
    fake->makeThrow("closeApplication");
    a->onQuit(nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(log.contains("did not close the application"));
}

}  // namespace
}  // namespace shelltest
