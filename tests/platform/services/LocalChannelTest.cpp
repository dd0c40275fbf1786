/*
 * Tests LocalChannel, which carries method calls between processes by channel name, over Unix
 * sockets in a folder. Tests that send record the sender's events in Outcomes and turn the loop
 * with pumpUntil or pumpTurns until the expected number of events is in. The runtime's clock is
 * manual, so a timeout on it happens only where a test advances it. The first test talks to a real
 * second process started by PeerProcess; several others play the odd peer with raw sockets bound
 * or connected to a channel's .sock file.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Pump.h"
#include "platform/core/Runtime.h"
#include "platform/services/LocalChannel.h"

namespace fs = std::filesystem;
using namespace rt;
using svctest::pumpUntil;

extern char** environ;

namespace {

// Collects the events a sending channel reports, in order of arrival within each list. The
// listeners hold this, so the object has to stay where it was built and outlive the turns that may
// fire them.
struct Outcomes {
    std::vector<std::pair<std::string, std::string>> statuses;  // (level, code)
    std::vector<std::string> security;
    explicit Outcomes(LocalChannel& c) {
        c.addEventListener(ev::STATUS, [this](Event& e) {
            auto& s = static_cast<StatusEvent&>(e);
            statuses.emplace_back(s.level, s.code);
        });
        c.addEventListener(ev::SECURITY_ERROR, [this](Event& e) {
            security.push_back(static_cast<TextEvent&>(e).text);
        });
    }
    std::size_t total() const { return statuses.size() + security.size(); }
};

// Gives each test a socket folder of its own and a runtime on a manual clock. The folder and the
// local domain are static settings of LocalChannel, so TearDown puts them back for the next test.
// Channels are locals of the test body and end before runtime does.
class LocalChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs side by side out of each other's folder, and a
        // leftover of the same name is removed.
        folder = fs::temp_directory_path() / ("rt-lc-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        LocalChannel::setFolder(folder);
    }
    void TearDown() override {
        LocalChannel::setFolder({});
        LocalChannel::setLocalDomain("localhost");
        fs::remove_all(folder);
    }
    Runtime runtime{std::make_unique<ManualClock>()};
    fs::path folder;
};

// A second process that listens on a channel (see ChannelPeer.cpp).
class PeerProcess {
public:
    // Starts the peer with its standard output on a pipe and waits for its first words. ready() is
    // false when the pipe fails or the output does not start with ready.
    PeerProcess(const fs::path& folder, const std::string& listen, const std::string& reply) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string f = folder.string();
        char* argv[] = {const_cast<char*>(CHANNEL_PEER), const_cast<char*>("listen"), f.data(),
                        const_cast<char*>(listen.c_str()), const_cast<char*>(reply.c_str()), nullptr};
        ::posix_spawn(&pid_, CHANNEL_PEER, &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // The parent's write end is closed by now, so the read ends with 0 if the peer exits
        // without a word instead of blocking for good.
        char buf[64] = {0};
        ssize_t n = ::read(out[0], buf, sizeof buf - 1);  // blocks until the peer listens or fails
        ::close(out[0]);
        ready_ = n > 0 && std::string(buf, static_cast<std::size_t>(n)).rfind("ready", 0) == 0;
    }
    ~PeerProcess() {
        // pid_ is -1 once ended() has reaped the peer, so no signal goes to a process id that may
        // have been reused.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    // Waits (bounded) for the peer to end by itself.
    bool ended(Runtime& r) {
        // WNOHANG keeps the loop turning while the peer is still up, so a call already sent, such
        // as quit, can get through.
        return pumpUntil(r, [&] {
            int st;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            return false;
        });
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace

TEST_F(LocalChannelTest, TwoProcessesCallEachOthersMethods) {
    // Each direction has its own name: the peer listens on _hogpileChatIn and its answers come
    // back to inbox on _hogpileChatOut.
    LocalChannel inbox, outbox;
    std::vector<ValueList> pongs;
    auto client = std::make_shared<ChannelMethods>();
    client->on("pong", [&](const ValueList& args) { pongs.push_back(args); });
    inbox.setClient(client);
    inbox.connect("_hogpileChatOut");

    PeerProcess peer(folder, "_hogpileChatIn", "_hogpileChatOut");
    ASSERT_TRUE(peer.ready());

    Outcomes out(outbox);
    // The NaN comes back in pongs[0], so the comparison below holds only if Value counts two NaNs
    // as equal, which double does not.
    const ValueList args = {Value("addPlayer"), Value(3), Value(true), Value(std::nan("")),
                            Value::object({{"name", "Ellie"}, {"pic", "http://x/y.png"}}),
                            Value::array({1, 2})};
    outbox.send("_hogpileChatIn", "ping", args);
    EXPECT_EQ(out.total(), 0u) << "the outcome arrives from the loop, not inside send";
    ASSERT_TRUE(pumpUntil(runtime, [&] { return !pongs.empty() && out.total() == 1; }));
    EXPECT_EQ(out.statuses[0], std::make_pair(std::string("status"), std::string("delivered")));
    EXPECT_EQ(pongs[0], args);

    // A method the client does not offer is refused and never called;
    // the peer goes on answering.
    outbox.send("_hogpileChatIn", "removeAllPlayers");
    outbox.send("_hogpileChatIn", "ping", {Value("again")});
    ASSERT_TRUE(pumpUntil(runtime, [&] { return pongs.size() == 2 && out.total() == 3; }));
    EXPECT_EQ(out.statuses[1], std::make_pair(std::string("error"), std::string("refused")));
    EXPECT_EQ(out.statuses[2].first, "status");
    EXPECT_EQ(pongs[1], ValueList{Value("again")});

    outbox.send("_hogpileChatIn", "quit");
    EXPECT_TRUE(peer.ended(runtime));
    // Nobody listens any more.
    outbox.send("_hogpileChatIn", "ping");
    // Five outcomes in all: three from above, one for quit and one for this ping.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 5; }));
    EXPECT_EQ(out.statuses.back(), std::make_pair(std::string("error"), std::string("noListener")));
}

TEST_F(LocalChannelTest, NamesAreHeldByOneListenerAtATime) {
    LocalChannel a, b;
    a.connect("mConsole");
    EXPECT_THROW(a.connect("other"), LocalChannelError) << "already connected";
    EXPECT_THROW(b.connect("MCONSOLE"), LocalChannelError) << "names ignore case";
    EXPECT_THROW(b.connect(""), LocalChannelError);
    a.close();
    EXPECT_NO_THROW(b.connect("mConsole"));
    EXPECT_TRUE(b.isConnected());

    // The socket file of a listener that died without cleaning up is taken over.
    const fs::path stale = folder / "stale.sock";
    // bind creates the socket file and close does not remove it, which leaves what a crashed
    // listener would.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(stale));
    LocalChannel c;
    EXPECT_NO_THROW(c.connect("stale"));

    // A live listener that takes no calls, its queue full: the name is in
    // use, and finding that out does not wait for it.
    const fs::path busy = folder / "busy.sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", busy.c_str());
    int held = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(held, 0), 0);
    std::vector<int> callers;
    // Non-blocking, so a connect to the full queue fails at once; a blocking one would hang the
    // test. 64 only bounds the loop.
    for (int i = 0; i < 64; ++i) {
        int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const bool queued = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        callers.push_back(s);
        if (!queued) break;  // the queue is full
    }
    LocalChannel d;
    EXPECT_THROW(d.connect("busy"), LocalChannelError);
    EXPECT_TRUE(fs::exists(busy)) << "a live listener's socket stays";
    for (int s : callers) ::close(s);
    ::close(held);
}

TEST_F(LocalChannelTest, SenderDomainsAreCheckedAndOddCallsRefused) {
    LocalChannel listener, sender;
    int calls = 0;
    auto client = std::make_shared<ChannelMethods>();
    client->on("hit", [&](const ValueList&) { ++calls; });
    listener.setClient(client);
    listener.connect("pane");
    Outcomes out(sender);

    LocalChannel::setLocalDomain("games.example.com");
    // listener has allowed no domain yet, so the call ends as a security error and hit is not run.
    sender.send("pane", "hit");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 1; }));
    ASSERT_EQ(out.security.size(), 1u);
    EXPECT_EQ(calls, 0);

    listener.allowDomain({"games.example.com"});
    sender.send("pane", "hit");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 2; }));
    // Two more turns let the call reach the client if the outcome came first, and would show a
    // call made twice.
    svctest::pumpTurns(runtime, 2);
    EXPECT_EQ(calls, 1);

    // These calls throw inside send and add no event, which is why the next awaited total is 3.
    EXPECT_THROW(sender.send("pane", "connect"), LocalChannelError);
    EXPECT_THROW(sender.send("pane", ""), LocalChannelError);
    EXPECT_THROW(sender.send("", "hit"), LocalChannelError);
    EXPECT_THROW(sender.send("pane", "hit", {Value(std::string(LocalChannel::kMaxMessageBytes + 1, 'x'))}),
                 LocalChannelError);

    // Garbage on the socket is dropped; the listener keeps serving.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder / "pane.sock").c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const unsigned char junk[] = {0, 0, 0, 3, 0xff, 0xfe, 0xfd};
    ASSERT_EQ(::write(fd, junk, sizeof junk), static_cast<ssize_t>(sizeof junk));
    svctest::pumpTurns(runtime, 5);
    ::close(fd);
    sender.send("pane", "hit");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 3; }));
    svctest::pumpTurns(runtime, 2);
    EXPECT_EQ(calls, 2);
}

TEST_F(LocalChannelTest, TheFolderIsPrivate) {
    ASSERT_TRUE(LocalChannel::folder().has_value());
    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(LocalChannel::folder().has_value());
    ::stat(folder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder open to others is closed again";

    // A symbolic link in place of the folder is not trusted.
    fs::remove_all(folder);
    fs::create_directories(folder.string() + "-real");
    fs::create_symlink(folder.string() + "-real", folder);
    EXPECT_FALSE(LocalChannel::folder().has_value());
    LocalChannel c;
    // The same refused folder shows in two ways: connect throws, while send reports an error event
    // from the loop.
    EXPECT_THROW(c.connect("x"), LocalChannelError);
    Outcomes out(c);
    c.send("x", "m");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 1; }));
    EXPECT_EQ(out.statuses[0].first, "error");
    fs::remove(folder);
    fs::remove_all(folder.string() + "-real");
}

TEST_F(LocalChannelTest, AListenerThatNeverAnswersTimesOutOnTheRuntimeClock) {
    // A socket that accepts calls and never answers them.
    ASSERT_TRUE(LocalChannel::folder().has_value());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder / "mute.sock").c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connects into this queue with no accept, so the sender gets through and
    // then waits for a reply.
    ASSERT_EQ(::listen(fd, 4), 0);

    LocalChannel sender;
    Outcomes out(sender);
    sender.send("mute", "hello");
    svctest::pumpTurns(runtime, 20);
    EXPECT_EQ(out.total(), 0u) << "no answer yet, and the clock has not moved";
    runtime.advance(LocalChannel::kReplyTimeoutMs + 1);
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 1; }));
    EXPECT_EQ(out.statuses[0], std::make_pair(std::string("error"), std::string("timeout")));
    ::close(fd);
}

TEST_F(LocalChannelTest, ACallerThatSaysNothingIsDroppedInTime) {
    LocalChannel listener;
    int calls = 0;
    auto client = std::make_shared<ChannelMethods>();
    client->on("hit", [&](const ValueList&) { ++calls; });
    listener.setClient(client);
    listener.connect("busy");

    // Callers that connect and stay silent, more than the listener serves at once.
    std::vector<int> silent;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder / "busy.sock").c_str());
    for (int i = 0; i < 40; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        silent.push_back(fd);
        // The turn lets the listener take the caller in; connect blocks here, and the listener
        // runs on this same thread, so a full queue would stop both.
        svctest::pumpTurns(runtime, 1);
    }
    runtime.advance(LocalChannel::kReplyTimeoutMs + 1);
    svctest::pumpTurns(runtime, 3);

    LocalChannel sender;
    Outcomes out(sender);
    // The silent sockets are still open, so any room for this call comes from the listener having
    // dropped them.
    sender.send("busy", "hit");
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 1; }));
    EXPECT_EQ(out.statuses[0].first, "status");
    svctest::pumpTurns(runtime, 2);
    EXPECT_EQ(calls, 1);
    for (int fd : silent) ::close(fd);
}

TEST_F(LocalChannelTest, IdleCallersNeverLockOutARealOne) {
    LocalChannel listener;
    int calls = 0;
    auto client = std::make_shared<ChannelMethods>();
    client->on("hit", [&](const ValueList&) { ++calls; });
    listener.setClient(client);
    listener.connect("held");

    // More idle callers than the listener serves, some with half a call,
    // and the clock does not move: a real call still gets through.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder / "held.sock").c_str());
    std::vector<int> idle;
    // Eight more than kMaxCallers, and every third one (0, 3, 6 and so on) has sent two bytes, so
    // both wholly silent and half-finished callers are covered.
    for (std::size_t i = 0; i < LocalChannel::kMaxCallers + 8; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (i % 3 == 0) {
            ASSERT_EQ(::write(fd, "\0\0", 2), 2);  // the start of a length
        }
        idle.push_back(fd);
        svctest::pumpTurns(runtime, 1);
    }
    LocalChannel sender;
    Outcomes out(sender);
    sender.send("held", "hit");
    // No deadline can have passed, so the listener has to make room in another way than by timing
    // out.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return out.total() == 1; }));
    ASSERT_EQ(out.statuses.size(), 1u);
    EXPECT_EQ(out.statuses[0], std::make_pair(std::string("status"), std::string("delivered")));
    svctest::pumpTurns(runtime, 2);
    EXPECT_EQ(calls, 1);

    // The idle callers still held go at the first-call deadline, long
    // before a reply's.
    auto open = [](int fd) {
        char c;
        // EAGAIN means connected with nothing to read. A caller the listener has closed gives 0,
        // or an error such as ECONNRESET, and counts as not open.
        return ::recv(fd, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    };
    EXPECT_TRUE(open(idle.back()));
    runtime.advance(LocalChannel::kFirstFrameTimeoutMs + 1);
    svctest::pumpTurns(runtime, 2);
    // Shows that the advance above stayed short of the reply timeout, so it is the first-call
    // deadline that closed these.
    ASSERT_LT(LocalChannel::kFirstFrameTimeoutMs + 1, LocalChannel::kReplyTimeoutMs);
    for (int fd : idle) EXPECT_FALSE(open(fd)) << "caller " << fd << " is still held";
    for (int fd : idle) ::close(fd);
}
