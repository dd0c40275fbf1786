// The online session on a launched Hogpile against the loopback game
// server: the login and its fields, the player info, the ping echo, the
// game messages, a lost connection's dialog and Retry, a server error.
#include <poll.h>

#include "../platform/services/Loopback.h"
#include "ShellFixture.h"
#include "TestServer.h"
#include "net/SimpleConnection.h"
#include "platform/text/TextField.h"

namespace shelltest {
namespace {

class Session : public ShellTest {
protected:
    Session() { server.start(); }
    ~Session() override {
        if (app) app->dispose();
        app.reset();
        server.stop();
    }
    void TearDown() override { EXPECT_EQ(server.violations(), std::vector<std::string>{}); }

    std::shared_ptr<Hogpile> launchOnline(int port) {
        setParameters({{"username", "Tester"}, {"usernamelc", "tester"}, {"ticket", "1234"}, {"server", "hogpile"},
                       {"proxyServer", "127.0.0.1"}, {"proxyPort", std::to_string(port)}, {"proxyRange", "1"},
                       {"room", "Lobby:a:b:Fun"}, {"groupName", "Table1"}, {"gameTrustLoginKey", "key-55"}});
        return launch();
    }
    // Real time passes for the server's thread while the game clock moves 1 ms a turn.
    bool pumpReal(const std::function<bool()>& done, int turns = 5000) {
        for (int i = 0; i < turns; ++i) {
            if (done()) return true;
            runtime->advance(1);
            ::poll(nullptr, 0, 1);
        }
        return done();
    }
    std::shared_ptr<netMsg> lastFromServer(const std::string& kind) {
        std::shared_ptr<netMsg> found;
        for (auto& r : server.received())
            if (r.kind == kind) found = r.message;
        return found;
    }
    std::string dialogText() {
        if (!app->sysDlgMc) return "(no dialog)";
        auto* box = dynamic_cast<rt::Container*>(app->sysDlgMc.get());
        auto* t = box ? dynamic_cast<rt::TextField*>(box->getChildByName("bdy1_txt").get()) : nullptr;
        return t ? t->text() : "(no text)";
    }
    testserver::TestServer server;
};

TEST_F(Session, LogsInWithItsFieldsAndTakesThePlayerInfo) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    EXPECT_EQ(server.kindsFrom(0), (std::vector<std::string>{"(proxy command)", "MSG_GLINT_USER"}));
    const auto login = lastFromServer("MSG_GLINT_USER");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->retrieveStringProperty("name"), "Tester");
    EXPECT_EQ(login->retrieveStringProperty("guidName"), "tester");
    EXPECT_EQ(login->retrieveStringProperty("authTicket"), "1234");
    EXPECT_EQ(login->retrieveStringProperty("owningLobby"), "Lobby:a:b:Fun");
    EXPECT_EQ(login->retrieveStringProperty("clientVers"), "0");
    EXPECT_EQ(login->retrieveStringProperty("portalToken"), "key-55");
    EXPECT_FALSE(login->has("avatar")) << "the first login never sends one";
    EXPECT_EQ(a->lastProxyPort, server.port());
    EXPECT_EQ(a->chatLevel, 1);
    EXPECT_TRUE(a->soundEnabled);
    EXPECT_EQ(a->myAvatarString, "");
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("key-55"), std::string::npos) << line;
}

TEST_F(Session, PingsAreEchoedAndGameMessagesGoOut) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    server.ping();
    ASSERT_TRUE(pumpReal([&] { return server.pingMillis().size() == 1; }));
    EXPECT_EQ(lastFromServer("MSG_STD_PING")->retrieveStringProperty("XXnmXXeventXX"), "message");

    a->sendSetFarm("A0000001000000120abcde");
    a->sendSoundMessage(false);
    a->sendBeginGameMessage();
    a->sendGameOverMessage(4321, true, 120);
    ASSERT_TRUE(pumpReal([&] { return lastFromServer("MSG_HOGPILE_GAMEOVER") != nullptr; }));
    const auto over = lastFromServer("MSG_HOGPILE_GAMEOVER");
    EXPECT_EQ(over->retrieveStringProperty("score"), "4321");
    EXPECT_EQ(over->retrieveStringProperty("keptPig"), "1");
    EXPECT_EQ(over->retrieveStringProperty("data"), "120:");
    EXPECT_EQ(over->retrieveStringProperty("farm"), a->pigsString);
    ASSERT_TRUE(pumpReal([&] { return server.user("Tester") && !server.user("Tester")->sound; }));
    EXPECT_NE(lastFromServer("MSG_HOGPILE_BEGINGAME"), nullptr);
}

TEST_F(Session, ALostConnectionShowsItsDialogAndRetryLogsInWithTheFarmKept) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    const std::string farm = "B0000003000000360aaaaabbbbbccccc";
    a->sendSetFarm(farm);
    ASSERT_TRUE(pumpReal([&] { return server.user("Tester") && server.user("Tester")->farm == farm; }));
    a->pigsString = "A0000000000000000";

    server.closeAll();
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    EXPECT_NE(dialogText().find("Lost connection to the game server."), std::string::npos) << dialogText();
    EXPECT_EQ(dialogText().find("("), std::string::npos) << "a plain disconnect has no cause to show";
    EXPECT_EQ(a->lastErrorText, std::string());

    a->retryConnect(nullptr);
    EXPECT_FALSE(a->sysDlgMc);
    ASSERT_TRUE(pumpReal([&] { return server.clientsSeen() == 2 && a->pigsString == farm; }));
    EXPECT_EQ(server.kindsFrom(1), (std::vector<std::string>{"(proxy command)", "MSG_GLINT_USER"}));
    EXPECT_FALSE(a->sysDlgMc);
}

TEST_F(Session, AServerErrorThenACloseShowsTheErrorEscapedInTheDialog) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    netMsg error;
    error.addStringProperty("messageType", "MSG_STD_ERROR_2");
    error.addStringProperty("text", "Going <b>down</b> & out");
    server.sendToAll(error);
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    EXPECT_NE(dialogText().find("Going <b>down</b> & out"), std::string::npos) << "shown as text, not as markup: " << dialogText();
    server.closeAll();
    ASSERT_TRUE(pumpReal([&] { return dialogText().find("Lost connection") != std::string::npos; }));
    EXPECT_NE(dialogText().find("(Going <b>down</b> & out)"), std::string::npos) << dialogText();
}

TEST_F(Session, AFailedConnectShowsItsCauseAndEachNewConnectionStartsWithout) {
    int closed = 0;
    ::close(svctest::listenLoopback(closed));
    auto a = launchOnline(closed);
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    ASSERT_TRUE(a->lastErrorText);
    EXPECT_EQ(a->lastErrorText->rfind("Error #2031", 0), 0u) << *a->lastErrorText;
    EXPECT_NE(dialogText().find("(Error #2031"), std::string::npos) << dialogText();
    a->m_proxyPort = server.port();
    a->retryConnect(nullptr);
    EXPECT_EQ(a->lastErrorText, std::nullopt);
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    EXPECT_FALSE(a->sysDlgMc);
}

TEST_F(Session, ConnectingAgainClosesTheConnectionItReplaces) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    a->connectToServer();
    ASSERT_TRUE(pumpReal([&] { return server.clientsSeen() == 2 && server.loggedIn() == 1 && server.kindsFrom(1).size() == 2; }));
    EXPECT_FALSE(a->sysDlgMc) << "the replaced connection shows no dialog";
}

}  // namespace
}  // namespace shelltest
