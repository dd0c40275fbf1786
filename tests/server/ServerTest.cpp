// The loopback game server against the game's own connection: login and
// its answers, lists, game over, farm updates, chat relayed between two
// players, pings, and the script (one-byte frames, closes, raw garbage).
// The server's protocol checks fail a test through violations().
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../platform/services/Pump.h"
#include "TestServer.h"
#include "net/SimpleConnection.h"
#include "platform/core/Runtime.h"

using svctest::pumpUntil;

namespace {

// Runs the test server inside the test process and talks to it through real connections on
// 127.0.0.1. A Player sends the login built here as soon as it is connected and records what
// arrives; pumpUntil keeps the runtime going until a condition on that record, or on the server,
// holds. Tests therefore wait for the last message they need and only then read fields. The server
// must be started before its port is used, and stopped before its violations are judged. Tests
// that expect a violation own their server, because the fixture fails on any.
netMsg loginFor(const std::string& name) {
    netMsg m;
    m.addStringProperty("messageType", "MSG_GLINT_USER");
    m.addStringProperty("name", name);
    m.addStringProperty("guidName", name);
    m.addStringProperty("authTicket", "1234");
    m.addStringProperty("owningLobby", "Lobby:a:b:Fun");
    m.addStringProperty("gameName", "hogpile");
    m.addIntProperty("clientVers", 0);
    m.addIntProperty("observer", 0);
    m.addIntProperty("privateGroup", 0);
    m.addStringProperty("groupName", "Table1");
    m.addStringProperty("reservation", "");
    m.addStringProperty("requestSeat", "");
    m.addStringProperty("portalToken", "secret-token");
    return m;
}

// A player on the game's own connection: logs in on "connected", echoes
// pings, keeps everything else.
struct Player {
    std::string name;
    // In order of arrival. Entries are never removed, so pointers into a message stay good as long
    // as the Player lives.
    std::vector<std::shared_ptr<netMsg>> got;
    // Declared last and so destroyed first: the handler uses name and got, which must outlive the
    // connection.
    std::unique_ptr<SimpleConnection> conn;
    // The handler captures this, so a Player must stay at its address; a test that has to end one
    // early holds it by unique_ptr.
    Player(const std::string& n, int port, bool logIn = true) : name(n) {
        conn = std::make_unique<SimpleConnection>("127.0.0.1", port, [this, logIn](const std::shared_ptr<netMsg>& m) {
            // Stored before anything is answered, so got shows the true order. Pings are stored
            // too, and the ping test looks for one.
            got.push_back(m);
            // The connection's own events carry this field, while server messages carry
            // messageType. A missing property compares unequal to any string, so one handler can
            // test for both.
            const auto event = m->retrieveStringProperty("XXnmXXeventXX");
            if (event == "connected" && logIn) conn->sendMessage(loginFor(name));
            if (m->retrieveStringProperty("messageType") == "MSG_STD_PING") conn->sendMessage(m);
        });
        // Only after conn is assigned, since the handler sends through it.
        conn->connect("hogpile");
    }
    // Gives the messageType, else the event name, else "?", so "connected" and
    // "MSG_GLINTGAMES_YOURINFO" stand in one sequence and their order can be compared.
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (auto& m : got) k.push_back(m->retrieveStringProperty("messageType").value_or(m->retrieveStringProperty("XXnmXXeventXX").value_or("?")));
        return k;
    }
    // Looks through the whole record, so it stays true once a kind has arrived and cannot be used
    // to wait for a second one.
    bool has(const std::string& kind) const {
        const auto k = kinds();
        return std::find(k.begin(), k.end(), kind) != k.end();
    }
    // Searches from the newest back and matches messageType only: unlike has(), it does not find
    // events such as "connected". It gives null when there is none, so wait for the kind before
    // using the result.
    std::shared_ptr<netMsg> last(const std::string& kind) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if ((*it)->retrieveStringProperty("messageType") == kind) return *it;
        return nullptr;
    }
    // Each value goes out as a string property, numbers too: a score is "4321".
    void send(const std::string& kind, std::vector<std::pair<std::string, std::string>> fields = {}) {
        netMsg m;
        m.addStringProperty("messageType", kind);
        for (auto& [k, v] : fields) m.addStringProperty(k, v);
        conn->sendMessage(m);
    }
};

// Gives each test its own running server and makes a clean protocol record part of passing.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    // The players are locals of the test body and already gone here. Stopping first means the list
    // no longer grows while it is read, and comparing with an empty list prints the offending
    // lines.
    void TearDown() override {
        server.stop();
        EXPECT_EQ(server.violations(), std::vector<std::string>{});
    }
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testserver::TestServer server;
};

}  // namespace

