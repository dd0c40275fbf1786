// Tracing with its outputs, error wrapping, full screen, teardown and the
// small services.
#include <gtest/gtest.h>

#include "FakeChannels.h"
#include "FakeOuterLoader.h"
#include "MKitTestSupport.h"
#include "platform/core/SimpleButton.h"
#include "platform/text/TextField.h"

using namespace mkittest;

namespace {

// Stands between the app and its outputs, so that a test can read what would have left it. The
// overlay and error hooks append to vectors and don't call the base versions, so nothing recorded
// here has also been shown or logged by those hooks.
class TraceApp : public RecordingApp {
public:
    // Not owned. While it is null, makeLocalChannel falls back to the real mApp version, so a test
    // must set it before the first trace that should be seen in hub.sent.
    FakeChannelHub* hub = nullptr;
    std::vector<std::string> overlay;
    std::vector<std::string> reported;
    std::shared_ptr<LocalChannelPort> makeLocalChannel() override {
        return hub ? hub->make() : mApp::makeLocalChannel();
    }
    void appendOverlayTrace(const std::string& html) override { overlay.push_back(html); }
    void reportError(std::exception_ptr e, bool flag) override {
        // The flag is appended to the text, so one string comparison checks both the error and the
        // way it was reported.
        reported.push_back(errorText(e) + (flag ? "/true" : "/false"));
    }
    using mApp::m_statsPanels;
};

// Gives each test a launched app whose traces reach the log and, once m_console is on, the fake
// hub. Tests that need host parameters at launch make a second app of their own, because this one
// is already running when their body starts.
class mAppTraceTest : public FrameworkTest {
protected:
    void SetUp() override {
        app = mApp::launch<TraceApp>(stage());
        app->hub = &hub;
        // One turn of the runtime lets the start-up finish before the log is cleared. Tests
        // compare log.lines as a whole, so a start-up line left in it would break them.
        runtime->advance(1);
        log.lines.clear();
    }
    void TearDown() override {
        // The app leaves the stage first, and then the fixture's reference is dropped.
        stage().removeChildren();
        app.reset();
    }
    // Declared before the app because the app keeps a raw pointer to it: members are destroyed in
    // reverse order, so the hub outlives the app.
    FakeChannelHub hub;
    std::shared_ptr<TraceApp> app;
};

// A leading number is the level, and a line is written when that level is not above m_traceLevel:
// 3 passes at 3 and is dropped at 2. Each part is followed by one space, which is why the expected
// lines end in a blank.
TEST_F(mAppTraceTest, LevelsLabelsAndBlanks) {
    app->m_traceLevel = 3;
    app->mTrace(3, "a", "b");
    EXPECT_EQ(log.lines, std::vector<std::string>{"WARNING a b "});
    app->m_traceLevel = 2;
    app->mTrace(3, "a", "b");
    EXPECT_EQ(log.lines.size(), 1u);
    app->m_traceLevel = 5;
    app->mTrace(3);
    EXPECT_EQ(log.lines.back(), "3 ") << "one part is a verbose trace of itself";
    // The count stays at 2, the "WARNING" line and the "3 " line, although m_traceLevel is at 5
    // here.
    app->mTrace(0, "x");
    EXPECT_EQ(log.lines.size(), 2u) << "level 0 is never written";
    app->mTrace(5, "v", 2.5, true);
    EXPECT_EQ(log.lines.back(), ": v 2.5 true ");
    app->mTrace(1, "f");
    EXPECT_EQ(log.lines.back(), "FATAL f ");
    // 6 lies outside the levels, so it is kept as the first part of the text instead of being
    // taken off as a level.
    app->mTrace(6, "not a level");
    EXPECT_EQ(log.lines.back(), "6 not a level ");
    app->mTrace("Window = 10 x 20");
    EXPECT_EQ(log.lines.back(), "Window = 10 x 20 ");
    // A double with a whole value counts as a level too: 2.0 gives the label of level 2.
    app->mTrace(2.0, "whole number");
    EXPECT_EQ(log.lines.back(), "ERROR whole number ");
}

// Console and overlay are both switched on here, so the empty lists show that level 0 stops a line
// before any of the three outputs, and that a line without a level is stopped as well.
TEST_F(mAppTraceTest, TraceLevelNoneWritesNothingAnywhere) {
    app->m_traceLevel = 0;
    app->m_console = true;
    auto panels = std::make_shared<rt::Sprite>();
    app->m_statsPanels = panels;
    app->mTrace(1, "fatal");
    app->mTrace("plain");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(hub.sent.empty());
    EXPECT_TRUE(app->overlay.empty());
}

// The mirror sends the finished log line, prefix and label included, wrapped as a call in text
// form. The name is read at each trace: setting m_appName between two traces changes just the
// second line.
TEST_F(mAppTraceTest, ConsoleMirrorWithTheAppNamePrefix) {
    app->m_traceLevel = 5;
    app->m_console = true;
    app->mTrace(4, "hello");
    app->m_appName = "Hogpile";
    app->mTrace(4, "again");
    EXPECT_EQ(hub.sent, (std::vector<std::string>{"mConsole.mSendConsole(\"INFO hello \")",
                                                 "mConsole.mSendConsole(\"Hogpile: INFO again \")"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"INFO hello ", "Hogpile: INFO again "}));
    runtime->runOnce();  // nobody listens on "mConsole": its failures are never traced
    EXPECT_FALSE(log.contains("Local channel"));
    // From here the send itself fails. The log line must still be written, and exactly once, so
    // mTrace may neither let the failure out nor trace it with the message in it.
    hub.throwOnSendTo.insert("mConsole");
    app->mTrace(4, "still");
    EXPECT_EQ(log.count("still"), 1);
}

TEST_F(mAppTraceTest, TicketAndPortalKeyValuesNeverReachAnOutput) {
    rt::HostParameters p;
    p.set("ticket", "T0PSECRET-123");
    p.set("gameTrustLoginKey", "KEY-987654");
    p.set("debugConsole", "true");
    p.set("traceLevel", "5");
    // Must come before the launch, because the app takes its ticket and key from the current
    // parameters while it starts. The fixture's app is too early for that, hence the second one.
    rt::HostParameters::setCurrent(p);
    auto a = mApp::launch<TraceApp>(stage());
    a->hub = &hub;
    runtime->advance(1);
    ASSERT_EQ(a->m_ticket, "T0PSECRET-123");
    // Opens the third output, so the overlay is checked as well as the log and the console.
    a->m_statsPanels = std::make_shared<rt::Sprite>();
    a->mTrace(4, "login with ticket=" + a->m_ticket + " key " + a->m_gameTrustLoginKey);
    // The ticket is the whole argument here, which takes the other way into the trace besides a
    // secret in the middle of a sentence.
    a->tester({a->m_ticket});
    for (auto& l : log.lines) {
        EXPECT_EQ(l.find("T0PSECRET-123"), std::string::npos) << l;
        EXPECT_EQ(l.find("KEY-987654"), std::string::npos) << l;
    }
    for (auto& s : hub.sent) {
        EXPECT_EQ(s.find("T0PSECRET"), std::string::npos) << s;
        EXPECT_EQ(s.find("KEY-987654"), std::string::npos) << s;
    }
    for (auto& o : a->overlay) EXPECT_EQ(o.find("T0PSECRET"), std::string::npos) << o;
    EXPECT_TRUE(log.contains("login with ticket=******** key ******** "));
    // Guards the loop over hub.sent above, which would pass without checking anything if the
    // console had received no line.
    EXPECT_FALSE(hub.sent.empty());
    stage().removeChild(a.get());
}

// The exception is thrown in a posted callback and written by the runtime, not by mTrace, so the
// masking has to work on the log output itself and not just inside the app's trace method.
TEST_F(mAppTraceTest, SecretsInAnExceptionTheRuntimeCatchesAreMasked) {
    rt::HostParameters p;
    p.set("ticket", "T0PSECRET-123");
    p.set("gameTrustLoginKey", "KEY-987654");
    rt::HostParameters::setCurrent(p);
    auto a = mApp::launch<TraceApp>(stage());
    runtime->advance(1);
    ASSERT_EQ(a->m_ticket, "T0PSECRET-123");
    log.lines.clear();
    runtime->post([] { throw std::runtime_error("login refused for T0PSECRET-123 with KEY-987654"); });
    runtime->runOnce();
    EXPECT_EQ(log.exactly("Uncaught exception in posted callback: login refused for ******** with ********"), 1);
    for (auto& l : log.lines) EXPECT_EQ(l.find("T0PSECRET-123"), std::string::npos) << l;

    // The mask leaves with the object that owns the secrets.
    stage().removeChild(a.get());
    // Drops the test's own reference, so that the app is destroyed before the second exception is
    // posted. That one must then appear unmasked.
    a.reset();
    log.lines.clear();
    runtime->post([] { throw std::runtime_error("after T0PSECRET-123"); });
    runtime->runOnce();
    EXPECT_EQ(log.exactly("Uncaught exception in posted callback: after T0PSECRET-123"), 1);
}

// A two-character value would turn up by chance inside other words. It is therefore masked only
// where its neighbours are no letters or digits: "=", a blank, a bracket and either end of the
// text all count as borders.
TEST_F(mAppTraceTest, ShortSecretValuesAreMaskedWhereTheyStandAsAWord) {
    app->m_ticket = "k9";
    // Leaves the ticket as the one value to mask, so each replacement in the table comes from it.
    app->m_gameTrustLoginKey = "";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ticket=k9 sent", "ticket=******** sent"},
        {"k9", "********"},
        {"(k9)", "(********)"},
        {"k99 ak9 k9x", "k99 ak9 k9x"},  // inside longer words it is left alone
    };
    for (auto& c : cases) EXPECT_EQ(app->maskSecrets(c.in), c.out) << c.in;
    // An empty value masks nothing.
    app->m_ticket = "";
    EXPECT_EQ(app->maskSecrets("ticket= sent"), "ticket= sent");
}

