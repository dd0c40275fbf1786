// The page-script bridge and the named local channels.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <filesystem>

#include "FakeChannels.h"
#include "MKitTestSupport.h"

using namespace mkittest;

namespace {

// Opens its channels on the hub when one is set and on the platform's own channels otherwise,
// which the last test uses.
class ChannelApp : public RecordingApp {
public:
    FakeChannelHub* hub = nullptr;
    std::shared_ptr<LocalChannelPort> makeLocalChannel() override {
        return hub ? hub->make() : mApp::makeLocalChannel();
    }
};

class mAppChannelsTest : public FrameworkTest {
protected:
    void SetUp() override {
        app = mApp::launch<ChannelApp>(stage());
        app->hub = &hub;
        runtime->advance(1);
        app->m_traceLevel = mApp::kTraceVerbose;
    }
    void TearDown() override {
        // The applications on the stage hold ports of the hub: end them first.
        stage().removeChildren();
        // The fixture holds its own strong reference, so taking the application off the stage is
        // not enough to end it.
        app.reset();
    }
    // The hub posts deliveries to the loop, so outcome callbacks have not run until a turn is
    // taken.
    void turn() { runtime->runOnce(); }
    // Declared before app and so destroyed after it. Ports keep a raw pointer to the hub, and
    // their destructor erases their name from its table.
    FakeChannelHub hub;
    std::shared_ptr<ChannelApp> app;
};

TEST_F(mAppChannelsTest, OffAWebPagePageCallsGiveNullOrFalseWithAnErrorTrace) {
    EXPECT_FALSE(app->isOnWebPage());
    EXPECT_TRUE(app->callJavaScript("soundVolume").isNull());
    EXPECT_EQ(log.count("ERROR JavaScript calls are not available "), 1);
    app->showJavaScriptTrace(false);
    EXPECT_TRUE(app->callJavaScript("soundVolume").isNull());
    EXPECT_EQ(log.count("ERROR JavaScript calls are not available "), 1) << "callJavaScript follows the switch";
    // The name JavaScript sends the call to the page instead of a local channel.
    EXPECT_FALSE(app->callExternal("JavaScript", "appletEvent"));
    EXPECT_EQ(log.count("ERROR JavaScript calls are not available "), 2) << "callExternal traces regardless";
    app->addJavaScriptCallBack("externalKeyEvent", [](const rt::ValueList&) { return rt::Value(); });
    EXPECT_TRUE(log.contains("ERROR JavaScript callBacks are not available "));
}

TEST_F(mAppChannelsTest, OnAPageFunctionsAreCalledAndCallbacksRegistered) {
    auto page = std::make_shared<rt::ScriptedPage>();
    // Answers true just for two arguments with 2 in second place, which checks that the arguments
    // arrive in order.
    page->setFunction("isAdUp", [](const rt::ValueList& a) { return rt::Value(a.size() == 2 && a[1] == rt::Value(2)); });
    // An exception from the page must not reach the caller: callJavaScript turns it into null and
    // an error trace, callExternal into false.
    page->setFunction("boom", [](const rt::ValueList&) -> rt::Value { throw rt::PageScriptError("page broke"); });
    app->setPageScriptBridge(page);
    EXPECT_TRUE(app->isOnWebPage());
    EXPECT_EQ(app->callJavaScript("isAdUp", {"x", 2}), rt::Value(true));
    EXPECT_TRUE(app->callJavaScript("boom").isNull());
    EXPECT_TRUE(log.contains("ERROR error: page broke "));
    EXPECT_TRUE(app->callExternal("JavaScript", "isAdUp", {1, 2}));
    EXPECT_FALSE(app->callExternal("JavaScript", "boom"));
    std::vector<std::string> seen;
    app->addJavaScriptCallBack("externalKeyEvent", [&](const rt::ValueList& a) {
        seen.push_back(a.at(0).asString());
        return rt::Value("");
    });
    page->invokeCallback("externalKeyEvent", {"keyDown"});
    EXPECT_EQ(seen, std::vector<std::string>{"keyDown"});
}

TEST_F(mAppChannelsTest, AFailedCallbackRegistrationIsTraced) {
    struct Refusing : rt::ScriptedPage {
        // The refusal has to end as a trace and not travel out of addJavaScriptCallBack.
        void addCallback(const std::string&, Callback) override { throw rt::PageScriptError("no"); }
    };
    app->setPageScriptBridge(std::make_shared<Refusing>());
    app->addJavaScriptCallBack("x", [](const rt::ValueList&) { return rt::Value(); });
    EXPECT_TRUE(log.contains("ERROR Unable to add JavaScript callback. "));
}

TEST_F(mAppChannelsTest, SendsOnANamedChannelReuseOneSendingChannel) {
    EXPECT_TRUE(app->callExternal("chatPane", "say", {"hi"}));
    EXPECT_TRUE(app->callExternal("chatPane", "say", {"again"}));
    EXPECT_EQ(hub.made, 1);
    // The hub records a send when it is issued, so no turn is needed here. String arguments appear
    // in quotes.
    EXPECT_EQ(hub.sent, (std::vector<std::string>{"chatPane.say(\"hi\")", "chatPane.say(\"again\")"}));
}

TEST_F(mAppChannelsTest, TheFirstOutcomeCallbackStays) {
    std::vector<std::string> outcomes;
    app->callExternal2("pane", [&](bool ok) { outcomes.push_back(ok ? "first:ok" : "first:fail"); }, "m");
    // Both sends share the channel of that name, and its outcome callback was set by the first
    // call. This second callback is dropped, so both failures are reported as first.
    app->callExternal2("pane", [&](bool ok) { outcomes.push_back(ok ? "second:ok" : "second:fail"); }, "m");
    turn();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first:fail", "first:fail"})) << "nobody listens";
    EXPECT_TRUE(log.contains(": Local channel status:")) << "a failed delivery is traced at the verbose level";
    auto client = std::make_shared<rt::ChannelMethods>();
    client->on("m", [](const rt::ValueList&) {});
    auto other = mApp::launch<ChannelApp>(stage());
    other->hub = &hub;
    ASSERT_NE(other->listenExternal("pane", client), nullptr);
    // No callback is passed here, yet the outcome still reaches the one from the first send.
    app->callExternal("pane", "m");
    turn();
    EXPECT_EQ(outcomes.back(), "first:ok");
}

TEST_F(mAppChannelsTest, ListeningChannelsCallOnlyTheMethodsTheClientOffers) {
    std::vector<std::string> got;
    auto client = std::make_shared<rt::ChannelMethods>();
    client->on("chat", [&](const rt::ValueList& a) { got.push_back(a.at(0).asString()); });
    auto ch = app->listenExternal("src", client);
    ASSERT_NE(ch, nullptr);
    std::vector<bool> outcomes;
    auto sender = mApp::launch<ChannelApp>(stage());
    sender->hub = &hub;
    sender->callExternal2("src", [&](bool ok) { outcomes.push_back(ok); }, "chat", {"hello"});
    // The client offers chat alone, so dispose and notOffered are both refused. Their results go
    // to the callback given with the first send, in send order: true, false, false.
    sender->callExternal("src", "dispose", {});
    sender->callExternal("src", "notOffered", {"x"});
    turn();
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false, false}));
}

