// The chat pane channel on a launched Hogpile, the pane an in-process
// listener (FakeChannels.h) and the clock manual: which calls are held or
// dropped before the pane answers, their replay in order inside the
// delivered poll, the poll's status cases and its retry, the pane's calls
// into the game, the type-3 overlay; and, against the loopback game server,
// a pane line that reaches the server and comes back to the pane.
#include <poll.h>

#include "../mKit/FakeChannels.h"
#include "ShellFixture.h"
#include "TestServer.h"
#include "net/SimpleConnection.h"
#include "net/netMsg.h"
#include "platform/text/TextField.h"
#include "shell/chat/chatHandler.h"
#include "shell/widgets/txtSpr.h"

namespace shelltest {
namespace {

// A Hogpile whose local channels are the test's, and which would admit
// every sender domain on channels opened the ordinary way.
class PaneHogpile : public Hogpile {
public:
    // Static because launch() creates the application and leaves no chance to hand a hub to the
    // object first. It must be set before a launch, as makeLocalChannel() uses it unchecked.
    static inline mkittest::FakeChannelHub* hub = nullptr;
    // Deliberately wide, so that the source channel test can show that these domains do not reach
    // the pane's channel.
    PaneHogpile() { m_acceptedSenderDomains = {"*"}; }
    std::shared_ptr<LocalChannelPort> makeLocalChannel() override { return hub->make(); }
};

// Builds a message in the form onNetEvent() takes from the connection: the notification sentinel,
// the kind, then the fields. Every field is a text, even a number, as in chatlevel "2".
std::shared_ptr<netMsg> serverMessage(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    auto m = std::make_shared<netMsg>();
    m->addStringProperty(SimpleConnection::NOTIFICATION_SENTINEL, SimpleConnection::NOTIFICATION_MESSAGE);
    m->addStringProperty("messageType", kind);
    for (auto& [k, v] : fields) m->addStringProperty(k, v);
    return m;
}

class ChatPane : public ShellTest {
protected:
    ChatPane() { PaneHogpile::hub = &hub; }
    // The application is inherited and would outlive this class's members, so it is disposed and
    // released here, while the hub its channels came from still exists. Only then is the static
    // pointer cleared.
    ~ChatPane() override {
        if (app) app->dispose();
        app.reset();
        PaneHogpile::hub = nullptr;
    }

    std::shared_ptr<PaneHogpile> launchWithPane(std::map<std::string, std::string> params = {}) {
        // emplace() leaves a key that is already there, so a caller's value wins: passing
        // chatDestination "JavaScript" replaces "pane", and the other defaults still go in.
        params.emplace("chatDestination", "pane");
        params.emplace("chatSource", "game");
        params.emplace("room", "Lobby:a:b:Fun");
        setParameters(params);
        auto a = launch<PaneHogpile>();
        // EXPECT, because GoogleTest's ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(reachFirstScreen(*a));
        // No login happens in these tests, so the user's names are set by hand. The messages about
        // leaving a group are matched against them.
        a->m_userName = "Tester";
        a->m_userNameLc = "tester";
        return a;
    }
    // The pane: a listener on "pane" that records each call.
    void paneListens(bool offersPoll = true) {
        // Without offersPoll the listener exists but lacks setChatDestination, so the poll reaches
        // it and is refused, which differs from having no listener.
        paneClient = std::make_shared<rt::ChannelMethods>();
        for (const char* op : {"setChatDestination", "enableChat", "setRoomName", "setRoomDesc", "setTableDesc",
                               "addPlayer", "removeByName", "removeAllPlayers", "receiveChat", "setChatLevel"}) {
            const std::string name = op;
            if (name == "setChatDestination" && !offersPoll) continue;
            paneClient->on(name, [this, name](const rt::ValueList& args) {
                // A call is kept as one text, with texts quoted and numbers bare, such as
                // addPlayer("Ann",1,"","a.png"). A single comparison then covers names, arguments
                // and order.
                std::string rec = name + "(";
                for (size_t i = 0; i < args.size(); i++) rec += (i ? "," : "") + args[i].debugString();
                paneCalls.push_back(rec + ")");
            });
        }
        panePort = hub.make();
        // The methods are in place before the port starts listening, so no call can arrive at a
        // port without a client.
        panePort->setClient(paneClient);
        panePort->connect("pane");
    }
    // Sends are not settled inside the call that makes them. A few turns of 1 ms let the hub
    // deliver them and report the status, and let the calls that follow go out.
    void turns(int n = 3) {
        for (int i = 0; i < n; ++i) runtime->advance(1);
    }
    void ready() { app->onNetEvent(serverMessage("MSG_GLINTGAMES_READY", {{"ready", "1"}})); }
    // A call of the pane into the game's source channel, as the pane sends it.
    void paneCalls_(const std::string& method, const rt::ValueList& args) {
        // The sending port lives until this returns, so turns() runs while it still exists.
        auto sender = hub.make();
        sender->send("game", method, args);
        turns();
    }
    // Counts every txtSpr directly under the application, so it checks what is on the display
    // apart from the sysMsgOverlays list.
    int overlaysShown() {
        int n = 0;
        for (int i = 0; i < app->numChildren(); ++i)
            if (dynamic_cast<txtSpr*>(app->getChildAt(i).get())) ++n;
        return n;
    }