// The overlay gets the line as the plain text it was; its viewer escapes
// what it shows (the overlay's own tests trace markup through to the viewer).
TEST_F(mAppTraceTest, TraceTextGoesToTheOverlayAsPlainTextWhileOneIsShown) {
    app->m_traceLevel = 5;
    app->mTrace(4, "<b>not bold</b> & \"q\"");
    EXPECT_TRUE(app->overlay.empty()) << "no overlay shown";
    // A non-null m_statsPanels is what counts as an overlay being shown. The size of 1 below also
    // tells that the earlier line is not delivered late.
    app->m_statsPanels = std::make_shared<rt::Sprite>();
    app->mTrace(4, "<b>not bold</b> & \"q\"");
    ASSERT_EQ(app->overlay.size(), 1u);
    EXPECT_EQ(app->overlay[0], "INFO <b>not bold</b> & \"q\" ");
    EXPECT_EQ(log.lines.back(), "INFO <b>not bold</b> & \"q\" ") << "the debug log keeps the plain text";
}

// Every argument becomes a verbose trace of its own, numbered from 0. The 7 is written as text and
// not taken for a level, since it follows the "arg 1:" part.
TEST_F(mAppTraceTest, TesterTracesEachArgument) {
    app->m_traceLevel = 5;
    app->tester({"a", 7});
    EXPECT_EQ(log.lines, (std::vector<std::string>{": arg 0: a ", ": arg 1: 7 "}));
}