TEST_F(mAppChannelsTest, ListenExternalTwiceKeepsTheFirstClient) {
    std::vector<std::string> got;
    auto first = std::make_shared<rt::ChannelMethods>();
    first->on("m", [&](const rt::ValueList&) { got.push_back("first"); });
    auto second = std::make_shared<rt::ChannelMethods>();
    second->on("m", [&](const rt::ValueList&) { got.push_back("second"); });
    EXPECT_NE(app->listenExternal("n", first), nullptr);
    // Null tells the caller that this application already has a listener of that name; the second
    // client is not installed.
    EXPECT_EQ(app->listenExternal("n", second), nullptr);
    // The application sends to its own listener, so one application can hold both ends of a name.
    app->callExternal("n", "m");
    turn();
    EXPECT_EQ(got, std::vector<std::string>{"first"});
}

TEST_F(mAppChannelsTest, StopListeningClosesAndAllowsANewChannel) {
    app->stopListening("never");  // nothing
    auto c = std::make_shared<rt::ChannelMethods>();
    auto ch = app->listenExternal("n", c);
    ASSERT_NE(ch, nullptr);
    app->stopListening("n");
    // The local ch keeps the port alive after the application has let go of it. The port counts a
    // close just when it was connected, so 1 also shows that the listening had worked.
    EXPECT_EQ(static_cast<FakeChannelHub::Port*>(ch.get())->closed, 1);
    EXPECT_EQ(hub.listeners.count("n"), 0u);
    // A kept entry would answer null, so a new channel shows that stopListening removed it.
    EXPECT_NE(app->listenExternal("n", c), nullptr);
}

TEST_F(mAppChannelsTest, AListenerThatFailsToConnectStaysCachedAndIsNotRetried) {
    auto other = mApp::launch<ChannelApp>(stage());
    other->hub = &hub;
    auto c = std::make_shared<rt::ChannelMethods>();
    ASSERT_NE(other->listenExternal("taken", c), nullptr);
    // The hub refuses the name because other holds it. The error is traced, and the port is
    // returned all the same, though it is not connected.
    EXPECT_NE(app->listenExternal("taken", c), nullptr);
    EXPECT_TRUE(log.contains("ERROR Error in listenExternal: name in use: taken "));
    EXPECT_EQ(app->listenExternal("taken", c), nullptr);
}

