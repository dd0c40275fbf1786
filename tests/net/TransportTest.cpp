// The transports: the socket transport against a real TCP peer on
// 127.0.0.1 and against a scripted socket (events twice, stale sockets,
// errors of every kind), and the page-script transport on the page double.
#include <gtest/gtest.h>

#include "../platform/services/Pump.h"
#include "NetDoubles.h"
#include "TcpPeer.h"
#include "net/OfflineConnection.h"
#include "platform/core/Runtime.h"
#include "platform/services/PageBridge.h"

using nettest::frame;
using svctest::pumpUntil;

namespace {

// The explicit length 16 covers the 8 characters of prefix, the 7 of hogpile and the zero byte at
// the end. Without it the string constructor would stop at that zero and the expected frame would
// come out one byte short.
const std::string kProxyCommand = frame(std::string("PcmDPsrVhogpile\0", 16));

// Ties one connection to sockets the test drives by hand. The shared record outlives each socket,
// so counts such as closes and made can still be read after a socket is gone. conn is declared
// last and so destroyed first, while the notes its callback writes to still exist.
struct Scripted {
    std::shared_ptr<nettest::ScriptedSocket::Shared> shared = std::make_shared<nettest::ScriptedSocket::Shared>();
    nettest::Notes notes;
    std::unique_ptr<SimpleConnection> conn;
    Scripted() {
        SimpleConnection::Options o;
        o.makeSocket = [s = shared] { return std::make_unique<nettest::ScriptedSocket>(s); };
        conn = std::make_unique<SimpleConnection>("127.0.0.1", 3012, notes.callback(), std::move(o));
    }
    // The newest live socket. Calling this with none alive is undefined, so connect has to come
    // first, and a reference taken here must not be used after a reconnect or disconnect, since
    // the transport then lets go of that socket.
    nettest::ScriptedSocket& socket() { return *shared->alive.back(); }
};

}  // namespace

// Each test makes its connection as a local, so it is gone before the fixture's notes and runtime
// are torn down. The peer works on its own thread while socket events reach the connection when
// the runtime is pumped, hence the waits through pumpUntil.
class TcpTransport : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    nettest::TcpPeer peer;
    nettest::Notes notes;
};

TEST_F(TcpTransport, TheProxyCommandGoesOutBeforeConnectedAndMessagesFlowBothWays) {
    // The callback captures conn inside conn's own declaration. That works because it is first
    // called from the loop, long after the constructor has finished.
    SimpleConnection conn("127.0.0.1", peer.port(), [&](const std::shared_ptr<netMsg>& m) {
        notes.all.push_back(m);
        // Sending from inside the connected callback is the tightest case for the order of writes:
        // the login can follow the proxy command on the wire only if the command was written
        // before the callback ran.
        if (m->retrieveStringProperty("XXnmXXeventXX") == "connected") {
            netMsg login;
            login.addStringProperty("messageType", "MSG_GLINT_USER");
            conn.sendMessage(login);
        }
    });
    conn.connect("hogpile");
    EXPECT_TRUE(notes.all.empty()) << "socket events come from the loop, never inside connect";
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !notes.all.empty(); }));
    EXPECT_EQ(notes.kinds(), std::vector<std::string>{"connected"});
    netMsg login;
    login.addStringProperty("messageType", "MSG_GLINT_USER");
    const std::string want = kProxyCommand + frame(login.encode());
    // Waits for at least the wanted size and then compares exactly, so extra bytes that have
    // arrived by then also fail the test.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return peer.received(0).size() >= want.size(); }));
    EXPECT_EQ(peer.received(0), want) << "the proxy command first, the login behind it";

    netMsg info;
    info.addStringProperty("messageType", "MSG_GLINTGAMES_YOURINFO");
    netMsg ready;
    ready.addStringProperty("messageType", "MSG_GLINTGAMES_READY");
    // Both frames are queued as one string and may arrive in a single read, so the transport has
    // to split them into two notifications, in order, behind the connected one at index 0.
    peer.send(frame(info.encode()) + frame(ready.encode()));
    ASSERT_TRUE(pumpUntil(runtime, [&] { return notes.all.size() == 3; }));
    EXPECT_EQ(notes.all[1]->retrieveStringProperty("messageType"), "MSG_GLINTGAMES_YOURINFO");
    EXPECT_EQ(notes.all[2]->retrieveStringProperty("messageType"), "MSG_GLINTGAMES_READY");

    peer.closeNewest();
    ASSERT_TRUE(pumpUntil(runtime, [&] { return notes.all.size() == 4; }));
    EXPECT_EQ(notes.kinds().back(), "disconnected");
    // A send after the peer closed: "Not Connected", inside the call.
    conn.sendStringMessage("late");
    // Nothing pumps the loop between the send and this check, so the error must have been reported
    // before sendStringMessage returned.
    ASSERT_EQ(notes.all.size(), 5u);
    EXPECT_EQ(notes.kinds().back(), "ioerror");
    EXPECT_EQ(notes.description(4), "Not Connected");
}