TEST_F(ServerTest, LoginIsAnsweredWithInfoReadyGroupAndTable) {
    Player p("Tester", server.port());
    // The table info is the last of the login answers, so the full sequence can be compared once
    // it is there.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }));
    const std::vector<std::string> want = {"connected", "MSG_GLINTGAMES_YOURINFO", "MSG_GLINTGAMES_READY",
                                           "MSG_STD_JOINGROUP", "MSG_GLINTGAMES_TABLEINFO"};
    EXPECT_EQ(p.kinds(), want);
    EXPECT_EQ(p.last("MSG_GLINTGAMES_READY")->retrieveStringProperty("ready"), "1");
    EXPECT_EQ(p.last("MSG_STD_JOINGROUP")->retrieveStringProperty("name"), "Table1");
    // Points into a message that p.got still owns, so it outlives the temporary that last()
    // returns.
    const auto* players = p.last("MSG_GLINTGAMES_TABLEINFO")->get("players");
    ASSERT_TRUE(players && players->list());
    ASSERT_EQ(players->list()->size(), 1u);
    EXPECT_EQ(players->list()->at(0).message()->retrieveStringProperty("name"), "Tester");
    // Index 0 is the only connection here. The proxy command precedes the login and is logged
    // under a name of its own.
    EXPECT_EQ(server.kindsFrom(0), (std::vector<std::string>{"(proxy command)", "MSG_GLINT_USER"}));
    // Both the portal token and the ticket "1234" of loginFor must be hidden in the log.
    for (const std::string& line : server.log()) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    for (const std::string& line : server.log()) EXPECT_EQ(line.find("1234"), std::string::npos) << line;
}

TEST_F(ServerTest, AGameIsStoredAndTheListsComeBackAcrossALogin) {
    server.addOlderScore("Ada", 9000);
    {
        Player p("Tester", server.port());
        ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }));
        p.send("MSG_HOGPILE_BEGINGAME");
        // This farm differs from the one sent with the game over below; the later one must be what
        // the server keeps.
        p.send("MSG_HOGPILE_SETFARM", {{"farm", "A0000001000000120R0012340120030000020001R"}});
        p.send("MSG_HOGPILE_GAMEOVER", {{"score", "4321"}, {"keptPig", "1"}, {"farm", "A000000100000012012a3b"}, {"data", "120:"}});
        p.send("MSG_GLINTGAMES_SOUND", {{"enabled", "0"}});
        ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_MADEHIGHSCORELIST"); }));
        EXPECT_TRUE(p.has("MSG_GLINTGAMES_BEGINGAME"));
        const auto* list = p.last("MSG_GLINTGAMES_MADEHIGHSCORELIST")->get("highscores");
        ASSERT_TRUE(list && list->list() && list->list()->size() == 1);
        EXPECT_EQ(list->list()->at(0).message()->retrieveStringProperty("score"), "4321");
        p.send("MSG_GLINTGAMES_GETHIGHSCORES", {{"timePeriod", "0"}});
        ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_HIGHSCORELISTS"); }));
        EXPECT_EQ(p.last("MSG_GLINTGAMES_HIGHSCORELISTS")->retrieveStringProperty("flags"), "15");
        // The older best leads every list but the daily one, which holds
        // only the games played here.
        const auto lists = p.last("MSG_GLINTGAMES_HIGHSCORELISTS");
        // Gives the names of one list in the order sent, so the comparisons below check rank as
        // well as membership.
        auto names = [&](const char* period) {
            std::vector<std::string> out;
            for (const NetValue& r : *lists->get(period)->list()) out.push_back(*r.message()->retrieveStringProperty("name"));
            return out;
        };
        // 9000 beats 4321, so Ada comes before Tester.
        EXPECT_EQ(names("alltime"), (std::vector<std::string>{"Ada", "Tester"}));
        EXPECT_EQ(names("weekly"), (std::vector<std::string>{"Ada", "Tester"}));
        EXPECT_EQ(names("daily"), (std::vector<std::string>{"Tester"}));
    }
    // Leaving the block closed the connection, but the server notices that in its own time.
    // Waiting keeps the stored user from being read, or logged in again, while the first session
    // is still open.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return server.loggedIn() == 0; }));
    const auto u = server.user("Tester");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->wins, 1);
    EXPECT_EQ(u->best, 4321);
    EXPECT_FALSE(u->sound);
    EXPECT_EQ(u->farm, "A000000100000012012a3b");

    // The new login must bring back what was stored: the farm as dataStr, the sound switch as "0"
    // and the best score as data1.
    Player again("Tester", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return again.has("MSG_GLINTGAMES_YOURINFO"); }));
    const auto info = again.last("MSG_GLINTGAMES_YOURINFO");
    EXPECT_EQ(info->retrieveStringProperty("dataStr"), "A000000100000012012a3b");
    EXPECT_EQ(info->retrieveStringProperty("sound"), "0");
    EXPECT_EQ(info->retrieveStringProperty("wins"), "1");
    EXPECT_EQ(info->retrieveStringProperty("data1"), "4321");
}

