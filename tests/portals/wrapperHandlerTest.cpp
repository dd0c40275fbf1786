// The page-wrapper bridge over a fake wrapper page: the start-up dialogue,
// the container rules, the stored preferences, the page's callbacks, the
// full-screen key echo and the settings text in chunks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/services/HostParameters.h"
#include "platform/services/PageBridge.h"
#include "portals/WrapperPrefs.h"
#include "portals/wrapperHandler.h"
#include "support/FakeWrapperPage.h"
#include "support/LogCapture.h"

namespace {

using rt::Value;
using Args = rt::ValueList;

// An application that records the key-downs that reach it.
class KeyApp : public mApp {
public:
    // Only Ctrl is marked, as a prefix: the echoed full-screen key reads "Ctrl+f" and a plain key
    // just "A".
    std::vector<std::string> keys;
    bool onKeyPress(const std::string& ch, unsigned, unsigned, rt::KeyboardEvent& e) override {
        keys.push_back(std::string(e.ctrlKey ? "Ctrl+" : "") + ch);
        return true;
    }
};

// The scripted page is the current bridge from the constructor on, and the fake page answers on
// top of it. A test sets up stage, answers and preferences first and calls make() last, because
// the wrapper holds its whole start-up dialogue in its constructor.
class WrapperTest : public ::testing::Test {
protected:
    WrapperTest() {
        rt::HostParameters params;
        // This is the name that comes back as the argument of showREEL and setFocus.
        params.set("this", "hogpileGame");
        rt::HostParameters::setCurrent(params);
        rt::PageBridge::setCurrent(scripted);
    }
    ~WrapperTest() override {
        // The wrapper was built on a reference to the application, so it goes first. The current
        // bridge is shared beyond this test and is cleared so that the next one does not find this
        // page.
        wrapper.reset();
        if (app) app->dispose();
        app.reset();
        rt::PageBridge::setCurrent(nullptr);
    }
    void useStage(int w, int h) { runtime.stage().setStageSize(w, h); }
    // Launches the application once and reuses it. The calls of its start-up are cleared only on
    // that first use, so a test that makes several wrappers clears the calls itself.
    KeyApp& started() {
        if (!app) {
            app = mApp::launch<KeyApp>(runtime.stage());
            runtime.advance(50);
            scripted->clearCalls();
        }
        return *app;
    }
    wrapperHandler& make() {
        // The new wrapper is built before the assignment destroys the old one. Tests that make a
        // second one therefore reset first, or the old destructor would run after the new
        // wrapper's start-up.
        wrapper = std::make_unique<wrapperHandler>(started(), [this] { ++resizes; });
        return *wrapper;
    }
    // The calls since start-up, each with its first argument checked.
    std::vector<std::string> calls() {
        for (auto& c : scripted->calls()) {
            EXPECT_FALSE(c.args.empty()) << c.name;
            // The expectation above does not stop the loop, so the index needs a guard of its own.
            if (!c.args.empty()) {
                EXPECT_EQ(c.args[0], Value("")) << c.name << " passes \"\" first";
            }
        }
        return page.callNames();
    }
    // Gives the arguments of the n-th call of that name, counted from 0, without the leading empty
    // text that calls() checks. An empty list means that there were not that many calls or that
    // the call had no further arguments.
    Args argsOf(const std::string& name, std::size_t n = 0) {
        auto all = page.callsOf(name);
        if (n >= all.size()) return {};
        return Args(all[n].begin() + 1, all[n].end());
    }

