/*
 * Checks a non-blocking TCP socket against a real peer on loopback. The peer runs on its own
 * thread and reports back through atomics, while the socket does its work only as the test pumps
 * the runtime. Events is attached to the socket before connect() and records what is dispatched,
 * so a test waits with pumpUntil for a count or a byte total and then compares the recorded order.
 * Where an event must not come, extra turns are pumped first, to give a late one the chance to
 * show up.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>

#include "Loopback.h"
#include "Pump.h"
#include "platform/core/Runtime.h"
#include "platform/services/Socket.h"

using namespace rt;
using svctest::pumpUntil;

namespace {

// A TCP peer on loopback, on its own thread: echoes what it gets, says
// "bye" and closes (plainly, or by resetting the connection), or floods:
// sends floodBytes of a counting pattern as fast as the connection takes
// them, then closes.
class Peer {
public:
    enum class Kind { Echo, SayByeAndClose, SayByeAndReset, Flood };
    // This is 8388608 bytes, far more than the unread cap the flood test sets, so the peer cannot
    // finish while the reader is held back.
    static constexpr std::size_t floodBytes = 8u << 20;
    // The value depends only on the offset in the stream and repeats every 251 bytes: offset 35
    // gives 245, offset 36 gives 252 % 251 = 1. As 251 does not divide the 65536-byte chunks, a
    // lost or swapped chunk breaks the pattern.
    static char floodByte(std::size_t i) { return static_cast<char>(i * 7 % 251); }
    // Listening starts before the thread does, so port() is valid as soon as the constructor
    // returns and run() finds fd_ and port_ already set.
    explicit Peer(Kind kind) : kind_(kind) {
        fd_ = svctest::listenLoopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: the thread must see stop_ and be joined before the listening descriptor
    // it accepts on is closed.
    ~Peer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    int accepted() const { return accepted_; }
    bool saidBye() const { return saidBye_; }
    // Counts the bytes that send() accepted, which may still sit in the connection's buffers; it
    // says nothing about what the socket has read.
    std::size_t sent() const { return sent_; }
    // The resetting peer waits for this, so that its data and reset never
    // race the connect that the test first waits to see.
    void goAhead() { goAhead_ = true; }

private:
    // Serves one connection at a time, and the next is accepted only after the current one is
    // closed. Waits for a connection or for data last at most 20 ms, so that stop_ is looked at
    // again.
    void run() {
        while (!stop_) {
            const int c = svctest::acceptWithin(fd_, 20);
            if (c < 0) continue;
            ++accepted_;
            if (kind_ == Kind::Flood) {
                flood(c);
                ::close(c);
                continue;
            }
            if (kind_ != Kind::Echo) {
                while (kind_ == Kind::SayByeAndReset && !goAhead_ && !stop_) ::poll(nullptr, 0, 1);
                ::send(c, "bye", 3, MSG_NOSIGNAL);
                // A linger time of zero makes close() drop the connection with a reset, so the
                // client sees "bye" followed by an error rather than an end of stream.
                if (kind_ == Kind::SayByeAndReset) {
                    linger now{1, 0};  // close with a reset instead of a goodbye
                    setsockopt(c, SOL_SOCKET, SO_LINGER, &now, sizeof now);
                }
                ::close(c);
                // Set only after close(), so a test that reads true knows that both the data and
                // the ending have been issued.
                saidBye_ = true;
                continue;
            }
            char buf[65536];
            while (!stop_) {
                pollfd q{c, POLLIN, 0};
                // A timeout is no end of the connection: the loop goes round to check stop_ and
                // polls again.
                if (::poll(&q, 1, 20) <= 0) continue;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                ssize_t off = 0;
                // send() may take fewer bytes than offered, so the rest is sent from off onwards.
                // The call blocks while the client does not read, and during that time the peer
                // reads nothing either.
                while (off < n) {
                    ssize_t w = ::send(c, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    off += w;
                }
            }
            ::close(c);
        }
    }
    // Writes the pattern until floodBytes have been accepted, the test stops the peer, or the
    // connection fails. sent_ serves both as the progress the test reads and as the stream offset
    // for the next chunk.
    void flood(int c) {
        int small = 64 * 1024;  // so that the connection holds little of the flood
        setsockopt(c, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        std::string chunk(65536, 0);
        while (sent_ < floodBytes && !stop_) {
            const std::size_t n = std::min(chunk.size(), floodBytes - sent_);
            // At this point sent_ is the stream offset of chunk[0], since the inner loop has sent
            // the whole previous chunk.
            for (std::size_t i = 0; i < n; ++i) chunk[i] = floodByte(sent_ + i);
            std::size_t off = 0;
            while (off < n && !stop_) {
                pollfd q{c, POLLOUT, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                // MSG_DONTWAIT keeps the thread from blocking in send() when the buffer has less
                // room than the chunk needs, so stop_ is still noticed while the client is not
                // reading.
                const ssize_t w = ::send(c, chunk.data() + off, n - off, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                if (w <= 0) return;
                off += static_cast<std::size_t>(w);
                sent_ += static_cast<std::size_t>(w);
            }
        }
    }
    Kind kind_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<bool> saidBye_{false};
    std::atomic<bool> goAhead_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

// Records the types in dispatch order. The listeners hold this, so the object has to stay at its
// address for as long as the socket can dispatch.
struct Events {
    std::vector<std::string> types;
    std::string lastError;
    EventDispatcher* lastTarget = nullptr;
    explicit Events(Socket& s) {
        for (const char* t : {ev::CONNECT, ev::CLOSE, ev::IO_ERROR, ev::SOCKET_DATA})
            s.addEventListener(t, [this](Event& e) {
                types.push_back(e.type());
                lastTarget = e.target();
                // Only events that carry text change lastError; a later CONNECT or CLOSE without
                // text leaves the earlier message in place.
                if (auto* te = dynamic_cast<TextEvent*>(&e)) lastError = te->text;
            });
    }
    int count(const std::string& t) const { return static_cast<int>(std::count(types.begin(), types.end(), t)); }
};

// Binds to port 0, which makes the system pick a free port, reads the number back and closes the
// descriptor. listen() is never called, so a connection to that port is refused.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

class SocketTest : public ::testing::Test {
protected:
    Runtime runtime{std::make_unique<ManualClock>()};
};

TEST_F(SocketTest, ConnectsWritesAndReadsBackThroughAnEchoPeer) {
    Peer peer(Peer::Kind::Echo);
    Socket s;
    Events ev(s);
    s.connect("127.0.0.1", peer.port());
    // connect() only starts the attempt: even on loopback neither the event nor the connected
    // state may appear before a turn has run.
    EXPECT_TRUE(ev.types.empty());
    EXPECT_FALSE(s.connected());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return ev.count(ev::CONNECT) == 1; }));
    EXPECT_TRUE(s.connected());
    EXPECT_EQ(ev.lastTarget, &s);

    ByteArray frame;
    frame.writeUTFBytes("VkzR");
    frame.writeUnsignedInt(5);
    frame.writeUTFBytes("hello");
    s.writeBytes(frame);
    s.flush();
    // TCP keeps no message borders, so the echo may come in several pieces. The wait is for the
    // total, and the number of SOCKET_DATA events is only bounded from below.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return s.bytesAvailable() >= frame.length(); }));
    EXPECT_GE(ev.count(ev::SOCKET_DATA), 1);
    ByteArray got;
    s.readBytes(got);
    EXPECT_EQ(got, frame);
    EXPECT_EQ(s.bytesAvailable(), 0u);
}

TEST_F(SocketTest, LargeWritesGoOutOverSeveralTurns) {
    Peer peer(Peer::Kind::Echo);
    Socket s;
    Events ev(s);
    s.connect("localhost", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return s.connected(); }));
    std::string big;
    // Makes 3145728 bytes, more than one send is expected to take. The 26-letter cycle does not
    // line up with blocks whose size is a power of two, so a misplaced block would show.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) big += static_cast<char>('a' + i % 26);
    s.writeUTFBytes(big);
    s.flush();
    std::string back;
    ASSERT_TRUE(pumpUntil(runtime, [&] {
        // Reading on each turn is needed for progress: the echo peer stops reading while its own
        // send() is blocked by a client that does not take the data.
        if (s.bytesAvailable()) back += s.readUTFBytes(s.bytesAvailable());
        return back.size() >= big.size();
    }, 60000));
    EXPECT_EQ(back, big);
    EXPECT_EQ(s.bytesPending(), 0u);
}

TEST_F(SocketTest, APeerThatClosesDeliversItsDataThenClose) {
    Peer peer(Peer::Kind::SayByeAndClose);
    Socket s;
    Events ev(s);
    s.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return ev.count(ev::CLOSE) == 1; }));
    const std::vector<std::string> order = {ev::CONNECT, ev::SOCKET_DATA, ev::CLOSE};
    EXPECT_EQ(ev.types, order);
    // The unread bytes outlive the connection: "bye" can still be read after CLOSE, while writing
    // and flushing throw.
    EXPECT_EQ(s.readUTFBytes(3), "bye");
    EXPECT_FALSE(s.connected());
    EXPECT_THROW(s.writeUTFBytes("late"), SocketError);
    EXPECT_THROW(s.flush(), SocketError);
}

TEST_F(SocketTest, DataBeforeAResetArrivesOnceThenClose) {
    Peer peer(Peer::Kind::SayByeAndReset);
    Socket s;
    Events ev(s);
    s.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return ev.count(ev::CONNECT) == 1; }));
    peer.goAhead();
    // Data and reset are both in before the socket reads again.
    for (int i = 0; i < 5000 && !peer.saidBye(); ++i) ::poll(nullptr, 0, 1);
    ASSERT_TRUE(peer.saidBye());
    // Either ending stops the wait, so a wrong IO_ERROR fails the order check below instead of
    // running into the time limit.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return ev.count(ev::CLOSE) + ev.count(ev::IO_ERROR) == 1; }));
    // Further turns would bring out a second delivery of the data or a second ending.
    svctest::pumpTurns(runtime, 5);
    const std::vector<std::string> order = {ev::CONNECT, ev::SOCKET_DATA, ev::CLOSE};
    EXPECT_EQ(ev.types, order);
    EXPECT_EQ(s.readUTFBytes(3), "bye");
}

TEST_F(SocketTest, HostNamesAreResolvedWithoutHoldingUpTheLoop) {
    Peer peer(Peer::Kind::Echo);
    Socket s;
    Events ev(s);
    s.connect("localhost", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !ev.types.empty(); }));
    ASSERT_EQ(ev.types, std::vector<std::string>{ev::CONNECT}) << ev.lastError;
    s.writeUTFBytes("ping");
    s.flush();
    ASSERT_TRUE(pumpUntil(runtime, [&] { return s.bytesAvailable() == 4; }));
    EXPECT_EQ(s.readUTFBytes(4), "ping");

    Socket unknown;
    Events eu(unknown);
    // The .invalid top-level domain is reserved and never resolves, so the failure does not depend
    // on the network the test runs in.
    unknown.connect("no-such-host.invalid", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !eu.types.empty(); }));
    ASSERT_EQ(eu.types, std::vector<std::string>{ev::IO_ERROR});
    EXPECT_NE(eu.lastError.find("cannot resolve host"), std::string::npos) << eu.lastError;
}

TEST_F(SocketTest, ALookupGivenUpIsQuiet) {
    // Closed, reconnected or destroyed while its name is being resolved: no
    // event of that lookup ever arrives, and nothing is left behind.
    Peer peer(Peer::Kind::Echo);
    // One socket is closed during its lookup, one is pointed at another host, and the one in the
    // inner scope is destroyed. No turn runs between these steps, so no result can have been
    // delivered yet.
    Socket closed, reused;
    Events ec(closed), er(reused);
    closed.connect("localhost", peer.port());
    closed.close();
    reused.connect("no-such-host.invalid", peer.port());
    reused.connect("localhost", peer.port());
    {
        Socket dropped;
        dropped.connect("localhost", peer.port());
    }
    ASSERT_TRUE(pumpUntil(runtime, [&] { return er.count(ev::CONNECT) == 1; }));
    // The lookups end in no fixed order; these turns let results of the abandoned ones arrive
    // after the good connection is up.
    svctest::pumpTurns(runtime, 20);
    EXPECT_TRUE(ec.types.empty());
    EXPECT_EQ(er.types, std::vector<std::string>{ev::CONNECT});
}

TEST_F(SocketTest, RefusedConnectionIsAnIoError) {
    Socket s;
    Events ev(s);
    s.connect("127.0.0.1", closedPort());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !ev.types.empty(); }));
    svctest::pumpTurns(runtime, 5);
    ASSERT_EQ(ev.types, std::vector<std::string>{ev::IO_ERROR});
    // rfind() with position 0 matches only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(ev.lastError.rfind("Error #2031: Socket Error. URL: 127.0.0.1", 0), 0u);
}

TEST_F(SocketTest, BadArgumentsThrowAndNeverDispatch) {
    Socket s;
    Events ev(s);
    // These values lie just outside the valid range of 1 to 65535, at both ends, plus a negative
    // one. They are rejected in the call itself, not through an event.
    for (int port : {0, -1, 65536}) EXPECT_THROW(s.connect("127.0.0.1", port), SocketError);
    EXPECT_THROW(s.connect("", 80), SocketError);
    EXPECT_THROW(s.writeByte(1), SocketError);
    svctest::pumpTurns(runtime, 3);
    EXPECT_TRUE(ev.types.empty());
}

TEST_F(SocketTest, EachSocketHasItsOwnIdAndAClosedOneStaysQuiet) {
    Peer peer(Peer::Kind::Echo);
    Socket a, b;
    EXPECT_NE(a.id(), b.id());
    Events ea(a), eb(b);
    a.connect("127.0.0.1", peer.port());
    a.close();  // replaced before it came up
    b.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return eb.count(ev::CONNECT) == 1; }));
    svctest::pumpTurns(runtime, 10);
    EXPECT_TRUE(ea.types.empty());

    // Reconnecting one socket drops the events of its earlier connection.
    b.writeUTFBytes("x");
    b.flush();
    // No turn has run since the flush, so an echo of "x" could only surface after this call, as an
    // event of the connection that has been replaced.
    b.connect("127.0.0.1", closedPort());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return eb.count(ev::IO_ERROR) == 1; }));
    EXPECT_EQ(eb.count(ev::SOCKET_DATA), 0);
}

TEST_F(SocketTest, AFloodIsReadWithinABudgetATurnAndHeldAtTheUnreadCap) {
    // A peer that sends 8 MiB as fast as it can: one turn reads at most the
    // budget, reading stops while the cap of unread bytes is reached, and
    // the owner still gets every byte, in order, then the close.
    Peer peer(Peer::Kind::Flood);
    Socket s;
    Events ev(s);
    // At 16 KiB a turn, the cap of 256 KiB is reached after 16 full turns.
    s.setReadBudget(16 * 1024);
    s.setMaxUnreadBytes(256 * 1024);
    s.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pumpUntil(runtime, [&] { return s.connected(); }));
    // Until the connection is full and the peer waits on it.
    std::size_t before = 0;
    // The runtime is not run here, so the socket reads nothing. The loop ends once at least 64 KiB
    // are sent and the count has stood still for a 5 ms wait, or after 5000 tries.
    for (int i = 0; i < 5000 && (peer.sent() < 64 * 1024 || peer.sent() != before); ++i) {
        before = peer.sent();
        ::poll(nullptr, 0, 5);
    }
    runtime.runOnce();
    EXPECT_GT(s.bytesAvailable(), 0u);
    EXPECT_LE(s.bytesAvailable(), 16u * 1024) << "one turn reads at most its budget";

    // Fifty turns could read 800 KiB by the budget alone, so stopping at exactly 256 KiB shows the
    // cap at work.
    svctest::pumpTurns(runtime, 50);
    EXPECT_EQ(s.bytesAvailable(), 256u * 1024) << "reading waits at the cap";
    EXPECT_LT(peer.sent(), Peer::floodBytes) << "the peer is held back by the connection";
    EXPECT_EQ(ev.count(ev::CLOSE), 0);

    s.setReadBudget(0);  // the default budget, larger than the cap
    std::size_t got = 0, most = 0;
    bool inOrder = true;
    ASSERT_TRUE(pumpUntil(runtime, [&] {
        // Taken before the buffer is drained, so most is the largest amount found waiting at the
        // start of a check.
        most = std::max(most, s.bytesAvailable());
        ByteArray part;
        if (s.bytesAvailable()) s.readBytes(part);
        // got moves on only while the bytes match, so a mismatch before the last byte keeps the
        // wait from succeeding; the inOrder check afterwards covers the last byte too.
        for (std::size_t i = 0; i < part.length(); ++i)
            inOrder = inOrder && static_cast<char>(part.data()[i]) == Peer::floodByte(got++);
        return got == Peer::floodBytes && ev.count(ev::CLOSE) == 1;
    }, 200000));
    EXPECT_TRUE(inOrder);
    EXPECT_LE(most, 256u * 1024);
    EXPECT_EQ(ev.types.back(), ev::CLOSE);
}