TEST_F(ServerTest, ChatIsRelayedAndPlayersJoinAndLeave) {
    Player a("Ann", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return a.has("MSG_GLINTGAMES_TABLEINFO"); }));
    auto b = std::make_unique<Player>("Bo", server.port());
    // Waits for both sides, since Bo's table info and Ann's notice arrive on separate connections
    // in no fixed order.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return b->has("MSG_GLINTGAMES_TABLEINFO") && a.has("MSG_GLINTGAMES_NEWPLAYER"); }));
    EXPECT_EQ(a.last("MSG_GLINTGAMES_NEWPLAYER")->retrieveStringProperty("name"), "Bo");
    EXPECT_EQ(b->last("MSG_GLINTGAMES_TABLEINFO")->get("players")->list()->size(), 2u);
    // The text holds a tab and ends in a backslash, characters that an encoding slip on either leg
    // would change.
    b->send("MSG_STD_CHAT", {{"name", "Bo"}, {"chat", "hi\tthere\\"}});
    // The sender gets the line back as well, not just the other player.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return a.has("MSG_STD_CHAT") && b->has("MSG_STD_CHAT"); }));
    EXPECT_EQ(a.last("MSG_STD_CHAT")->retrieveStringProperty("chat"), "hi\tthere\\");
    // Destroying the Player drops its connection, without any leave message, and that must be
    // enough for Ann to be told.
    b.reset();
    ASSERT_TRUE(pumpUntil(runtime, [&] { return a.has("MSG_STD_USERLEFT"); }));
    EXPECT_EQ(a.last("MSG_STD_USERLEFT")->retrieveStringProperty("name"), "Bo");
}

TEST_F(ServerTest, PingsAreEchoedAndTimed) {
    Player p("Tester", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }));
    server.ping();
    // One player is logged in, so one ping must give exactly one time.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return server.pingMillis().size() == 1; }));
    EXPECT_TRUE(p.last("MSG_STD_PING"));
}

TEST_F(ServerTest, OneByteFramesAndADelayStillReadAsWholeMessages) {
    // Both settings come before the Player connects, so the login answers already go out in this
    // way.
    server.setOneByteFrames(true);
    server.setReplyDelay(std::chrono::milliseconds(20));
    Player p("Tester", server.port());
    // The limit is given explicitly to leave room for answers that are held back 20 ms and cut
    // into single bytes.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }, 60000));
    // Five, as in the plain login: the event and four messages. A frame read in pieces would
    // change the number.
    EXPECT_EQ(p.kinds().size(), 5u);
}

TEST_F(ServerTest, ClosingAtAChosenMessageAndSendingGarbage) {
    // Set before either player connects, but only the second one sends this kind; the first ends
    // through the bad frame.
    server.closeAt("MSG_HOGPILE_BEGINGAME");
    Player p("Tester", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }));
    // A huge length: the game's reader refuses it as its header arrives.
    std::string huge = "VkzR";
    // The explicit size takes exactly these four bytes. Read with the high byte first, 0x7fffffff
    // is 2147483647, the number in the description expected below.
    huge += std::string("\x7f\xff\xff\xff", 4);
    server.sendRawToAll(huge);
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("ioerror"); }));
    // The error must also be the last thing recorded, as back() is read.
    EXPECT_EQ(p.got.back()->retrieveStringProperty("description"), "frame of 2147483647 bytes exceeds the limit");

    Player q("Other", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return q.has("MSG_GLINTGAMES_TABLEINFO"); }));
    q.send("MSG_HOGPILE_BEGINGAME");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return q.has("disconnected"); }));
}