TEST_F(mAppChannelsTest, AcceptedSenderDomainsGoToTheListeningChannel) {
    // Set before listening, since listenExternal is the call that hands the list to the port.
    app->m_acceptedSenderDomains = {"chat.example"};
    auto ch = app->listenExternal("n", std::make_shared<rt::ChannelMethods>());
    EXPECT_EQ(static_cast<FakeChannelHub::Port*>(ch.get())->domains, std::vector<std::string>{"chat.example"});
}

TEST_F(mAppChannelsTest, SecurityErrorsGiveFalseToTheOutcomeAndAreTraced) {
    hub.securityErrorFor.insert("far");
    std::vector<bool> outcomes;
    // The send itself is accepted. The hub reports the refusal on the next turn through
    // onSecurityError in place of onStatus, so there is exactly one outcome.
    app->callExternal2("far", [&](bool ok) { outcomes.push_back(ok); }, "m");
    turn();
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_TRUE(log.contains(": Local channel security error: sender not allowed "));
}

TEST_F(mAppChannelsTest, AnImmediateSendFailureGivesFalseAndATrace) {
    hub.throwOnSendTo.insert("bad");
    // Here send throws, so false comes straight from the call and no turn is needed.
    EXPECT_FALSE(app->callExternal("bad", "m"));
    EXPECT_TRUE(log.contains("ERROR error: send refused at once "));
}

TEST_F(mAppChannelsTest, CleanupClosesListenersAndForgetsChannels) {
    auto ch = app->listenExternal("n", std::make_shared<rt::ChannelMethods>());
    // Adds a sending channel, so that cleanup has both kinds to drop.
    app->callExternal("x", "m");
    app->cleanupApp();
    EXPECT_EQ(static_cast<FakeChannelHub::Port*>(ch.get())->closed, 1);
    EXPECT_NE(app->listenExternal("n", std::make_shared<rt::ChannelMethods>()), nullptr) << "entries forgotten";
}

TEST_F(mAppChannelsTest, SendFacebookMessageSendsCallFBJSOnTheConfiguredChannel) {
    app->m_facebookConnStr = "fb";
    // The message name is put in front of the arguments, and all of them go to the method callFBJS
    // on the configured channel.
    EXPECT_TRUE(app->sendFacebookMessage("post", {"a", 1}));
    EXPECT_EQ(hub.sent, std::vector<std::string>{"fb.callFBJS(\"post\",\"a\",1)"});
}

// The default port stands on the platform's channels.
TEST_F(mAppChannelsTest, ThePlatformChannelsCarryACallBetweenTwoApplications) {
    // The process id in the folder name keeps test processes that run side by side from meeting on
    // the same channel name.
    const auto dir = std::filesystem::temp_directory_path() / ("mkit-channels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    rt::LocalChannel::setFolder(dir);
    // Without a hub makeLocalChannel falls back to the platform's port. The sender below is given
    // no hub, so it does the same.
    app->hub = nullptr;
    auto sender = mApp::launch<ChannelApp>(stage());
    std::vector<std::string> got;
    auto client = std::make_shared<rt::ChannelMethods>();
    client->on("ping", [&](const rt::ValueList& a) { got.push_back(a.at(0).asString()); });
    ASSERT_NE(app->listenExternal("mkitTest", client), nullptr);
    std::vector<bool> outcomes;
    ASSERT_TRUE(sender->callExternal2("mkitTest", [&](bool ok) { outcomes.push_back(ok); }, "ping", {"one"}));
    ASSERT_TRUE(sender->callExternal("mkitTest", "notOffered", {"two"}));
    // Delivery here takes real time, which the manual clock does not supply, so the loop waits 1
    // ms after each turn. It gives up after 2000 turns, about two seconds of waiting, so a lost
    // message fails the checks below instead of hanging the test.
    for (int i = 0; i < 2000 && outcomes.size() < 2; i++) {
        runtime->runOnce();
        ::poll(nullptr, 0, 1);
    }
    EXPECT_EQ(got, std::vector<std::string>{"one"});
    // The second send passed no callback; its false arrives through the first one's.
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    // Both applications drop their channels before the folder is reset and removed.
    app->cleanupApp();
    sender->cleanupApp();
    rt::LocalChannel::setFolder({});
    std::filesystem::remove_all(dir);
}

}  // namespace