// ---------------------------------------------------------------- errors

TEST_F(mAppTraceTest, HandleEventRunsBareWithoutHandleErrors) {
    rt::Event e("x");
    // With m_handleErrors off the handler's exception passes straight through handleEvent, and
    // reportError is not called at all.
    EXPECT_THROW(app->handleEvent(e, [](rt::Event&) { throw std::runtime_error("bare"); }), std::runtime_error);
    EXPECT_TRUE(app->reported.empty());
}

// The error must be thrown on as the object it was, not as a copy of a base type, so that callers
// can still catch it by its own type, here logic_error.
TEST_F(mAppTraceTest, HandleErrorReportsAndThrowsTheSameErrorOn) {
    app->m_handleErrors = true;
    rt::Event e("x");
    try {
        app->handleEvent(e, [](rt::Event&) { throw std::logic_error("wrapped"); });
        FAIL() << "not thrown on";
    } catch (const std::logic_error& err) {
        EXPECT_STREQ(err.what(), "wrapped");
    }
    EXPECT_EQ(app->reported, std::vector<std::string>{"wrapped/false"});
    // Something that is no std::exception has no message, so it is reported as "unknown error",
    // yet it still leaves runGuarded as an int.
    EXPECT_THROW(app->runGuarded([] { throw 42; }), int);
    EXPECT_EQ(app->reported.back(), "unknown error/false");
}