TEST_F(TcpTransport, SendingBeforeTheSocketIsUpIsNotConnectedInsideTheCall) {
    SimpleConnection conn("127.0.0.1", peer.port(), notes.callback());
    // The loop is not pumped after connect, so the connection has not yet seen its connect event,
    // however fast the kernel finished the handshake. That keeps the early send deterministic.
    conn.connect("hogpile");
    conn.sendStringMessage("early");
    ASSERT_EQ(notes.kinds(), std::vector<std::string>{"ioerror"});
    EXPECT_EQ(notes.description(0), "Not Connected");
}

TEST_F(TcpTransport, ARefusedConnectIsOneIoErrorWithThePlatformText) {
    // Listening once yields a port number that was free, and closing the listener at once leaves
    // nobody there to accept, so the connect is refused.
    int closedPort = 0;
    ::close(svctest::listenLoopback(closedPort));
    SimpleConnection conn("127.0.0.1", closedPort, notes.callback());
    conn.connect("hogpile");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !notes.all.empty(); }));
    // The extra turns give a second notification, such as a close after the error, the chance to
    // show up before the list is compared.
    svctest::pumpTurns(runtime, 5);
    ASSERT_EQ(notes.kinds(), std::vector<std::string>{"ioerror"});
    // rfind with start position 0 is a prefix test. What follows the prefix is the platform's own
    // text and is left open.
    EXPECT_EQ(notes.description(0).rfind("Error #2031: Socket Error.", 0), 0u) << notes.description(0);
    EXPECT_EQ(conn.lastErrorText(), notes.description(0));
}

TEST_F(TcpTransport, ConnectingAgainClosesTheReplacedSocket) {
    SimpleConnection conn("127.0.0.1", peer.port(), notes.callback());
    conn.connect("hogpile");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return notes.all.size() == 1; }));
    conn.connect("hogpile");
    // Caller 0 is the first socket the peer accepted. Its closing shows that the replaced socket
    // was really closed and not just forgotten by the connection.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return notes.all.size() == 2 && peer.callerClosed(0); }));
    EXPECT_EQ(notes.kinds(), (std::vector<std::string>{"connected", "connected"}));
    EXPECT_EQ(peer.accepted(), 2);
    svctest::pumpTurns(runtime, 10);
    EXPECT_EQ(notes.all.size(), 2u) << "the replaced socket's close changes nothing";
}

TEST_F(TcpTransport, DisconnectNotifiesNothingAndTheSocketCloses) {
    SimpleConnection conn("127.0.0.1", peer.port(), notes.callback());
    conn.connect("hogpile");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return notes.all.size() == 1; }));
    // On a socket, disconnect is silent. The page-script transport differs: there the same call
    // notifies disconnected.
    conn.disconnect();
    ASSERT_TRUE(pumpUntil(runtime, [&] { return peer.callerClosed(0); }));
    svctest::pumpTurns(runtime, 10);
    EXPECT_EQ(notes.kinds(), std::vector<std::string>{"connected"});
}

