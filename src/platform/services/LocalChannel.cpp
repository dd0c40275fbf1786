/*
 * Carries method calls between programs of one user over Unix stream sockets, with one socket file
 * per channel name in a private folder. A message is a length-prefixed CBOR value, and a
 * connection carries one call and one reply. connect opens the listener and send queues a call;
 * both register the poller, which does the remaining work. The sockets do not block, so unfinished
 * work stays in incoming_ or outgoing_ until a later turn. Client calls and events are posted to
 * the runtime and checked against life_ before they run.
 */
#include "platform/services/LocalChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/services/Json.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

std::string& domainSetting() {
    static std::string d = "localhost";
    return d;
}

fs::path& folderOverride() {
    static fs::path p;
    return p;
}

// The folder exists (made when missing), is a real folder owned by us and
// open to nobody else.
bool privateFolder(const fs::path& p) {
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
        Log::line("local channels: cannot create " + p.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat st{};
    // lstat does not follow links, so a symbolic link is refused even when it leads to a folder.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Log::line("local channels: " + p.string() + " is not a folder; channels are off");
        return false;
    }
    if (st.st_uid != ::getuid()) {
        Log::line("local channels: " + p.string() + " belongs to another user; channels are off");
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0) {
        Log::line("local channels: " + p.string() + " is open to others and cannot be closed; channels are off");
        return false;
    }
    return true;
}

// A file name for a channel name: names are not case-sensitive; unsafe
// bytes are escaped; names too long for a socket address are hashed.
std::string socketFileName(const std::string& name) {
    // "My Chat" becomes "my%20chat.sock", and '/' becomes %2f, so a name cannot point outside the
    // folder. The name must not be empty, because front() below needs a first byte; connect and
    // send check that.
    std::string out;
    for (unsigned char c : name) {
        unsigned char l = static_cast<unsigned char>(std::tolower(c));
        if (std::isalnum(l) || l == '.' || l == '_' || l == '-') out += static_cast<char>(l);
        else {
            static const char* hex = "0123456789abcdef";
            out += '%';
            out += hex[l >> 4];
            out += hex[l & 15];
        }
    }
    // The length is that of the escaped text: 21 blanks make 63 characters and are hashed. A
    // leading dot is hashed too, so no channel gets a hidden file.
    if (out.size() > 60 || out.front() == '.') {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the lowered name
        for (unsigned char c : name) {
            h ^= static_cast<unsigned char>(std::tolower(c));
            h *= 1099511628211ull;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "h%016llx", static_cast<unsigned long long>(h));
        out = buf;
    }
    return out + ".sock";
}