TEST_F(ServerTest, ScriptedActionsRunOnceAfterTheNthMessageOfAKind) {
    using A = testserver::TestServer::Action;
    server.after("MSG_HOGPILE_BEGINGAME", 1, {A::Kind::SystemChat, "hi"});
    // Two actions on the same count run in the order given: the error has to leave before the
    // close.
    server.after("MSG_HOGPILE_BEGINGAME", 2, {A::Kind::Error, "Going down"});
    server.after("MSG_HOGPILE_BEGINGAME", 2, {A::Kind::Close, ""});
    Player p("Tester", server.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_GLINTGAMES_TABLEINFO"); }));
    p.send("MSG_HOGPILE_BEGINGAME");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("MSG_STD_CHAT"); }));
    EXPECT_EQ(p.last("MSG_STD_CHAT")->retrieveStringProperty("type"), "3");
    EXPECT_EQ(p.last("MSG_STD_CHAT")->retrieveStringProperty("chat"), "hi");
    // The chat shows that the first message's actions have run, so an error already here would
    // mean the count was ignored.
    EXPECT_FALSE(p.has("MSG_STD_ERROR_2")) << "the second begin game's actions wait";
    p.send("MSG_HOGPILE_BEGINGAME");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return p.has("disconnected"); }));
    // The answer and the error went out before the close, in order.
    const auto k = p.kinds();
    // Both iterators must come from the one copy k, because kinds() builds a new vector on each
    // call. The tail leaves out the login and the first round.
    const std::vector<std::string> tail(k.end() - 3, k.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MSG_GLINTGAMES_BEGINGAME", "MSG_STD_ERROR_2", "disconnected"}));
    EXPECT_EQ(p.last("MSG_STD_ERROR_2")->retrieveStringProperty("text"), "Going down");

    // The words the program reads.
    EXPECT_EQ(testserver::TestServer::parseAction("chat3:hi there")->text, "hi there");
    EXPECT_EQ(testserver::TestServer::parseAction("huge")->kind, A::Kind::HugeLength);
    // An empty text after "error:" is accepted, whereas "hold:" needs a number, so "hold:soon"
    // gives no action.
    EXPECT_EQ(testserver::TestServer::parseAction("error:")->kind, A::Kind::Error);
    EXPECT_EQ(testserver::TestServer::parseAction("hold:250")->text, "250");
    EXPECT_FALSE(testserver::TestServer::parseAction("hold:soon"));
    EXPECT_FALSE(testserver::TestServer::parseAction("explode"));
}

// Logs the same name in twice, first with an avatar and then with an empty one. The server is
// local because the expected violation would fail the fixture's TearDown.
TEST(ServerChecks, AnEmptyAvatarInTheLoginIsAViolationAndAGivenOneIsKept) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testserver::TestServer server;
    server.start();
    for (const std::string avatar : {"http://pics/p.png", ""}) {
        bool answered = false;
        // Declared before it is assigned because the handler captures it by reference and sends
        // through it. It dies with each round, which ends that session.
        std::unique_ptr<SimpleConnection> conn;
        conn = std::make_unique<SimpleConnection>("127.0.0.1", server.port(), [&](const std::shared_ptr<netMsg>& m) {
            if (m->retrieveStringProperty("XXnmXXeventXX") == "connected") {
                netMsg login = loginFor("Pic");
                login.addStringProperty("avatar", avatar);
                conn->sendMessage(login);
            }
            if (m->retrieveStringProperty("messageType") == "MSG_GLINTGAMES_YOURINFO") answered = true;
        });
        conn->connect("hogpile");
        // The empty avatar is answered too: the server notes the violation and still lets the
        // login through.
        ASSERT_TRUE(pumpUntil(runtime, [&] { return answered; }));
    }
    server.stop();
    // The second login's empty value must not overwrite the one already stored.
    EXPECT_EQ(server.user("Pic")->avatar, "http://pics/p.png");
    // Exactly one, so the login with a proper avatar raised none.
    ASSERT_EQ(server.violations().size(), 1u);
    EXPECT_NE(server.violations()[0].find("empty \"avatar\""), std::string::npos) << server.violations()[0];
}

// Here the connection does send its proxy command; what breaks the protocol is the raw frame that
// takes the place of the login.
TEST(ServerChecks, AClientThatSkipsTheProxyCommandIsAViolation) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testserver::TestServer server;
    server.start();
    std::vector<std::string> events;
    std::unique_ptr<SimpleConnection> conn;
    conn = std::make_unique<SimpleConnection>("127.0.0.1", server.port(), [&](const std::shared_ptr<netMsg>& m) {
        events.push_back(m->retrieveStringProperty("XXnmXXeventXX").value_or("?"));
    });
    conn->connect("hogpile");
    // Any first event will do: it shows that the connection is up, so the raw frame can be sent.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !events.empty(); }));
    // The proxy command went out; a raw frame instead of the login follows.
    conn->sendStringMessage("hello");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !server.violations().empty(); }));
    server.stop();
    EXPECT_NE(server.violations()[0].find("not the login"), std::string::npos) << server.violations()[0];
}