    // Declared before the port that comes from it, so it is destroyed after that port.
    mkittest::FakeChannelHub hub;
    std::shared_ptr<rt::ChannelMethods> paneClient;
    std::shared_ptr<LocalChannelPort> panePort;
    std::vector<std::string> paneCalls;
};

TEST_F(ChatPane, CallsBeforeThePaneAnswersAreHeldOrDroppedAndReplayInOrderInsideTheDeliveredPoll) {
    auto a = launchWithPane();
    // The pane listens from the start, so the silence below comes from the application holding its
    // calls and not from a missing listener.
    paneListens();
    // What the server sends before the pane has answered, and whether the
    // pane gets it later (held) or never (dropped).
    a->onNetEvent(serverMessage("MSG_STD_JOINGROUP", {{"name", "Table1"}}));                     // held
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_NEWPLAYER", {{"name", "Ann"}, {"avatar", "a.png"}}));  // held twice
    a->onNetEvent(serverMessage("MSG_STD_CHAT", {{"name", "Ann"}, {"chat", "early"}, {"type", "0"}}));  // dropped
    a->onNetEvent(serverMessage("string", {{"string", "~!$server news"}}));                      // dropped
    // The name matches the user "Tester" in lower case. The user's own entry is held with the
    // avatar known at this moment, so the replay shows "loading..." first and "me.png" only after
    // the next message.
    a->onNetEvent(serverMessage("MSG_STD_LEAVEGROUP", {{"name", "tester"}}));  // removeAll dropped, user held
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_YOURINFO", {{"chatlevel", "2"}, {"avatar", "me.png"}}));  // held
    a->onNetEvent(serverMessage("MSG_STD_USERLEFT", {{"name", "Bob"}}));  // held
    turns();
    EXPECT_EQ(paneCalls, std::vector<std::string>{}) << "nothing reaches the pane before it answered";
    EXPECT_FALSE(a->chatConnected);

    ready();
    EXPECT_FALSE(a->chatConnected) << "a hand-over alone does not connect";
    turns();
    EXPECT_TRUE(a->chatConnected);
    // The poll comes first and enableChat follows its delivery, then the held calls in order of
    // arrival. The room goes last because ready() queued it after the others. "Lobby:a:b:Fun"
    // gives the name from its first field and the description from its fourth, with " Room" added.
    EXPECT_EQ(paneCalls, (std::vector<std::string>{
                             "setChatDestination(\"game\")",
                             "enableChat()",
                             "setTableDesc(\"Table1\")",
                             "removeByName(\"Ann\")",
                             "addPlayer(\"Ann\",1,\"\",\"a.png\")",
                             "addPlayer(\"Tester\",1,\"\",\"loading...\")",  // the avatar it holds then
                             "setChatLevel(2)",
                             "addPlayer(\"Tester\",1,\"\",\"me.png\")",
                             "removeByName(\"Bob\")",
                             "setRoomName(\"Lobby\")",
                             "setRoomDesc(\"Fun Room\")",
                         }));
    EXPECT_TRUE(a->chatEvents.empty()) << "the queue is dropped after its replay";
    EXPECT_FALSE(a->chatListPlayers) << "held adds enter no name";
}

TEST_F(ChatPane, ConnectedCallsGoOutAtOnceAndTheListKeepsEachNameOnce) {
    auto a = launchWithPane();
    paneListens();
    ready();
    turns();
    ASSERT_TRUE(a->chatConnected);
    // Drops the hand-over's calls, so the list below holds only what the following messages cause.
    paneCalls.clear();
    // There is no chatlevel in this message, yet the pane still gets a level, the 1 that heads the
    // expected calls.
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_YOURINFO", {{"avatar", "me.png"}}));
    netMsg table;
    {
        auto t = serverMessage("MSG_GLINTGAMES_TABLEINFO");
        auto ann = std::make_shared<netMsg>(), cy = std::make_shared<netMsg>(), noName = std::make_shared<netMsg>();
        ann->addStringProperty("name", "Ann");
        cy->addStringProperty("name", "Cy");
        cy->addStringProperty("avatar", "cy.png");
        noName->addStringProperty("avatar", "x.png");
        // Five entries yield two adds: Ann and Cy go out, the text and the record without a name
        // are skipped with one trace each, and the second Ann is already listed.
        t->set("players", NetValue(NetValue::List{NetValue(ann), NetValue(std::string("not a record")), NetValue(noName),
                                                  NetValue(cy), NetValue(ann)}));
        a->onNetEvent(t);
    }
    // A new-player message for a listed name removes the entry and adds it again, which is how the
    // new avatar reaches the pane.
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_NEWPLAYER", {{"name", "Ann"}, {"avatar", "a2.png"}}));
    a->onNetEvent(serverMessage("MSG_STD_USERLEFT", {{"name", "Nobody"}}));  // never added: nothing
    a->onNetEvent(serverMessage("MSG_STD_CHAT", {{"name", "Cy"}, {"chat", "hi all"}, {"type", "0"}}));
    a->onNetEvent(serverMessage("string", {{"string", "~!$maintenance at 5"}}));
    a->onNetEvent(serverMessage("string", {{"string", "plain text"}}));  // not a system text: nothing
    a->onNetEvent(serverMessage("MSG_STD_LEAVEGROUP", {{"name", "someone else"}}));  // not the user: nothing
    // The pane's list is emptied and the user is put back at once, so the set of names must shrink
    // to the user alone. Otherwise a player who returned later would count as already listed.
    a->onNetEvent(serverMessage("MSG_STD_LEAVEGROUP", {{"name", "Tester"}}));
    turns();
    EXPECT_EQ(paneCalls, (std::vector<std::string>{
                             "setChatLevel(1)",
                             "addPlayer(\"Tester\",1,\"\",\"me.png\")",
                             "addPlayer(\"Ann\",1,\"\",\"\")",
                             "addPlayer(\"Cy\",1,\"\",\"cy.png\")",
                             "removeByName(\"Ann\")",
                             "addPlayer(\"Ann\",1,\"\",\"a2.png\")",
                             "receiveChat(\"Cy\",\"hi all\")",
                             "receiveChat(\"SYSTEM\",\"~!$maintenance at 5\")",
                             "removeAllPlayers()",
                             "addPlayer(\"Tester\",1,\"\",\"me.png\")",
                         }));
    EXPECT_EQ(log.count("a table entry that is not a player with a name is skipped"), 2);
    ASSERT_TRUE(a->chatListPlayers);
    EXPECT_EQ(*a->chatListPlayers, std::set<std::string>{"Tester"}) << "leaving the group forgot the others";

    // A second ready message polls again and says the room again, at once.
    paneCalls.clear();
    ready();
    turns();
    // The order differs from the first hand-over. The pane is still connected, so the room calls
    // go out right behind the poll, while enableChat waits until the poll is delivered.
    EXPECT_EQ(paneCalls, (std::vector<std::string>{"setChatDestination(\"game\")", "setRoomName(\"Lobby\")",
                                                   "setRoomDesc(\"Fun Room\")", "enableChat()"}));
}

TEST_F(ChatPane, LeavingTheGroupAddsTheUserWithThePageIconWhenTheServerGaveNone) {
    auto a = launchWithPane({{"pic_square", "page-icon.png"}});
    paneListens();
    ready();
    turns();
    // An empty avatar counts as none, so the page's pic_square is used when the user is added
    // again.
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_YOURINFO", {{"avatar", ""}}));
    turns();
    paneCalls.clear();
    a->onNetEvent(serverMessage("MSG_STD_LEAVEGROUP", {{"name", "Tester"}}));
    turns();
    EXPECT_EQ(paneCalls, (std::vector<std::string>{"removeAllPlayers()", "addPlayer(\"Tester\",1,\"\",\"page-icon.png\")"}));
}

// Every outcome of the poll but "delivered" leaves the pane unconnected, the
// held calls where they are, and polls again after 1000 ms.
TEST_F(ChatPane, APollCountsOnlyOnDeliveredAndEveryOtherOutcomeRetriesAfterOneSecond) {
    // The arrange step runs after the launch and before the first poll, so it shapes that poll's
    // outcome and leaves start-up alone.
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"no listener", [] {}},
        {"a listener without the poll's method (refused)", [this] { paneListens(false); }},
        {"a security error", [this] { hub.securityErrorFor.insert("pane"); }},
        {"a send that fails at once", [this] { hub.throwOnSendTo.insert("pane"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = launchWithPane();
        c.arrange();
        a->onNetEvent(serverMessage("MSG_STD_JOINGROUP", {{"name", "Table1"}}));
        ready();
        // Five turns settle the failed poll. 5 + 980 = 985 ms after ready() the retry is not yet
        // due, and at 1025 ms it has gone out, even if its second began only with the last of the
        // five turns.
        turns(5);
        EXPECT_FALSE(a->chatConnected);
        EXPECT_EQ(a->chatPolls, 1);
        EXPECT_EQ(a->chatEvents.size(), 3u) << "the held calls wait: table, room name, room description";
        runtime->advance(980);
        EXPECT_EQ(a->chatPolls, 1) << "no second poll before its second";
        runtime->advance(40);
        EXPECT_EQ(a->chatPolls, 2);

        // The pane comes: the next poll is delivered and the replay follows.
        hub.securityErrorFor.clear();
        hub.throwOnSendTo.clear();
        // The old listener must go before a new one takes the name "pane"; in the refused case it
        // is the one without the poll's method.
        panePort.reset();
        paneCalls.clear();
        paneListens();
        turns(3);
        // The second poll has already failed without the pane, so a further full second is needed
        // for the third, which the new listener receives.
        runtime->advance(1000);
        turns(3);
        EXPECT_TRUE(a->chatConnected);
        EXPECT_EQ(paneCalls, (std::vector<std::string>{"setChatDestination(\"game\")", "enableChat()",
                                                       "setTableDesc(\"Table1\")", "setRoomName(\"Lobby\")",
                                                       "setRoomDesc(\"Fun Room\")"}));
        // The next round needs a clean start: a listener left over would answer its first poll,
        // and calls left over would show up in its comparison.
        app->dispose();
        app.reset();
        panePort.reset();
        paneCalls.clear();
    }
}

// "JavaScript" as the destination: the page's functions answer inside the
// call, so a missing one fails the poll at once and a later poll succeeds.
TEST_F(ChatPane, ThePageAsThePaneAnswersInsideTheCall) {
    auto web = useWebPage();
    std::vector<std::string> pageCalls;
    const auto record = [&](const std::string& name) {
        web->setFunction(name, [&pageCalls, name](const rt::ValueList& args) {
            // Only the first argument is recorded, which is enough as none of these functions is
            // expected to get more.
            pageCalls.push_back(name + "(" + (args.empty() ? std::string() : args[0].debugString()) + ")");
            return rt::Value();
        });
    };
    // setChatDestination is left out, so the first poll finds no function to call and fails.
    for (const char* f : {"enableChat", "setRoomName", "setRoomDesc", "setTableDesc"}) record(f);
    auto a = launchWithPane({{"chatDestination", "JavaScript"}});
    ready();
    EXPECT_FALSE(a->chatConnected) << "the page has no setChatDestination yet";
    // This arrives after ready() has queued the room, so the table's description comes last in the
    // replay, unlike in the tests where the group is joined first.
    a->onNetEvent(serverMessage("MSG_STD_JOINGROUP", {{"name", "Table1"}}));
    record("setChatDestination");
    // One advance covers the retry, the connection and the replay, because the page's functions
    // answer inside the call and need no extra turns.
    runtime->advance(1000);
    EXPECT_TRUE(a->chatConnected);
    EXPECT_EQ(pageCalls, (std::vector<std::string>{"setChatDestination(\"game\")", "enableChat()",
                                                  "setRoomName(\"Lobby\")", "setRoomDesc(\"Fun Room\")",
                                                  "setTableDesc(\"Table1\")"}));
}

TEST_F(ChatPane, ARoomOfFewerThanFourFieldsSendsNoDescription) {
    // Fields are split at colons. Three give no description, a fifth is ignored, and empty fields
    // still count: "::::" has five, so it sends an empty name and the description " Room".
    const std::vector<std::pair<std::string, std::vector<std::string>>> rooms{
        {"Lobby:a:b:Fun", {"setRoomName(\"Lobby\")", "setRoomDesc(\"Fun Room\")"}},
        {"Lobby:a:b:Fun:extra", {"setRoomName(\"Lobby\")", "setRoomDesc(\"Fun Room\")"}},
        {"Lobby:a:b", {"setRoomName(\"Lobby\")"}},
        {"Lobby", {"setRoomName(\"Lobby\")"}},
        {"::::", {"setRoomName(\"\")", "setRoomDesc(\" Room\")"}},
    };
    for (const auto& [room, roomCalls] : rooms) {
        SCOPED_TRACE(room);
        auto a = launchWithPane({{"room", room}});
        paneListens();
        ready();
        turns();
        ASSERT_TRUE(a->chatConnected);
        std::vector<std::string> expected{"setChatDestination(\"game\")", "enableChat()"};
        expected.insert(expected.end(), roomCalls.begin(), roomCalls.end());
        EXPECT_EQ(paneCalls, expected);
        // The application and the listener go before the next room is launched, or both rounds
        // would share one pane.
        app->dispose();
        app.reset();
        panePort.reset();
        paneCalls.clear();
    }
}

TEST_F(ChatPane, WithoutADestinationNothingIsPolledOrHeld) {
    // Launched by hand, because launchWithPane() would fill in a destination.
    setParameters({{"chatSource", "game"}, {"room", "Lobby:a:b:Fun"}});
    auto a = launch<PaneHogpile>();
    ASSERT_TRUE(reachFirstScreen(*a));
    paneListens();
    a->onNetEvent(serverMessage("MSG_STD_JOINGROUP", {{"name", "Table1"}}));
    ready();
    a->onNetEvent(serverMessage("MSG_GLINTGAMES_YOURINFO", {{"avatar", "me.png"}}));
    turns(5);
    // Three seconds would bring several retries if a poll had been started, although a pane is
    // there to answer.
    runtime->advance(3000);
    EXPECT_EQ(a->chatPolls, 0);
    EXPECT_TRUE(a->chatEvents.empty());
    EXPECT_EQ(paneCalls, std::vector<std::string>{});
    EXPECT_FALSE(a->chatConnected);
}

TEST_F(ChatPane, TheSourceChannelAdmitsOnlyTheLocalDomainAndRefusesBadArguments) {
    auto a = launchWithPane();
    // The cast opens the fake port's own records, the name it listens on and the domains it
    // admitted. The assertion guards the lines that read through the pointer.
    auto* source = dynamic_cast<mkittest::FakeChannelHub::Port*>(a->chatSourcePort.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->connected, "game");
    EXPECT_EQ(source->domains, std::vector<std::string>{}) << "the application's extra domains are not the pane's";

    struct Bad {
        const char* method;
        rt::ValueList args;
        const char* trace;
    };
    // The number of arguments is checked before their types, and positions are counted from 1. A
    // number or a null is refused, not turned into a text.
    const std::vector<Bad> bad{
        {"sendChat", {}, "sendChat refused: 0 arguments, 2 texts needed"},
        {"sendChat", {rt::Value("me")}, "sendChat refused: 1 arguments, 2 texts needed"},
        {"sendChat", {rt::Value("me"), rt::Value(3.0)}, "sendChat refused: argument 2 is not a text"},
        {"setChatLevel", {}, "setChatLevel refused: 0 arguments, 1 texts needed"},
        {"setChatLevel", {rt::Value(2.0)}, "setChatLevel refused: argument 1 is not a text"},
        {"sendAbuseReport", {rt::Value(), rt::Value("c")}, "sendAbuseReport refused: argument 1 is not a text"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.trace);
        // The log keeps growing over the test, so the check is on the difference: each bad call
        // adds its trace exactly once.
        const int before = log.count(b.trace);
        paneCalls_(b.method, b.args);
        EXPECT_EQ(log.count(b.trace), before + 1);
    }
    EXPECT_FALSE(a->chatter->offers("dispose")) << "only the three operations";
    // Well-formed arguments pass the checks, and the call gets as far as the network side, which
    // drops it for want of a connection.
    paneCalls_("sendChat", {rt::Value("me"), rt::Value("hi")});
    EXPECT_TRUE(log.contains("not connected; the message MSG_STD_CHAT is dropped")) << "offline, a good call goes nowhere";
}

TEST_F(ChatPane, ATypeThreeLineShowsItsOverlayAsTextForFiveSecondsEvenWithoutThePane) {
    auto a = launchWithPane();
    // No pane listens and no ready message came, so the overlay cannot depend on the chat channel.
    // The sender's name does not appear in it, only the fixed prefix and the line.
    a->onNetEvent(serverMessage("MSG_STD_CHAT", {{"name", "Admin"}, {"chat", "<b>hi</b> & bye"}, {"type", "3"}}));
    a->onNetEvent(serverMessage("MSG_STD_CHAT", {{"name", "Ann"}, {"chat", "plain"}, {"type", "0"}}));
    ASSERT_EQ(a->sysMsgOverlays.size(), 1u) << "only type 3 shows the overlay";
    // A reference into the vector's element, so it must not be used once another overlay is added,
    // as the vector may then move its elements.
    const auto& box = a->sysMsgOverlays[0].box;
    EXPECT_EQ(box->textField()->text(), "System Message: <b>hi</b> & bye") << "server text never becomes markup";
    EXPECT_EQ(box->bgColor, 0xFF800000u);
    EXPECT_EQ(box->txtColor, 0xFFFFFFFFu);
    // The layout offset is taken off first, because the box is centred in the area of DWIDTH by
    // DHEIGHT and not in the stage around it.
    const rt::Point shift = a->layoutOffset();
    EXPECT_DOUBLE_EQ(box->x() - shift.x, (a->DWIDTH - box->tswidth) / 2.0);
    EXPECT_DOUBLE_EQ(box->y() - shift.y, (a->DHEIGHT - box->tsheight) / 2.0);
    EXPECT_EQ(overlaysShown(), 1);
    // Both overlays start at the same clock time with lifetimes of their own. At 1001 ms the
    // second is gone, at 1001 + 3990 = 4991 ms the first still stands, and 20 ms later, at 5011
    // ms, it has gone too.
    a->showSystemMessageOverlay("second", 1000);
    EXPECT_EQ(overlaysShown(), 2) << "several at once";
    runtime->advance(1001);
    EXPECT_EQ(overlaysShown(), 1);
    runtime->advance(3990);
    EXPECT_EQ(overlaysShown(), 1) << "still up before 5000 ms";
    runtime->advance(20);
    EXPECT_EQ(overlaysShown(), 0);
    EXPECT_TRUE(a->sysMsgOverlays.empty());
    EXPECT_TRUE(a->chatEvents.empty()) << "the line itself is dropped, not held";
}

// The pane and the loopback game server together: the pane's line goes out
// with the user's own name, comes back relayed, and reaches the pane.
class ChatPaneOnline : public ChatPane {
protected:
    ChatPaneOnline() { server.start(); }
    // The client closes its side while the server still runs, and only then is the server stopped.
    // The base destructor finds the application already released and skips it.
    ~ChatPaneOnline() override {
        if (app) app->dispose();
        app.reset();
        server.stop();
    }
    // Runs before the destructor, so a breach of the protocol fails the test that caused it,
    // whatever that test checked itself.
    void TearDown() override { EXPECT_EQ(server.violations(), std::vector<std::string>{}); }
    // The server works on its own thread over real sockets, so the manual clock alone would not
    // let it answer. Each turn advances that clock by 1 ms and also waits about 1 ms of real time,
    // so 5000 turns give it some five seconds. The condition is tried once more after the last
    // turn.
    bool pumpReal(const std::function<bool()>& done, int turnsMax = 5000) {
        for (int i = 0; i < turnsMax; ++i) {
            if (done()) return true;
            runtime->advance(1);
            ::poll(nullptr, 0, 1);
        }
        return done();
    }
    // received() returns a copy, which the loop keeps alive, so the server thread may go on
    // recording meanwhile.
    std::vector<std::shared_ptr<netMsg>> fromClient(const std::string& kind) {
        std::vector<std::shared_ptr<netMsg>> out;
        for (auto& r : server.received())
            if (r.kind == kind) out.push_back(r.message);
        return out;
    }
    testserver::TestServer server;
};

TEST_F(ChatPaneOnline, APaneLineGoesOutUnderTheUsersNameAndComesBackToThePane) {
    // The pane listens before the launch, so the first poll can already be delivered.
    paneListens();
    // A full set of login parameters takes the place of launchWithPane(), which works offline. The
    // port is the free one the system gave the server, so it has to be asked for at run time.
    setParameters({{"username", "Tester"}, {"usernamelc", "tester"}, {"ticket", "1234"}, {"server", "hogpile"},
                   {"proxyServer", "127.0.0.1"}, {"proxyPort", std::to_string(server.port())}, {"proxyRange", "1"},
                   {"room", "Lobby:a:b:Fun"}, {"groupName", "Table1"}, {"chatDestination", "pane"},
                   {"chatSource", "game"}});
    auto a = launch<PaneHogpile>();
    // The test feeds in no server messages itself, so the connection to the pane follows from the
    // exchange with the server.
    ASSERT_TRUE(pumpReal([&] { return a->chatConnected && a->chatEvents.empty(); }));
    ASSERT_TRUE(pumpReal([&] {
        // The server's record of a new user has an empty avatar and the page gives no icon, so the
        // last argument is empty.
        return std::find(paneCalls.begin(), paneCalls.end(), "addPlayer(\"Tester\",1,\"\",\"\")") != paneCalls.end();
    }));
    // Only the presence of each call is checked, since the order depends on when the server's
    // messages arrive.
    for (const char* call : {"setRoomName(\"Lobby\")", "setRoomDesc(\"Fun Room\")", "setTableDesc(\"Table1\")",
                             "setChatLevel(1)", "addPlayer(\"Tester\",1,\"\",\"\")"})
        EXPECT_NE(std::find(paneCalls.begin(), paneCalls.end(), call), paneCalls.end()) << call;

    // The first argument is a false name that must not be used. The tab, backslash and slash have
    // to survive the encoding on the way out and on the way back.
    paneCalls_("sendChat", {rt::Value("Impostor"), rt::Value("hello\tthere \\o/")});
    paneCalls_("setChatLevel", {rt::Value("3")});
    paneCalls_("sendAbuseReport", {rt::Value("me@example.org"), rt::Value("rude words")});
    // The abuse report is sent last over the same connection, so once it has arrived the chat line
    // and the level have been handled too, and the checks below need no wait of their own.
    ASSERT_TRUE(pumpReal([&] { return !fromClient("MSG_STD_REPORTABUSE").empty(); }));
    const auto chat = fromClient("MSG_STD_CHAT");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0]->retrieveStringProperty("name"), "Tester") << "the user's own name, not the pane's";
    EXPECT_EQ(chat[0]->retrieveStringProperty("chat"), "hello\tthere \\o/");
    // The text "3" from the pane has become a number in the server's record.
    EXPECT_EQ(server.user("Tester")->chatLevel, 3);
    EXPECT_EQ(a->chatLevel, 1) << "the shell's own level is not changed";
    const auto abuse = fromClient("MSG_STD_REPORTABUSE");
    EXPECT_EQ(abuse[0]->retrieveStringProperty("email"), "me@example.org");
    EXPECT_EQ(abuse[0]->retrieveStringProperty("comment"), "rude words");
    // The relay needs its own wait: the server having received the line does not mean that its
    // answer has reached the pane.
    ASSERT_TRUE(pumpReal([&] {
        return std::find(paneCalls.begin(), paneCalls.end(), "receiveChat(\"Tester\",\"hello\tthere \\o/\")") !=
               paneCalls.end();
    })) << "the relayed line reaches the pane";
}

}  // namespace
}  // namespace shelltest
