// The online session on a launched Hogpile against the loopback game
// server: the login and its fields, the player info, the ping echo, the
// game messages, a lost connection's dialog and Retry, a server error.
#include "../platform/services/Loopback.h"
#include "OnlineFixture.h"

namespace shelltest {
namespace {

using Session = OnlineTest;

// The test waits until the player info has replaced the "loading..." text, so every later check
// reads a session that has both sent its login and had its answer.
TEST_F(Session, LogsInWithItsFieldsAndTakesThePlayerInfo) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    // Connections are counted from 0, and the whole list is compared: the first connection sent
    // the proxy command, then one login, and nothing else. An extra or repeated message would fail
    // here.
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
    // The portal token checked above must reach the server but never a log, so each captured line
    // is searched for it.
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
    // A send may return before the server has read its message, so the test waits for the last of
    // the four before looking at fields.
    ASSERT_TRUE(pumpReal([&] { return lastFromServer("MSG_HOGPILE_GAMEOVER") != nullptr; }));
    const auto over = lastFromServer("MSG_HOGPILE_GAMEOVER");
    // The fields travel as text: 4321 becomes "4321", true becomes "1", and 120 becomes "120:"
    // with a colon behind it. The farm is no argument of the call; it must match the application's
    // current pigsString.
    EXPECT_EQ(over->retrieveStringProperty("score"), "4321");
    EXPECT_EQ(over->retrieveStringProperty("keptPig"), "1");
    EXPECT_EQ(over->retrieveStringProperty("data"), "120:");
    EXPECT_EQ(over->retrieveStringProperty("farm"), a->pigsString);
    // The server may have no record of the user yet, so each turn tests the pointer before it
    // reads the sound flag.
    ASSERT_TRUE(pumpReal([&] { return server.user("Tester") && !server.user("Tester")->sound; }));
    EXPECT_NE(lastFromServer("MSG_HOGPILE_BEGINGAME"), nullptr);
}

TEST_F(Session, ALostConnectionShowsItsDialogAndRetryLogsInWithTheFarmKept) {
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    const std::string farm = "B0000003000000360aaaaabbbbbccccc";
    a->sendSetFarm(farm);
    // The farm must be on the server before the connections are closed, or there would be nothing
    // for the second login to bring back.
    ASSERT_TRUE(pumpReal([&] { return server.user("Tester") && server.user("Tester")->farm == farm; }));
    // The local farm is overwritten with a different one, so the match with the saved farm further
    // down can only come from the server's answer to the new login.
    a->pigsString = "A0000000000000000";

    server.closeAll();
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    EXPECT_NE(dialogText().find("Lost connection to the game server."), std::string::npos) << dialogText();
    // A cause would stand in round brackets, so the absence of any "(" shows that none was added.
    // The error text is then present but empty, which differs from the nullopt that a new
    // connection starts with.
    EXPECT_EQ(dialogText().find("("), std::string::npos) << "a plain disconnect has no cause to show";
    EXPECT_EQ(a->lastErrorText, std::string());

    a->retryConnect(nullptr);
    EXPECT_FALSE(a->sysDlgMc);
    // The count of clients includes the closed one, so 2 means that Retry made exactly one new
    // connection. Its messages are found under index 1.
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
    // The error's own dialog is already up, so waiting for sysDlgMc would succeed at once. Waiting
    // for the new words makes sure the close has been handled, and the earlier error then appears
    // in brackets as the cause.
    ASSERT_TRUE(pumpReal([&] { return dialogText().find("Lost connection") != std::string::npos; }));
    EXPECT_NE(dialogText().find("(Going <b>down</b> & out)"), std::string::npos) << dialogText();
}

TEST_F(Session, AFailedConnectShowsItsCauseAndEachNewConnectionStartsWithout) {
    // Listening fills in a port number, and closing that socket at once leaves a port where nobody
    // answers, so the connect fails without a server being involved.
    int closed = 0;
    ::close(svctest::listenLoopback(closed));
    auto a = launchOnline(closed);
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    ASSERT_TRUE(a->lastErrorText);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" test that leaves the rest of the message open.
    EXPECT_EQ(a->lastErrorText->rfind("Error #2031", 0), 0u) << *a->lastErrorText;
    EXPECT_NE(dialogText().find("(Error #2031"), std::string::npos) << dialogText();
    // The port is changed by hand so that Retry reaches the running server this time. The old
    // error must be gone as soon as retryConnect returns, before the loop has turned.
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
    // All three conditions are needed: two clients were seen, only one is still logged in, and the
    // second has sent both its proxy command and its login. Stopping earlier could miss a dialog
    // caused by the replaced connection.
    ASSERT_TRUE(pumpReal([&] { return server.clientsSeen() == 2 && server.loggedIn() == 1 && server.kindsFrom(1).size() == 2; }));
    EXPECT_FALSE(a->sysDlgMc) << "the replaced connection shows no dialog";
}

TEST_F(Session, APlayerInfoRecordsLooksAreTakenOnlyInTheirRange) {
    struct Case {
        std::string looks;  // colour, then spot set
        // Three characters make each value, so "005002" gives colour 5 and spot set 2. A refused
        // record sets both to -1, even if just one half is wrong: "009001" loses its spots along
        // with its colour.
        int colour, spots;
    } cases[] = {{"005002", 5, 2}, {"009001", -1, -1}, {"003003", -1, -1}, {"-01001", -1, -1}};
    const std::string farm = "A0000001000000120abcde";
    auto a = loggedIn();
    for (const Case& c : cases) {
        // Both looks start from 1 in each turn, a value no case expects, so the result must come
        // from the record and not from the turn before.
        a->pigColor = 1;
        a->spotSet = 1;
        netMsg info;
        info.addStringProperty("messageType", "MSG_GLINTGAMES_YOURINFO");
        info.addStringProperty("dataStr", farm + "R001500030002000" + c.looks + "R");
        serverSends(info);
        EXPECT_EQ(a->pigsString, farm) << c.looks;
        EXPECT_EQ(a->pigColor, c.colour) << c.looks;
        EXPECT_EQ(a->spotSet, c.spots) << c.looks;
        EXPECT_EQ(log.contains("drawn afresh"), c.colour < 0) << c.looks;
        // The search covers all lines captured so far, so a "drawn afresh" line must not be left
        // to count for the next case.
        log.lines.clear();
    }
}

TEST_F(Session, ASystemDialogsCallbackMayOpenTheNextDialog) {
    auto a = loggedIn();
    int ran = 0;
    // The callback opens a second dialog while the first is being answered. Closing the first must
    // therefore not take down whatever dialog is up once the callback has returned.
    a->doSysMsg("first", std::string("OK"), [&] {
        ++ran;
        a->doSysMsg("second");
    });
    ASSERT_TRUE(a->sysDlgMc);
    a->genCallB(nullptr);
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(a->sysDlgMc) << "the dialog the callback opened stays";
    EXPECT_EQ(dialogText(), "second");
    // The second dialog was given no callback, so a count still at 1 shows that the first one's
    // callback was not left behind for it.
    a->genCallB(nullptr);
    EXPECT_EQ(ran, 1) << "the callback runs once";
}

// The server's "signed in elsewhere" error in the language of the string
// table, recognised by its "pw_cancel".
class SignedInElsewhere : public OnlineTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(SignedInElsewhere, IsShownInTheTablesLanguage) {
    auto a = loggedIn({{"localizerFileName", GetParam().first}});
    ASSERT_TRUE(a->locLoaded);
    // The server's text is English for every table. Only the start of the shown text is compared,
    // with the second half of the parameter, and the same start must be in lastErrorText.
    netMsg error;
    error.addStringProperty("messageType", "MSG_STD_ERROR_2");
    error.addStringProperty("text", "Error: You have signed in using another client. You will be disconnected.");
    serverSends(error);
    EXPECT_EQ(dialogText().rfind(GetParam().second, 0), 0u) << dialogText();
    EXPECT_EQ(a->lastErrorText->rfind(GetParam().second, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, SignedInElsewhere,
                         testing::Values(std::make_pair("hp.es.txt?ver=1", "Error: te has registrado con otro cliente."),
                                         std::make_pair("hp.fr.txt?ver=1", "Erreur : vous vous \xc3\xaates connect\xc3\xa9"),
                                         std::make_pair("hp.de.txt?ver=1", "Fehler: Du hast dich mit einem anderen Client"),
                                         std::make_pair("hp.ne.txt?ver=1", "Error: You have signed in using another client. You will")));

}  // namespace
}  // namespace shelltest