TEST_F(TcpTransport, ACallbackThatDestroysTheConnectionMidArrival) {
    std::unique_ptr<SimpleConnection> conn;
    int messages = 0;
    conn = std::make_unique<SimpleConnection>("127.0.0.1", peer.port(), [&](const std::shared_ptr<netMsg>& m) {
        if (m->retrieveStringProperty("XXnmXXeventXX") != "message") return;
        ++messages;
        // Destroys the connection while it is still delivering this message. The transport must
        // notice that on return and touch neither its own members nor the second frame.
        conn.reset();
    });
    conn->connect("hogpile");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return peer.accepted() == 1; }));
    // The peer drops what is sent while it has no caller, so the test waits until the caller is
    // accepted and its proxy command has arrived before queueing anything.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return peer.received(0).size() >= kProxyCommand.size(); }));
    // Two frames in one send, so that a second one is likely to be waiting in the buffer when the
    // first destroys the connection. The count must still end at 1.
    peer.send(frame("<m>\t</m>\t") + frame("<m>\t</m>\t"));
    ASSERT_TRUE(pumpUntil(runtime, [&] { return conn == nullptr; }));
    svctest::pumpTurns(runtime, 10);
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(pumpUntil(runtime, [&] { return peer.callerClosed(0); }));
}

TEST(ScriptedTransport, ASecondConnectEventSendsOneWarningFrameAndNoNotification) {
    Scripted t;
    t.conn->connect("hogpile");
    EXPECT_EQ(t.socket().host, "127.0.0.1");
    EXPECT_EQ(t.socket().port, 3012);
    t.socket().fireConnect();
    t.socket().fireConnect();
    EXPECT_EQ(t.notes.kinds(), std::vector<std::string>{"connected"});
    // The exact comparison also shows that the second connect event did not write the proxy
    // command again.
    EXPECT_EQ(t.socket().written, kProxyCommand + frame(OnlineConnection::kRepeatedConnectWarning));
}

TEST(ScriptedTransport, EventsOfAReplacedOrDroppedSocketChangeNothing) {
    Scripted t;
    t.conn->connect("hogpile");
    nettest::ScriptedSocket* first = &t.socket();
    // Kept alive by the test: the transport lets go of it and closes it.
    EXPECT_EQ(t.shared->alive.size(), 1u);
    // This connects again before the first socket ever fired an event, so the replacement happens
    // while that connect is still pending.
    t.conn->connect("hogpile");
    EXPECT_EQ(t.shared->closes, 1) << "the replaced socket is closed, not only detached";
    EXPECT_EQ(t.shared->made, 2);
    EXPECT_EQ(t.shared->alive.size(), 1u) << "and let go of";
    (void)first;
    t.conn->disconnect();
    EXPECT_EQ(t.shared->closes, 2);
    EXPECT_TRUE(t.notes.all.empty());
}

TEST(ScriptedTransport, StaleEventsOfAnOldSocketAreIgnored) {
    Scripted t;
    t.conn->connect("one");
    // Holding the dispatcher keeps it usable after its socket is replaced, which lets the test
    // fire events that arrive too late.
    const std::shared_ptr<rt::EventDispatcher> old = t.socket().dispatcher();
    t.conn->connect("two");
    // The replaced socket speaks on: connect, data, errors, close.
    rt::Event connect(rt::ev::CONNECT);
    old->dispatchEvent(connect);
    rt::ProgressEvent data(rt::ev::SOCKET_DATA, 8, 0);
    old->dispatchEvent(data);
    rt::TextEvent io(rt::ev::IO_ERROR, "late");
    old->dispatchEvent(io);
    rt::Event close(rt::ev::CLOSE);
    old->dispatchEvent(close);
    EXPECT_TRUE(t.notes.all.empty());
    EXPECT_TRUE(t.socket().written.empty());

    t.socket().fireConnect();
    t.socket().fireData(frame("<m>\tk\t<s>v</s>\t</m>\t"));
    EXPECT_EQ(t.notes.kinds(), (std::vector<std::string>{"connected", "message"}));
    // The command for \"one\" never went out, because its socket saw no connect event while it was
    // current. The new socket carries just the command for \"two\": 8 characters of prefix, 3 of
    // name and the zero byte make 12.
    EXPECT_EQ(t.socket().written, frame(std::string("PcmDPsrVtwo\0", 12)));

    // The same after a disconnect.
    const std::shared_ptr<rt::EventDispatcher> dropped = t.socket().dispatcher();
    t.conn->disconnect();
    dropped->dispatchEvent(close);
    EXPECT_EQ(t.notes.all.size(), 2u);
}