bool makeAddress(const fs::path& p, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    const std::string s = p.string();
    if (s.size() >= sizeof addr.sun_path) {
        Log::line("local channels: socket path too long: " + s);
        return false;
    }
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

std::vector<std::uint8_t> frameOf(const Value& v) {
    std::vector<std::uint8_t> body = json::encodeBinary(v);
    const auto n = static_cast<std::uint32_t>(body.size());
    // Four bytes, highest first, give the length of the body without themselves: a body of 300
    // bytes is preceded by 0, 0, 1, 44.
    body.insert(body.begin(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    return body;
}

// Reads what is there into buf; false when the peer is gone or failed.
bool readSome(int fd, std::vector<std::uint8_t>& buf, bool& eof) {
    std::uint8_t tmp[16384];
    // Reads until the socket has nothing more for now. An orderly close sets eof but still returns
    // true, so that a whole frame which arrived just before it can be used.
    for (;;) {
        ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
        if (n > 0) {
            buf.insert(buf.end(), tmp, tmp + n);
            if (buf.size() > LocalChannel::kMaxMessageBytes + 4) return false;
            continue;
        }
        if (n == 0) {
            eof = true;
            return true;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// A whole frame at the start of buf: its value. Sets bad for a frame that
// is too long or does not decode.
std::optional<Value> takeFrame(const std::vector<std::uint8_t>& buf, bool& bad) {
    // An empty result with bad unset means that more bytes are needed. buf is left as it is, and
    // bytes after the first frame are ignored.
    if (buf.size() < 4) return std::nullopt;
    const std::uint32_t n = (std::uint32_t(buf[0]) << 24) | (std::uint32_t(buf[1]) << 16) |
                            (std::uint32_t(buf[2]) << 8) | std::uint32_t(buf[3]);
    if (n > LocalChannel::kMaxMessageBytes) {
        bad = true;
        return std::nullopt;
    }
    if (buf.size() < 4 + std::size_t(n)) return std::nullopt;
    auto v = json::decodeBinary(buf.data() + 4, n);
    if (!v) bad = true;
    return v;
}

// True does not mean that everything went out: when the socket is full, sent stays short of
// out.size() and the next call goes on from there. MSG_NOSIGNAL turns a vanished peer into an
// error return, where SIGPIPE could end the process.
bool sendSome(int fd, const std::vector<std::uint8_t>& out, std::size_t& sent) {
    while (sent < out.size()) {
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

}  // namespace

// One accepted connection. Bytes gather in in until a whole call is there; then answered is set
// and out is written. finished marks it for removal. It owns fd, so erasing it closes the
// connection.
struct LocalChannel::Incoming {
    int fd = -1;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;
    bool answered = false;
    bool finished = false;
    std::int64_t deadline = 0;  // a caller without its whole call is dropped then
    ~Incoming() {
        if (fd >= 0) ::close(fd);
    }
};

// One queued call. fd is -1 while there is no connection, and deadline is 0 until the call reaches
// the front of the queue.
struct LocalChannel::Outgoing {
    std::string name;
    std::string method;
    std::vector<std::uint8_t> frame;
    int fd = -1;
    std::size_t sent = 0;
    std::vector<std::uint8_t> in;
    std::int64_t deadline = 0;
    ~Outgoing() {
        if (fd >= 0) ::close(fd);
    }
};

const std::string& LocalChannel::localDomain() { return domainSetting(); }
void LocalChannel::setLocalDomain(std::string domain) { domainSetting() = std::move(domain); }
void LocalChannel::setFolder(fs::path p) { folderOverride() = std::move(p); }

// The first one set wins: the override, the environment variable, XDG_RUNTIME_DIR, then a folder
// under /tmp named after the user id. Sender and listener meet only if both arrive at the same
// folder. It is worked out afresh on each call.
std::optional<fs::path> LocalChannel::folder() {
    fs::path p = folderOverride();
    if (p.empty()) {
        if (const char* env = std::getenv("HOGPILE_CHANNEL_DIR"); env && *env) p = env;
    }
    if (p.empty()) {
        const char* xdg = std::getenv("XDG_RUNTIME_DIR");
        struct stat st{};
        if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            p = fs::path(xdg) / "hogpile-channels";
        else
            p = fs::path("/tmp") / ("hogpile-channels-" + std::to_string(::getuid()));
    }
    if (!privateFolder(p)) return std::nullopt;
    return p;
}

LocalChannel::LocalChannel() = default;

LocalChannel::~LocalChannel() {
    // Ended first, so that the poller and closures already posted, which hold a watch on life_,
    // find it expired and do not touch the destroyed channel.
    life_.end();
    close();
}

// fire may capture this, because it runs only if the channel still exists when the runtime gets to
// it. Posting also keeps handlers from changing incoming_ or outgoing_ while a poll function is
// working on them.
void LocalChannel::later(std::function<void()> fire) {
    LifeWatch alive = life_.watch();
    Runtime::current().post([alive, fire = std::move(fire)] {
        if (!alive.expired()) fire();
    });
}

void LocalChannel::ensurePoller() {
    if (polling_) return;
    polling_ = true;
    LifeWatch alive = life_.watch();
    poller_ = Runtime::current().addPoller([this, alive] {
        if (!alive.expired()) poll();
    });
}

void LocalChannel::allowDomain(const std::vector<std::string>& domains) {
    for (const auto& d : domains)
        if (std::find(allowed_.begin(), allowed_.end(), d) == allowed_.end()) allowed_.push_back(d);
}

// listenFd_ is set only once the socket listens, so a connect that throws leaves the channel
// unconnected and it can be tried again.
void LocalChannel::connect(const std::string& name) {
    if (name.empty()) throw LocalChannelError("LocalChannel.connect: empty channel name");
    if (listenFd_ >= 0)
        throw LocalChannelError("Error #2082: Connect failed because the object is already connected.");
    auto dir = folder();
    if (!dir) throw LocalChannelError("LocalChannel.connect: no private channel folder");
    const fs::path path = *dir / socketFileName(name);
    sockaddr_un addr;
    if (!makeAddress(path, addr)) throw LocalChannelError("LocalChannel.connect: channel path too long");

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw LocalChannelError(std::string("LocalChannel.connect: ") + std::strerror(errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EADDRINUSE) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            throw LocalChannelError("LocalChannel.connect: " + why);
        }
        // Either a live listener or the socket file of one that died. The
        // probe does not wait: a listener whose queue is full is alive, and
        // waiting for it to take the call could hold the loop for good.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // A refused connection marks a leftover file, which is then unlinked so that the second
        // bind can succeed. errno has to be tested straight after connect, before another call can
        // overwrite it.
        const bool live = probe >= 0 && (::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                                         errno == EAGAIN || errno == EINPROGRESS);
        if (probe >= 0) ::close(probe);
        if (live) {
            ::close(fd);
            throw LocalChannelError("Error #2082: Connect failed because the object is already connected. (\"" +
                                    name + "\" is in use)");
        }
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            throw LocalChannelError("LocalChannel.connect: " + why);
        }
    }
    ::chmod(path.c_str(), 0600);
    struct stat st{};
    // Remembered so that close can tell this socket file from one that another program has since
    // put at the same path.
    socketInode_ = ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    if (::listen(fd, 32) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        throw LocalChannelError("LocalChannel.connect: " + why);
    }
    listenFd_ = fd;
    name_ = name;
    // Copied here: a later setLocalDomain changes what send writes, but not which callers this
    // listener counts as its own.
    ownDomain_ = localDomain();
    socketPath_ = path;
    ++listenGeneration_;
    ensurePoller();
}

void LocalChannel::close() {
    // Drops the callers at once, with any reply not yet sent. outgoing_ is not touched, so calls
    // already queued by send still go out while the channel exists.
    incoming_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // Only remove the file while it is still ours.
        struct stat st{};
        if (::stat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_) ::unlink(socketPath_.c_str());
    }
    // Calls accepted before the close but not yet run carry the old number, and the test in
    // pollIncoming skips them.
    ++listenGeneration_;
    name_.clear();
    socketPath_.clear();
}

// Checks and queues the call; nothing is sent until the poller runs. Bad arguments throw here,
// while delivery failures come later as events.
void LocalChannel::send(const std::string& name, const std::string& method, const ValueList& args) {
    static const char* reserved[] = {"send", "connect", "close", "allowDomain", "allowInsecureDomain",
                                     "client", "domain"};
    if (name.empty()) throw LocalChannelError("LocalChannel.send: empty channel name");
    if (method.empty()) throw LocalChannelError("LocalChannel.send: empty method name");
    for (const char* r : reserved)
        if (method == r) throw LocalChannelError("LocalChannel.send: \"" + method + "\" is a reserved name");
    Value msg = Value::object({{"v", 1}, {"domain", localDomain()}, {"method", method}, {"args", Value::array(args)}});
    auto out = std::make_unique<Outgoing>();
    out->name = name;
    out->method = method;
    out->frame = frameOf(msg);
    if (out->frame.size() - 4 > kMaxMessageBytes)
        throw LocalChannelError("LocalChannel.send: message of " + std::to_string(out->frame.size()) +
                                " bytes is over the limit");
    outgoing_.push_back(std::move(out));
    ensurePoller();
}

void LocalChannel::poll() {
    if (listenFd_ >= 0) pollListener();
    pollOutgoing();
}

// When the listener is full, drops the oldest caller that has not sent its
// call yet, so that idle callers cannot lock out a real one; false when
// every caller is being answered.
bool LocalChannel::makeRoomForCaller() {
    std::erase_if(incoming_, [](const std::unique_ptr<Incoming>& in) { return in->finished; });
    if (incoming_.size() < kMaxCallers) return true;
    // New callers are appended, so the first unanswered one is the oldest.
    auto idle = std::find_if(incoming_.begin(), incoming_.end(),
                             [](const std::unique_ptr<Incoming>& in) { return !in->answered; });
    if (idle == incoming_.end()) return false;
    incoming_.erase(idle);
    Log::line("local channel \"" + name_ + "\": too many callers at once; the oldest idle one dropped");
    return true;
}

void LocalChannel::pollListener() {
    // At most 16 callers are accepted per turn, so that a crowd cannot hold up the loop; others
    // wait in the listen queue.
    for (int i = 0; i < 16; ++i) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!makeRoomForCaller()) {
            Log::line("local channel \"" + name_ + "\": too many callers at once; one dropped");
            ::close(fd);
            continue;
        }
        auto in = std::make_unique<Incoming>();
        in->fd = fd;
        in->deadline = Runtime::current().now() + kFirstFrameTimeoutMs;
        // A sender's call is usually there already: answered at once, the
        // caller is not idle when the next one needs room.
        pollIncoming(*in);
        incoming_.push_back(std::move(in));
    }
    // Callers already finished while being accepted are skipped. Removal waits until this walk is
    // over, because erasing inside it would invalidate the loop's iterators.
    for (auto& in : incoming_)
        if (!in->finished) pollIncoming(*in);
    std::erase_if(incoming_, [](const std::unique_ptr<Incoming>& in) { return in->finished; });
}

void LocalChannel::pollIncoming(Incoming& in) {
    if (!in.answered) {
        bool eof = false;
        if (!readSome(in.fd, in.in, eof)) {
            Log::line("local channel \"" + name_ + "\": a caller sent too much or failed; dropped");
            in.finished = true;
            return;
        }
        bool bad = false;
        auto msg = takeFrame(in.in, bad);
        if (bad) {
            Log::line("local channel \"" + name_ + "\": a malformed message was dropped");
            in.finished = true;
            return;
        }
        // After eof no more bytes can come, so the connection ends at once; otherwise it may wait
        // until its deadline, and in.in keeps what has arrived.
        if (!msg) {
            if (eof) in.finished = true;
            if (Runtime::current().now() > in.deadline) {
                Log::line("local channel \"" + name_ + "\": a caller sent no whole message in time; dropped");
                in.finished = true;
            }
            return;
        }
        in.in.clear();  // one call per connection
        // method, args and domain point into call, so it has to outlive their use; the posted
        // closure takes copies because call is gone when it runs.
        Value call = std::move(*msg);
        const Value* method = call.get("method");
        const Value* args = call.get("args");
        const Value* domain = call.get("domain");
        Value reply;
        if (!method || !method->isString() || !args || !args->isArray() || !domain || !domain->isString()) {
            Log::line("local channel \"" + name_ + "\": a message without method, arguments or domain was dropped");
            reply = Value::object({{"level", "error"}, {"code", "badMessage"}});
        } else {
            const std::string& from = domain->asString();
            const bool allowed = from == ownDomain_ ||
                                 std::find(allowed_.begin(), allowed_.end(), "*") != allowed_.end() ||
                                 std::find(allowed_.begin(), allowed_.end(), from) != allowed_.end();
            const std::string& m = method->asString();
            if (!allowed) {
                Log::line("local channel \"" + name_ + "\": refused a call of \"" + m + "\" from domain \"" + from + "\"");
                reply = Value::object({{"level", "security"}, {"code", "domain"}});
            } else if (!client_ || !client_->offers(m)) {
                Log::line("local channel \"" + name_ + "\": refused a call of \"" + m +
                          "\", which its client does not offer");
                reply = Value::object({{"level", "error"}, {"code", "refused"}});
            } else {
                // "delivered" means accepted and posted, not finished: the reply goes out without
                // waiting for the client, so the sender gets no result back.
                reply = Value::object({{"level", "status"}, {"code", "delivered"}});
                // Held weakly, so a client released before its turn is not kept alive and the call
                // is dropped.
                std::weak_ptr<LocalChannelClient> client = client_;
                const std::uint64_t gen = listenGeneration_;
                ValueList list = args->items();
                later([this, client, gen, m, list] {
                    if (gen != listenGeneration_) return;  // closed meanwhile
                    if (auto c = client.lock()) guarded("local channel client", [&] { c->call(m, list); });
                });
            }
        }
        in.out = frameOf(reply);
        in.answered = true;
    }
    // Also reached in the pass that made the answer, so a short reply can leave at once. A full
    // socket keeps the caller until a later turn.
    if (!sendSome(in.fd, in.out, in.sent) || in.sent == in.out.size()) in.finished = true;
}

void LocalChannel::finishOutgoing(const std::string& level, const std::string& code, const std::string& securityText) {
    // Destroys the front entry, so callers must not use their Outgoing reference afterwards, nor
    // pass arguments that refer into it.
    outgoing_.pop_front();
    if (!securityText.empty()) {
        later([this, securityText] {
            TextEvent e(ev::SECURITY_ERROR, securityText);
            dispatchEvent(e);
        });
        return;
    }
    later([this, level, code] {
        StatusEvent e(code, level);
        dispatchEvent(e);
    });
}

void LocalChannel::pollOutgoing() {
    // One call at a time, so that calls and their answers keep their order.
    while (!outgoing_.empty()) {
        Outgoing& o = *outgoing_.front();
        const std::int64_t now = Runtime::current().now();
        // The time runs from the call's first turn at the front, not from send, and covers
        // connecting, sending and waiting: first seen at 1000, the call ends after 1000 +
        // kReplyTimeoutMs.
        if (o.deadline == 0) o.deadline = now + kReplyTimeoutMs;
        if (o.fd < 0) {
            // Tested on each turn while the listener's queue stays full, which is how such a call
            // comes to its timeout.
            if (now > o.deadline) {
                Log::line("local channel: \"" + o.name + "\" does not take calls; \"" + o.method + "\" dropped");
                finishOutgoing("error", "timeout");
                continue;
            }
            auto dir = folder();
            sockaddr_un addr;
            if (!dir || !makeAddress(*dir / socketFileName(o.name), addr)) {
                finishOutgoing("error", "noListener");
                continue;
            }
            o.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (o.fd < 0) {
                finishOutgoing("error", "noListener");
                continue;
            }
            // A missing socket file or a refused connection fails right away; only a full queue is
            // worth another try. The return below keeps this call at the front, so later ones wait
            // behind it.
            if (::connect(o.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                if (errno == EAGAIN || errno == EINPROGRESS) {
                    ::close(o.fd);  // the listener's queue is full: try again next turn
                    o.fd = -1;
                    return;
                }
                finishOutgoing("error", "noListener");
                continue;
            }
        }
        // A partly sent frame goes on from o.sent in the next turn, over the same connection.
        if (!sendSome(o.fd, o.frame, o.sent)) {
            finishOutgoing("error", "noListener");
            continue;
        }
        bool eof = false;
        if (!readSome(o.fd, o.in, eof)) {
            finishOutgoing("error", "badReply");
            continue;
        }
        bool bad = false;
        auto reply = takeFrame(o.in, bad);
        // Looked at before eof and the deadline: the listener closes once its answer is written,
        // so a good reply and the end of the stream can arrive together.
        if (reply) {
            const std::string level = reply->get("level") ? reply->get("level")->asString() : "";
            const std::string code = reply->get("code") ? reply->get("code")->asString() : "";
            if (level == "security") {
                finishOutgoing("", "", "Error #2044: Unhandled securityError: the channel \"" + o.name +
                                           "\" does not accept calls from domain \"" + localDomain() + "\"");
            } else if (level == "status" || level == "error") {
                finishOutgoing(level, code);
            } else {
                finishOutgoing("error", "badReply");
            }
            continue;
        }
        // A close before the first byte counts as noListener; one in the middle of a frame, or a
        // frame that does not decode, is a badReply.
        if (bad || eof) {
            // A listener that went away without answering.
            finishOutgoing("error", eof && o.in.empty() ? "noListener" : "badReply");
            continue;
        }
        if (now > o.deadline) {
            Log::line("local channel: no answer from \"" + o.name + "\" to \"" + o.method + "\"");
            finishOutgoing("error", "timeout");
            continue;
        }
        return;  // waiting for the answer
    }
}

}  // namespace rt