TEST_F(mAppTraceTest, AThrowingStageHandlerEndsAtTheLoopsCatchPointAndTheFrameGoesOn) {
    struct App : TraceApp {
        bool onLButtonDown(int, int) override { throw std::runtime_error("down failed"); }
        int ups = 0;
        // The comma counts the release and then returns false, which leaves the event unconsumed.
        bool onLButtonUp(int, int) override { return ++ups, false; }
    };
    auto a = mApp::launch<App>(stage());
    runtime->advance(1);
    a->m_handleErrors = true;
    int frames = 0;
    // Counts frames, to show that the loop survives the throw. It is declared after the app it
    // points to and so is destroyed before it.
    mTimer t(-1, true, mTimer::SimpleCallback([&](double) { frames++; }), a.get());
    stage().inputMouseDown(1, 1);
    EXPECT_EQ(a->reported, std::vector<std::string>{"down failed/false"});
    // The overridden reportError writes nothing to the log, so this text comes from the catch
    // point outside the app, which the error reached after being reported and thrown on.
    EXPECT_TRUE(log.contains("down failed"));
    stage().inputMouseUp(1, 1);
    EXPECT_EQ(a->ups, 1);
    runtime->stepFrames(3);
    EXPECT_EQ(frames, 3);
    stage().removeChild(a.get());
}

// ---------------------------------------------------------------- full screen

TEST_F(mAppTraceTest, FullScreenSupportFollowsTheRuntimeVersion) {
    EXPECT_TRUE(app->isFullScreenSupported());
    EXPECT_TRUE(app->isFullScreenScalingSupported());
    // The version fields are overwritten to walk over the limits. With 9, 0 and 28 there is full
    // screen without scaling, 115 adds scaling, and 27 has neither, so setFullScreen gives false
    // there.
    app->ver_majorVersion = 9;
    app->ver_majorRevision = 0;
    app->ver_minorVersion = 28;
    EXPECT_TRUE(app->isFullScreenSupported());
    EXPECT_FALSE(app->isFullScreenScalingSupported());
    app->ver_minorVersion = 115;
    EXPECT_TRUE(app->isFullScreenScalingSupported());
    app->ver_minorVersion = 27;
    EXPECT_FALSE(app->isFullScreenSupported());
    EXPECT_FALSE(app->setFullScreen(true));
}

// setFullScreen returns the state that results, not whether the call worked, so leaving full
// screen successfully gives false. The source rectangle is set for scaled full screen, which is
// the default.
TEST_F(mAppTraceTest, EnteringAndLeavingFullScreen) {
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_TRUE(app->setFullScreen(true));
    EXPECT_EQ(stage().displayState(), rt::DisplayState::FullScreenInteractive) << "keyboard on the desktop";
    ASSERT_TRUE(stage().fullScreenSourceRect().has_value());
    EXPECT_EQ(*stage().fullScreenSourceRect(), (rt::Rect{0, 0, double(app->DWIDTH), double(app->DHEIGHT)}));
    EXPECT_TRUE(app->isFullScreen());
    EXPECT_FALSE(app->setFullScreen(false));
    EXPECT_EQ(stage().displayState(), rt::DisplayState::Normal);
    app->setFullScreen(true, false);
    // The second argument turns scaling off. The rectangle of the first round must not be left
    // over, or the stage would still be scaled.
    EXPECT_FALSE(stage().fullScreenSourceRect().has_value());
    app->setFullScreen(false);
}

TEST_F(mAppTraceTest, WithoutScalingSupportScaledFullScreenSwitchesToShowAll) {
    // Starts from another mode than ShowAll, so that the change below can only come from
    // setFullScreen.
    stage().setScaleMode(rt::ScaleMode::NoScale);
    app->ver_majorVersion = 9;
    app->ver_majorRevision = 0;
    app->ver_minorVersion = 28;
    EXPECT_TRUE(app->setFullScreen(true));
    EXPECT_EQ(stage().scaleMode(), rt::ScaleMode::ShowAll);
    app->setFullScreen(false);
}

// The request handler does nothing, so the display state stays as it was, and false shows that the
// result follows the state reached and not the state asked for.
TEST_F(mAppTraceTest, ARefusedRequestGivesFalse) {
    stage().onDisplayStateRequest = [](rt::DisplayState) {};
    EXPECT_FALSE(app->setFullScreen(true));
    stage().onDisplayStateRequest = nullptr;
}

// ---------------------------------------------------------------- teardown

TEST_F(mAppTraceTest, CleanupRemovesTheStageListenersOnce) {
    app->cleanupApp();
    // Set to the verbose level after the cleanup, so the missing "Key pressed" line is due to the
    // removed listeners and not to the trace level.
    app->m_traceLevel = 5;
    stage().inputKeyDown(65, 'a');
    stage().inputMouseDown(1, 1);
    EXPECT_FALSE(log.contains("Key pressed"));
    app->cleanupApp();  // nothing
}

// ---------------------------------------------------------------- small services