TEST(ScriptedTransport, ErrorTextsOfEveryKind) {
    Scripted t;
    t.conn->connect("hogpile");
    // One reference serves the whole test because errors do not replace the socket.
    auto& s = t.socket();
    s.fireConnect();
    rt::TextEvent io(rt::ev::IO_ERROR, "Error #2031: Socket Error. URL: x (reset)");
    s.fire(io);
    // A plain event of the same type carries no text, so the transport has to fall back to a fixed
    // description instead of assuming a text event.
    rt::Event bareIo(rt::ev::IO_ERROR);
    s.fire(bareIo);
    rt::TextEvent sec(rt::ev::SECURITY_ERROR, "Error #2048: Security sandbox violation");
    s.fire(sec);
    rt::Event bareSec(rt::ev::SECURITY_ERROR);
    s.fire(bareSec);
    // Socket data without progress details is reported as a progress note, yet the last error text
    // checked below stays that of the security error before it.
    rt::Event bareData(rt::ev::SOCKET_DATA);
    s.fire(bareData);
    EXPECT_EQ(t.notes.kinds(),
              (std::vector<std::string>{"connected", "ioerror", "ioerror", "securityerror", "securityerror", "progress"}));
    EXPECT_EQ(t.notes.description(1), "Error #2031: Socket Error. URL: x (reset)");
    EXPECT_EQ(t.notes.description(2), "Unknown error.");
    EXPECT_EQ(t.notes.description(3), "Error #2048: Security sandbox violation");
    EXPECT_EQ(t.notes.description(4), "Unknown security error event.");
    EXPECT_EQ(t.notes.description(5), "Unknown progress event.");
    EXPECT_EQ(t.conn->lastErrorText(), "Unknown security error event.");

    s.throwOnWrite = true;
    t.conn->sendStringMessage("x");
    EXPECT_EQ(t.notes.kinds().back(), "ioerror");
    EXPECT_EQ(t.notes.description(6), "Write Error");

    s.fireClose();
    EXPECT_EQ(t.notes.kinds().back(), "disconnected");
    EXPECT_EQ(t.notes.all.back()->has("description"), false);
}

TEST(ScriptedTransport, AConnectThatCannotStartDisconnectsThenFails) {
    Scripted t;
    // The next socket refuses to start.
    SimpleConnection::Options o;
    auto shared = t.shared;
    o.makeSocket = [shared] {
        auto s = std::make_unique<nettest::ScriptedSocket>(shared);
        // Set before the transport receives the socket, so its very first connect throws. The
        // failure is then reported inside the call, with no loop turn needed.
        s->throwOnConnect = true;
        return s;
    };
    nettest::Notes notes;
    SimpleConnection conn("h", 1, notes.callback(), std::move(o));
    conn.connect("hogpile");
    EXPECT_EQ(notes.kinds(), std::vector<std::string>{"ioerror"});
    EXPECT_EQ(notes.description(0), "Connection failed.");
    EXPECT_TRUE(shared->alive.empty()) << "the socket that failed is dropped";
}

TEST(ScriptedTransport, ReconnectSendsTheProxyCommandAgainOnTheOpenSocket) {
    Scripted t;
    t.conn->connect("hogpile");
    t.socket().fireConnect();
    t.conn->reconnect("other");
    // Both commands stand in one socket's output, so reconnect reused the open socket rather than
    // making a new one.
    EXPECT_EQ(t.socket().written, kProxyCommand + frame(std::string("PcmDPsrVother\0", 14)));
}