    // The order of the members matters: page is built from scripted and runtime, and as members
    // are destroyed in reverse it also goes before them. The context comes first and so outlasts
    // them all.
    rt::Context context;
    testsupport::LogCapture log;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<rt::ScriptedPage> scripted = std::make_shared<rt::ScriptedPage>();
    testsupport::FakeWrapperPage page{scripted, runtime};
    std::shared_ptr<KeyApp> app;
    std::unique_ptr<wrapperHandler> wrapper;
    // Counts how often the wrapper ran the resize function that make() gave it.
    int resizes = 0;
};

TEST_F(WrapperTest, TheFirstStartsCallsInOrderWithTheCallbacksFirst) {
    started();
    bool callbacksFirst = false;
    // Takes the place of the page's own function to look at the callbacks at the moment of the
    // call. Its null answer also shows that the wrapper does not need a result from
    // setContainerSize.
    scripted->setFunction("setContainerSize", [&](const Args&) {
        callbacksFirst = scripted->hasCallback("applicationExit") && scripted->hasCallback("containerSized") &&
                         scripted->hasCallback("toggleFullscreen") && scripted->hasCallback("externalKeyEvent");
        return Value();
    });
    auto& w = make();
    EXPECT_FALSE(w.invalidWrapper);
    EXPECT_TRUE(callbacksFirst) << "the four callbacks are registered before setContainerSize";
    // The first eight calls, up to the third getPreference, do not depend on what is stored; only
    // the calls after them do.
    const std::vector<std::string> expected = {"getFullscreenSize", "setContainerSize", "setMinContainer", "showREEL",
                                               "setFocus",          "getPreference",    "getPreference",   "getPreference",
                                               "showContainer",     "fakeKeypress"};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(argsOf("showREEL"), (Args{"hogpileGame", 1}));
    EXPECT_EQ(argsOf("setFocus"), (Args{"hogpileGame"}));
    // The last argument is the value to use when nothing is stored. With these defaults, no window
    // state, full screen on and hq off, the dialogue ends in the faked key 102.
    EXPECT_EQ(argsOf("getPreference", 0), (Args{"windowState", "windowState", ""}));
    EXPECT_EQ(argsOf("getPreference", 1), (Args{"windowState", "fullScreen", "1"}));
    EXPECT_EQ(argsOf("getPreference", 2), (Args{"windowState", "hqFullScreen", "0"}));
    EXPECT_EQ(argsOf("showContainer"), (Args{1}));
    EXPECT_EQ(argsOf("fakeKeypress"), (Args{102, 0, 1, 0})) << "scaled full screen on a first start";
}

TEST_F(WrapperTest, TheContainerAndItsMinimumFollowTheScreenAndTheStage) {
    struct Case {
        const char* name;
        int stageW, stageH;
        Value screen;
        bool valid;
        Args container, minimum;
    };
    // A screen that holds the stage gives the container the stage's size. One that is too narrow
    // or too low gives 800 x 600 from a height of 700 on, and 640 x 480 below that: 1280 x 700 is
    // too low for a stage of 912 but still gets 800 x 600, while 1000 x 600 gets 640 x 480.
    const Case cases[] = {
        {"a big screen, a low stage: the minimum is the container", 760, 540, "1920,1080", true, {760, 540}, {760, 540}},
        {"a big screen, a high stage", 1024, 912, "1920,1080", true, {1024, 912}, {800, 600}},
        {"a narrower screen at least 700 high", 1024, 912, "1000,800", true, {800, 600}, {800, 600}},
        {"a lower screen of 700", 1024, 912, "1280,700", true, {800, 600}, {800, 600}},
        {"a small screen 600 high", 1024, 912, "1000,600", true, {640, 480}, {640, 480}},
        {"a small screen, a low stage", 760, 540, "700,500", true, {640, 480}, {640, 480}},
        {"an answer without sizes keeps the stage's", 1024, 912, "wide", true, {1024, 912}, {800, 600}},
        {"one part only", 1024, 912, "1000", true, {1024, 912}, {800, 600}},
        {"an answer that is no text", 1024, 912, Value(1000), false, {1024, 912}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old wrapper goes before the stage changes size, and the new size has to be set
        // before make(), which reads it during construction.
        wrapper.reset();
        useStage(c.stageW, c.stageH);
        started();
        // started() cleared the calls only when it launched the application, so without this
        // argsOf would find the first case's calls again.
        scripted->clearCalls();
        page.answer("getFullscreenSize", c.screen);
        auto& w = make();
        EXPECT_EQ(w.invalidWrapper, !c.valid);
        if (!c.valid) {
            // Text that cannot be read as sizes is tolerated, but an answer of another type ends
            // the dialogue before any size is set.
            EXPECT_TRUE(page.callsOf("setContainerSize").empty());
            continue;
        }
        EXPECT_EQ(argsOf("setContainerSize"), c.container);
        EXPECT_EQ(argsOf("setMinContainer"), c.minimum);
    }
}

TEST_F(WrapperTest, TheStoredPreferencesChooseTheWindowOrTheFakedKey) {
    struct Case {
        const char* name;
        Value windowState, fullScreen, hqFullScreen;  // null: not stored
        bool keepsTypes;
        bool valid;
        std::vector<std::string> after;  // the calls after the three reads
        int key;                         // the faked key, 0 for none
    };
    // The window comes back only when fullScreen is "0" and a window state is stored; otherwise
    // the game goes full screen, with key 121 if hqFullScreen is 1 and 102 if it is 0. A value
    // other than 0 or 1 makes the wrapper invalid, and so does a flag, even a true one.
    const Case cases[] = {
        {"nothing stored", {}, {}, {}, false, true, {"showContainer", "fakeKeypress"}, 102},
        {"a saved window", "x=1", "0", "0", false, true, {"setContainerState", "showContainer"}, 0},
        {"a window without a saved state: full screen all the same", {}, "0", {}, false, true,
         {"showContainer", "fakeKeypress"}, 102},
        {"full screen unscaled", "x=1", "1", "1", false, true, {"showContainer", "fakeKeypress"}, 121},
        {"hqFullScreen kept as the number 1", {}, "1", 1, true, true, {"showContainer", "fakeKeypress"}, 121},
        {"hqFullScreen 2", {}, "1", "2", false, false, {}, 0},
        {"fullScreen \"yes\"", {}, "yes", "0", false, false, {}, 0},
        {"hqFullScreen as a flag, no text", {}, "1", true, true, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper.reset();
        // The page lives through all the cases, so what one case stored or faked must not reach
        // the next.
        page.prefs.clear();
        page.fakedKeys.clear();
        page.keepsTypes = c.keepsTypes;
        // A null in the table leaves the preference out, so the wrapper has to work with its
        // default.
        if (!c.windowState.isNull()) page.setPref("windowState", "windowState", c.windowState);
        if (!c.fullScreen.isNull()) page.setPref("windowState", "fullScreen", c.fullScreen);
        if (!c.hqFullScreen.isNull()) page.setPref("windowState", "hqFullScreen", c.hqFullScreen);
        started();
        scripted->clearCalls();
        auto& w = make();
        EXPECT_EQ(w.invalidWrapper, !c.valid);
        std::vector<std::string> names = calls();
        // The eight calls up to the last read come in every case, invalid ones included. This must
        // stop the test when there are fewer, because the next line starts at the eighth position.
        ASSERT_GE(names.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.end()), c.after)
            << "an invalid wrapper leaves the container unshown";
        if (c.key) {
            EXPECT_EQ(page.fakedKeys, std::vector<int>{c.key});
        }
        if (!c.after.empty() && c.after.front() == "setContainerState") {
            // The stored window state goes back to the page unchanged.
            EXPECT_EQ(argsOf("setContainerState"), (Args{c.windowState}));
        }
    }
}

TEST_F(WrapperTest, AFailingCallAtStartUpMakesTheWrapperInvalid) {
    // Each pass puts a fresh fake page over the same scripted page. The vector keeps the earlier
    // ones alive to the end of the test, so nothing the scripted page may still hold of them is
    // left dangling.
    std::vector<std::unique_ptr<testsupport::FakeWrapperPage>> pages;
    for (const char* failing : {"getFullscreenSize", "setContainerSize", "showREEL", "getPreference", "showContainer",
                                "fakeKeypress"}) {
        SCOPED_TRACE(failing);
        wrapper.reset();
        pages.push_back(std::make_unique<testsupport::FakeWrapperPage>(scripted, runtime));
        pages.back()->makeThrow(failing);
        started();
        // The failure stays inside the constructor: it shows in the flag and is not thrown at the
        // caller.
        EXPECT_TRUE(make().invalidWrapper);
    }
    wrapper.reset();
    scripted->setAvailable(false);
    EXPECT_TRUE(make().invalidWrapper) << "no page bridge";
}

TEST_F(WrapperTest, ThePageEchoesTheFakedKeyOnTheNextTurnAndTheWrapperNeverSwitchesItself) {
    auto& a = started();
    make();
    EXPECT_TRUE(a.keys.empty()) << "nothing during construction";
    EXPECT_EQ(runtime.stage().displayState(), rt::DisplayState::Normal);
    // The key is echoed from the loop, so a single turn of 1 ms is needed before the application
    // sees it.
    runtime.advance(1);
    EXPECT_EQ(a.keys, std::vector<std::string>{"Ctrl+f"});
    EXPECT_EQ(page.echoed, 1);
    // The wrapper only asks the page for a key. This application records the key without acting on
    // it, so the stage has to stay as it was.
    EXPECT_EQ(runtime.stage().displayState(), rt::DisplayState::Normal) << "only the game acts on the key";

    // A page that never echoes: the game stays as it is.
    wrapper.reset();
    a.keys.clear();
    // Has to be set before make(), which already fakes the key. The 50 ms that follow leave room
    // for a late echo to show up.
    page.echoes = false;
    make();
    runtime.advance(50);
    EXPECT_TRUE(a.keys.empty());
}

TEST_F(WrapperTest, EachFullScreenChangeTellsThePageAndIsStoredAsText) {
    started();
    // With types kept, a stored text "1" and a stored number 1 can be told apart.
    page.keepsTypes = true;  // to see what is written
    make();
    scripted->clearCalls();
    runtime.stage().setDisplayState(rt::DisplayState::FullScreenInteractive);
    // The page is told the state as a number while the preference is written as text, which is the
    // form the start-up reads.
    EXPECT_EQ(argsOf("glintFullscreen"), (Args{1}));
    EXPECT_EQ(page.pref("windowState", "fullScreen"), Value("1"));
    runtime.stage().setDisplayState(rt::DisplayState::Normal);
    // The calls are not cleared in between, so the second change is at index 1.
    EXPECT_EQ(argsOf("glintFullscreen", 1), (Args{0}));
    EXPECT_EQ(page.pref("windowState", "fullScreen"), Value("0"));
}

TEST_F(WrapperTest, TheCallbacksAnswers) {
    auto& a = started();
    make();
    // Lets the echo of the start-up key arrive before the lists are cleared; otherwise its
    // "Ctrl+f" would turn up in the last check of this test.
    runtime.advance(1);
    a.keys.clear();
    page.fakedKeys.clear();
    struct Case {
        const char* name;
        const char* callback;
        Args args;
        Value hq;  // the stored hqFullScreen, null for none
        Value answer;
        std::vector<int> faked;
    };
    // The first argument of toggleFullscreen tells whether the page is full screen already: "1" is
    // answered "0" and fakes nothing, while "0", an empty text or no argument at all fakes the key
    // that fits hqFullScreen and is answered "1". Surplus arguments do no harm.
    const Case cases[] = {
        {"toggleFullscreen \"1\": nothing", "toggleFullscreen", {"1"}, {}, "0", {}},
        {"toggleFullscreen \"0\": scaled", "toggleFullscreen", {"0", 5}, {}, "1", {102}},
        {"toggleFullscreen with hq stored", "toggleFullscreen", {"0"}, "1", "1", {121}},
        {"toggleFullscreen with hq kept as a number", "toggleFullscreen", {""}, 1, "1", {121}},
        {"toggleFullscreen without arguments", "toggleFullscreen", {}, "0", "1", {102}},
        {"containerSized", "containerSized", {"x"}, {}, Value(), {}},
        {"applicationExit", "applicationExit", {"bye", 1}, {}, Value(), {}},
        {"externalKeyEvent", "externalKeyEvent", {"keyDown", "65", "65", "0", "0", "0", "0"}, {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.fakedKeys.clear();
        page.keepsTypes = c.hq.isNumber();
        // A null leaves what an earlier case stored, so the order of the cases counts: the second
        // runs while hqFullScreen is still unset.
        if (!c.hq.isNull()) page.setPref("windowState", "hqFullScreen", c.hq);
        EXPECT_EQ(scripted->invokeCallback(c.callback, c.args), c.answer);
        EXPECT_EQ(page.fakedKeys, c.faked);
    }
    // Checked once for the whole table: containerSized alone may run the resize function, so the
    // toggles and the exit must not add to the count.
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(page.pref("windowState", "windowState"), Value(page.containerState));
    // Only externalKeyEvent hands a key straight to the application. The toggles' keys would be
    // echoed on a later turn, and the loop above never runs one.
    EXPECT_EQ(a.keys, std::vector<std::string>{"A"});
}

TEST_F(WrapperTest, ADroppedOrInvalidWrappersCallbacksDoNothing) {
    auto& a = started();
    // Neither 0 nor 1, so the wrapper ends up invalid although its callbacks are registered by
    // then.
    page.setPref("windowState", "hqFullScreen", "7");
    make();
    ASSERT_TRUE(wrapper->invalidWrapper);
    // Runs three times: with the invalid wrapper still held, after it is dropped, and after a
    // valid one is dropped. The page can still call the callbacks when their wrapper is gone, so
    // they must notice that and not touch the destroyed object.
    const auto everyCallback = [&] {
        EXPECT_EQ(scripted->invokeCallback("toggleFullscreen", {"0"}), Value("0"));
        scripted->invokeCallback("containerSized", {});
        scripted->invokeCallback("applicationExit", {"bye"});
        scripted->invokeCallback("externalKeyEvent", {"keyDown", "102", "70", "0", "1", "0", "0"});
        // Goes into full screen and out again, so a stage listener left behind would show itself
        // by telling the page.
        runtime.stage().setDisplayState(rt::DisplayState::FullScreenInteractive);
        runtime.stage().setDisplayState(rt::DisplayState::Normal);
    };
    scripted->clearCalls();
    everyCallback();
    wrapper.reset();  // dropped, as the shell drops an invalid one
    everyCallback();
    // Printing the names tells which callback reached the page when this fails.
    EXPECT_TRUE(scripted->calls().empty()) << testing::PrintToString(page.callNames());
    EXPECT_TRUE(a.keys.empty()) << "no key injected";
    EXPECT_EQ(resizes, 0);

    // A valid wrapper that is gone: the same.
    page.prefs.clear();
    // With the preferences cleared the defaults apply, so this wrapper is valid and fakes a key.
    // The turn after it takes in the echo before the key list is cleared.
    make();
    runtime.advance(1);
    a.keys.clear();
    wrapper.reset();
    scripted->clearCalls();
    everyCallback();
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_TRUE(a.keys.empty());
}

TEST_F(WrapperTest, SetHQFullScreenWritesANumberAndIgnoresFailures) {
    started();
    page.keepsTypes = true;
    auto& w = make();
    w.setHQFullScreen(true);
    // Written as a number, while the wrapper stores fullScreen as text, so reading hqFullScreen
    // back has to accept both forms.
    EXPECT_EQ(page.pref("windowState", "hqFullScreen"), Value(1));
    w.setHQFullScreen(false);
    EXPECT_EQ(page.pref("windowState", "hqFullScreen"), Value(0));
    page.makeThrow("setPreference");
    // A failed write of this setting is swallowed, unlike the errors of savePrefs, which reach the
    // caller.
    EXPECT_NO_THROW(w.setHQFullScreen(true));

    // A page that keeps text gives the number back as "1": still valid.
    wrapper.reset();
    // A second fake page on the same scripted page. It is left at its default of keeping text, and
    // so the number written below comes back as "1".
    testsupport::FakeWrapperPage textPage(scripted, runtime);
    auto& again = make();
    again.setHQFullScreen(true);
    EXPECT_EQ(textPage.pref("windowState", "hqFullScreen"), Value("1"));
    wrapper.reset();
    EXPECT_FALSE(make().invalidWrapper);
    // The new wrapper read the stored "1" at its start, since 121 is the key for unscaled full
    // screen.
    EXPECT_EQ(textPage.fakedKeys.back(), 121);

    // An invalid wrapper writes nothing.
    wrapper.reset();
    // An unreadable fullScreen makes the next wrapper invalid, and it must then leave the page's
    // preferences alone.
    textPage.setPref("windowState", "fullScreen", "x");
    auto& invalid = make();
    ASSERT_TRUE(invalid.invalidWrapper);
    scripted->clearCalls();
    invalid.setHQFullScreen(false);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(WrapperTest, SavedLengthsGiveTheirChunkCounts) {
    started();
    auto& w = make();
    struct Case {
        const char* name;
        std::string text;
        const char* count;
        std::vector<std::size_t> chunkBytes;
    };
    const std::string euro = "\xE2\x82\xAC";
    // The sizes are in bytes while the limit is in characters: 499 letters and the euro sign are
    // 500 characters and 499 + 3 = 502 bytes. The 250 brackets become 500 characters and just fill
    // one chunk, so the escaping comes before the cutting.
    const Case cases[] = {
        {"0", "", "0", {}},
        {"500", std::string(500, 'a'), "1", {500}},
        {"501", std::string(501, 'a'), "2", {500, 1}},
        {"1000", std::string(1000, 'a'), "2", {500, 500}},
        {"1001", std::string(1001, 'a'), "3", {500, 500, 1}},
        {"a multibyte character at 500", std::string(499, 'a') + euro + "b", "2", {502, 1}},
        {"brackets take two characters each", std::string(250, '<'), "1", {500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.prefs.clear();
        w.savePrefs(c.text);
        EXPECT_EQ(page.pref("prefsLength", "prefs"), Value(c.count));
        for (std::size_t i = 0; i < c.chunkBytes.size(); ++i)
            EXPECT_EQ(page.pref("prefs", "prefs" + std::to_string(i))->asString().size(), c.chunkBytes[i]);
        // The entry after the last chunk must not exist. This works because the preferences are
        // cleared for each case; a save does not remove older chunks.
        EXPECT_FALSE(page.pref("prefs", "prefs" + std::to_string(c.chunkBytes.size())));
        // The empty text is left out because a count of 0 makes loadPrefs turn to the legacy
        // entry.
        if (!c.text.empty()) {
            EXPECT_EQ(w.loadPrefs(), c.text);
        }
    }
}

TEST_F(WrapperTest, LoadingReadsTheChunksOrTheLegacyEntry) {
    started();
    auto& w = make();
    // An empty save stores the count 0: the legacy single entry comes back
    // exactly as stored, brackets and all.
    page.setPref("prefs", "prefs", "((settings))legacy((/settings))");
    // The saved count of 0 leaves the legacy entry in place, and loading then returns it without
    // turning its brackets back.
    w.savePrefs("");
    EXPECT_EQ(w.loadPrefs(), "((settings))legacy((/settings))");
    // Chunks left from a longer save are not read.
    w.savePrefs(std::string(1200, 'x'));
    w.savePrefs("<s>short</s>");
    // The save of 1200 characters made chunks of 500, 500 and 200. The short one rewrites the
    // first and sets the count to 1, so the third is still stored but out of reach.
    EXPECT_TRUE(page.pref("prefs", "prefs2"));
    EXPECT_EQ(w.loadPrefs(), "<s>short</s>");
    // An empty or missing chunk adds nothing.
    page.setPref("prefsLength", "prefs", "3");
    page.setPref("prefs", "prefs1", "");
    // With the count forced to 3, the short text comes from the first chunk, nothing from the
    // second, and the 200 characters left by the long save from the third.
    EXPECT_EQ(w.loadPrefs(), "<s>short</s>" + std::string(200, 'x'));
    // A count that is no number reads 0.
    page.setPref("prefsLength", "prefs", "many");
    EXPECT_EQ(w.loadPrefs(), "((settings))legacy((/settings))");
}

TEST_F(WrapperTest, APagesErrorsReachTheCaller) {
    started();
    auto& w = make();
    // 1600 characters make four chunks, which is why a count of 4 is used further down.
    w.savePrefs(std::string(1600, 'x'));

    // A count far beyond any settings text is refused, never looped over.
    page.setPref("prefsLength", "prefs", "999999999999");
    scripted->clearCalls();
    EXPECT_THROW(w.loadPrefs(), WrapperAnswerError);
    // The single read is that of the count itself, so the refusal comes before any chunk is asked
    // for.
    EXPECT_EQ(page.callsOf("getPreference").size(), 1u);
    EXPECT_TRUE(log.contains("refused"));
    // One above the limit is the smallest count that has to be refused.
    page.setPref("prefsLength", "prefs", std::to_string(wrapperprefs::kMaxChunks + 1));
    EXPECT_THROW(w.loadPrefs(), WrapperAnswerError);

    // A chunk that comes as no text, and a page that throws.
    page.setPref("prefsLength", "prefs", "4");
    // Has to come before the object is stored, so that the page gives it back as an object and not
    // as text. Being the third of four chunks, it is met in the middle of the loading.
    page.keepsTypes = true;
    page.setPref("prefs", "prefs2", Value::object());
    EXPECT_THROW(w.loadPrefs(), WrapperAnswerError);
    page.makeThrow("getPreference");
    // After start-up the page's own error passes through unchanged, where the constructor would
    // only have set invalidWrapper.
    EXPECT_THROW(w.loadPrefs(), rt::PageScriptError);

    // A save that fails half-way throws after what it stored.
    page.failSetPreferenceFrom = page.setPreferenceCalls + 3;
    // 2000 characters need four chunks and a count, five writes in all, so a failure beginning a
    // few writes in falls inside the save.
    EXPECT_THROW(w.savePrefs(std::string(2000, 'y')), rt::PageScriptError);
}

TEST_F(WrapperTest, TheContainerSizeAndTheOtherOperations) {
    started();
    auto& w = make();
    struct Case {
        Value answer;
        std::optional<wrapperHandler::ContainerSize> size;
    };
    // Exactly three numbers are needed, and a space after a comma is accepted. Anything else, a
    // missing part, words, a bare number or null, gives no size and does not throw.
    const Case cases[] = {
        {"800,600,0", wrapperHandler::ContainerSize{800, 600, 0}},
        {"1024, 768,1", wrapperHandler::ContainerSize{1024, 768, 1}},
        {"800,600", std::nullopt},
        {"a,b,c", std::nullopt},
        {"", std::nullopt},
        {Value(800), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& c : cases) {
        page.answer("getContainerSize", c.answer);
        EXPECT_EQ(w.getContainerSize(), c.size) << c.answer.debugString();
    }
    page.makeThrow("getContainerSize");
    // A failing call is kept apart from an unreadable answer: the first throws, the second gives
    // an empty optional.
    EXPECT_THROW(w.getContainerSize(), rt::PageScriptError);

    w.exitApp();
    EXPECT_EQ(argsOf("closeApplication"), (Args{1}));
    EXPECT_EQ(w.getProductName(), Value("Hogpile"));
    EXPECT_FALSE(w.isFilePresent("x.txt"));
    EXPECT_EQ(argsOf("isFilePresent"), (Args{"x.txt"}));
}

}  // namespace