TEST_F(mAppTraceTest, AvatarChoice) {
    // The wanted width picks among the sizes present: 50 is met by "pic", 120 needs "pic_big", and
    // 500 gets "pic_large". When nothing is wide enough, as for 120 with the two 50-wide pictures,
    // a picture is still returned.
    app->m_userIcons = {{"pic", "p"}, {"pic_big", "b"}, {"pic_large", "l"}};
    EXPECT_EQ(app->getFacebookAvatar(120, 0), "b");
    EXPECT_EQ(app->getFacebookAvatar(50, 0), "p");
    EXPECT_EQ(app->getFacebookAvatar(500, 0), "l");
    app->m_userIcons = {{"pic_square", "sq"}, {"pic_small", "sm"}};
    EXPECT_EQ(app->getFacebookAvatar(120, 0), "sm");
    EXPECT_EQ(app->getFacebookAvatar(40, 0), "sq") << "of the two 50-wide sizes the square wins";
    app->m_userIcons.clear();
    EXPECT_EQ(app->getFacebookAvatar(40, 0), "");
}

// The shape decides, not the size: 50 by 50 gets the square picture, while 40 by 46 is already far
// enough from a square to get "pic_large".
TEST_F(mAppTraceTest, ProfilePicture) {
    app->m_userIcons = {{"pic_square", "sq"}, {"pic", "p"}, {"pic_large", "l"}};
    EXPECT_EQ(app->getProfilePicUrl(50, 50), "sq");
    EXPECT_EQ(app->getProfilePicUrl(50, 60), "l");
    EXPECT_EQ(app->getProfilePicUrl(40, 46), "l");
}

TEST_F(mAppTraceTest, NavigationThroughTheOuterLoader) {
    // Without a loader these calls must do nothing rather than fail, and hasPrev gives false.
    app->loadMenu();
    app->loadPrev();
    EXPECT_FALSE(app->hasPrev());
    auto loader = std::make_shared<FakeOuterLoader>();
    loader->previous = true;
    app->setLoader(loader);
    app->loadMenu();
    app->loadPrev();
    EXPECT_TRUE(app->hasPrev());
    EXPECT_EQ(loader->count("loadAppDelay(menu)"), 1);
    EXPECT_EQ(loader->count("loadAppDelay(prev)"), 1);
    // Plays a loader that lacks both methods. The count of 2 at the end is made of the menu and
    // prev calls above, so the third request was dropped, and hasPrev is false although previous
    // is still true.
    loader->withLoadAppDelay = false;
    loader->withHasPrevious = false;
    app->loadMenu();
    EXPECT_FALSE(app->hasPrev());
    EXPECT_EQ(loader->count("loadAppDelay"), 2);
}

// Both fields carry the same name. The one nested in the first child is found before the direct
// child that comes later, so the order of the tree decides and not the depth. A null root gives
// null.
TEST_F(mAppTraceTest, ChildTextFieldIsFoundDepthFirst) {
    auto root = std::make_shared<rt::Sprite>();
    auto inner = std::make_shared<rt::Sprite>();
    auto deep = std::make_shared<rt::TextField>();
    deep->setName("label_txt");
    auto later = std::make_shared<rt::TextField>();
    later->setName("label_txt");
    inner->addChild(deep);
    root->addChild(inner);
    root->addChild(later);
    EXPECT_EQ(mApp::getChildTextField(root.get(), "label_txt"), deep.get());
    EXPECT_EQ(mApp::getChildTextField(root.get(), "none"), nullptr);
    EXPECT_EQ(mApp::getChildTextField(nullptr, "label_txt"), nullptr);
}

TEST_F(mAppTraceTest, ButtonTextGoesIntoEveryStateThatHasACaption) {
    auto button = std::make_shared<rt::SimpleButton>();
    auto over = std::make_shared<rt::Sprite>();
    auto overTxt = std::make_shared<rt::TextField>();
    overTxt->setName("button_txt");
    over->addChild(overTxt);
    // This state is itself the text field, while the over state is a container with the field
    // inside, so the search has to look at the state object as well as its children.
    auto up = std::make_shared<rt::TextField>();
    up->setName("button_txt");
    auto down = std::make_shared<rt::Sprite>();  // no caption: skipped
    button->setOverState(over);
    button->setDownState(down);
    button->setUpState(up);
    mApp::setButtonText(button.get(), "<b>Go</b>");
    EXPECT_EQ(overTxt->text(), "Go");
    EXPECT_EQ(up->text(), "Go");
}

}  // namespace