// The current page is global state. It is set before each test and cleared afterwards, so that no
// later test finds this page still installed.
class PageTransport : public ::testing::Test {
protected:
    void SetUp() override { rt::PageBridge::setCurrent(page); }
    void TearDown() override { rt::PageBridge::setCurrent(nullptr); }
    std::shared_ptr<rt::ScriptedPage> page = std::make_shared<rt::ScriptedPage>();
    nettest::Notes notes;
    std::unique_ptr<SimpleConnection> make() {
        SimpleConnection::Options o;
        o.pageScript = true;
        return std::make_unique<SimpleConnection>("", 0, notes.callback(), std::move(o));
    }
};

TEST_F(PageTransport, ConnectSendAndDisconnectThroughThePage) {
    std::vector<std::string> sent;
    // Answers success only if the name arrives unchanged, so the connected note also proves the
    // argument.
    page->setFunction("connect", [](const rt::ValueList& a) { return rt::Value(a.at(0).asString() == "hogpile" ? "success" : "no"); });
    page->setFunction("sendMessage", [&](const rt::ValueList& a) {
        sent.push_back(a.at(0).asString());
        return rt::Value("success");
    });
    page->setFunction("disconnect", [](const rt::ValueList&) { return rt::Value(); });
    auto conn = make();
    conn->connect("hogpile");
    EXPECT_EQ(notes.kinds(), std::vector<std::string>{"connected"});
    conn->sendStringMessage("h\xc3\xa9llo");  // five characters, six bytes
    ASSERT_EQ(sent.size(), 1u);
    // The header's eight digits count 5 characters although the accented letter makes the text 6
    // bytes long.
    EXPECT_EQ(sent[0], "VkzR00000005h\xc3\xa9llo");
    conn->disconnect();
    EXPECT_EQ(notes.kinds(), (std::vector<std::string>{"connected", "disconnected"}));
}

TEST_F(PageTransport, AFailedConnectAndFailedSends) {
    page->setFunction("connect", [](const rt::ValueList&) { return rt::Value("busy"); });
    page->setFunction("disconnect", [](const rt::ValueList&) { return rt::Value(); });
    // The page gets the framed text, header included, so the stub searches for the word instead of
    // comparing the whole argument.
    page->setFunction("sendMessage", [](const rt::ValueList& a) {
        return a.at(0).asString().find("silent") != std::string::npos ? rt::Value() : rt::Value("queue full");
    });
    auto conn = make();
    conn->connect("hogpile");
    // Any answer but success would do for the stub's purpose; \"busy\" yields two notes inside the
    // call, disconnected first and then the error.
    EXPECT_EQ(notes.kinds(), (std::vector<std::string>{"disconnected", "ioerror"}));
    EXPECT_EQ(notes.description(1), "Connection failed.");
    // The send still reaches the page after the failed connect: the page's own answer becomes the
    // description, and an empty answer becomes \"Write Error\".
    conn->sendStringMessage("x");
    EXPECT_EQ(notes.description(2), "queue full");
    conn->sendStringMessage("silent");
    EXPECT_EQ(notes.description(3), "Write Error");
    // Without the page at all, every call answers nothing.
    page->setAvailable(false);
    conn->sendStringMessage("x");
    EXPECT_EQ(notes.description(4), "Write Error");
}

TEST_F(PageTransport, TheFrameTextCountsCharactersNotBytes) {
    rt::ByteArray b;
    b.writeUTFBytes("VkzR");
    // The length field is left at 0, so the 6 in the result must be counted from the text: 2 units
    // for the emoji plus 4 for \" pig\", against 8 bytes in UTF-8.
    b.writeUnsignedInt(0);
    b.writeUTFBytes("\xf0\x9f\x90\x96 pig");  // one character outside the basic plane: two units
    EXPECT_EQ(OfflineConnection::frameAsText(b), "VkzR00000006\xf0\x9f\x90\x96 pig");
}
