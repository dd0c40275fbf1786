/*
 * Plays the server's end of the game's framed message protocol over loopback TCP, so that a client
 * can be driven through login, play and scripted faults. One loop turn polls, accepts, reads and
 * answers frames, sends what is due, then drops the clients marked as closing. Replies are not
 * written where they are made: they join a per-client queue with a due time, and a flush sends
 * them in order. Player records, received messages, protocol breaches and the log gather in the
 * server, where one mutex guards them against calls from other threads. The private helpers expect
 * that mutex to be held already, while the script and state methods at the end take it themselves.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "net/FrameReader.h"

namespace testserver {

namespace {

using Clock = std::chrono::steady_clock;

// The fallback text matches no kind that handleMessage() knows, so a message without the property
// ends up reported as a violation.
std::string kindOf(const netMsg& m) { return m.retrieveStringProperty("messageType").value_or("(no kind)"); }

std::shared_ptr<netMsg> message(const std::string& kind) {
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", kind);
    return m;
}

}  // namespace

// One connection's state. The loop owns its lifetime: other code only sets closing, and
// serveOnce() alone closes the descriptor and erases the entry while running, so no loop over
// clients_ loses an element under it.
struct TestServer::Client {
    int fd = -1;
    int id = 0;
    // Moves forward only: handleFrame() takes the proxy command and login() sets LoggedIn.
    // Broadcasts and player lists skip clients in the earlier stages.
    enum class Stage { WantProxyCommand, WantLogin, LoggedIn } stage = Stage::WantProxyCommand;
    std::string name;
    net::FrameReader reader;
    // The due time and the one-byte mode are fixed when the bytes are queued, so changing either
    // setting leaves waiting entries as they were.
    struct Pending {
        Clock::time_point due;
        std::string bytes;
        bool oneByte;
    };
    // Sent strictly from the front. An entry that is not yet due also holds back those behind it,
    // even if their own time has come.
    std::deque<Pending> out;
    bool closing = false;
};

// Binds at once, so clients can connect before the loop starts and wait in the listen backlog. A
// failure to listen throws.
TestServer::TestServer(int port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // A failed socket() is caught here too. The destructor does not run when a constructor throws,
    // so the descriptor has to be closed by hand first.
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) {
        if (listen_ >= 0) ::close(listen_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // With port 0 the kernel picks a free port. Reading the address back makes port_ the real one
    // in either case.
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

// The loop thread must be joined before the descriptors are closed, or it could still poll and
// read them. After that no lock is needed here.
TestServer::~TestServer() {
    stop();
    for (auto& c : clients_)
        if (c->fd >= 0) ::close(c->fd);
    ::close(listen_);
}

// Must not be called while an earlier loop thread is still joinable, since assigning over one
// terminates the program.
void TestServer::start() {
    thread_ = std::thread([this] { run(); });
}

// The poll watches for input only, so its 2 ms limit also bounds how late a reply that has come
// due goes out and how soon stop_ is noticed.
void TestServer::run() {
    while (!stop_) serveOnce(2);
}

void TestServer::stop() {
    // The flag has to be set before the join, which otherwise would wait for a loop that does not
    // end. A second call finds nothing to join and does no harm.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// ---- the loop ----

void TestServer::serveOnce(int waitMs) {
    // The listener stays at index 0, which the accept check below relies on.
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    {
        // Held only while the descriptors are copied. Keeping it through the poll would block
        // every script and state call for up to waitMs.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& c : clients_) fds.push_back({c->fd, POLLIN, 0});
    }
    ::poll(fds.data(), fds.size(), waitMs);
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes one connection per turn. Others still waiting make the next poll return at once.
    // Without the POLLIN check the accept could block, as the listening socket is a blocking one.
    if (fds[0].revents & POLLIN) acceptNew();
    // The poll results of the clients are not consulted: each one is tried without blocking,
    // including one accepted just now.
    for (auto& c : clients_) {
        if (!c->closing) readFrom(*c);
        // A closing client is flushed once more before it is removed, so a reply queued just ahead
        // of a scripted close can still go out. What is not due yet is lost with the client.
        flush(*c);
    }
    // Those that closed, or were closed by the script, leave.
    for (auto it = clients_.begin(); it != clients_.end();) {
        Client& c = **it;
        if (!c.closing) {
            ++it;
            continue;
        }
        ::close(c.fd);
        note("client " + std::to_string(c.id) + ": closed");
        // Copied out because the erase below destroys the client that c refers to.
        const std::string name = c.name;
        const bool wasIn = c.stage == Client::Stage::LoggedIn;
        it = clients_.erase(it);
        // The others were told of this client only if it logged in, so only then are they told
        // that it left.
        if (!wasIn) continue;
        for (auto& other : clients_) {
            if (other->stage != Client::Stage::LoggedIn) continue;
            auto left = message("MSG_STD_USERLEFT");
            left->addStringProperty("name", name);
            // This turn's flush is over, so the notice goes out on the next turn at the earliest.
            queueMsg(*other, *left);
        }
    }
}

void TestServer::acceptNew() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Turns off the merging of small writes, which would otherwise hold back short frames and the
    // single bytes of one-byte mode.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Client>();
    c->fd = fd;
    c->id = nextClient_++;
    note("client " + std::to_string(c->id) + ": connected");
    clients_.push_back(std::move(c));
}

// Works in two steps: first empties the socket into the reader, then takes frames out of it until
// it makes no more progress. A frame split over several turns stays in the reader until the rest
// arrives.
void TestServer::readFrom(Client& c) {
    char buf[65536];
    while (true) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) {
            c.closing = true;
            break;
        }
        if (n < 0) break;
        c.reader.append(reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(n));
    }
    // The server reads on past what the game's reader would stop at, and
    // names each breach: a stray header or a frame of length 0.
    while (!c.closing) {
        // Remembered so that a pass without a frame can be told apart: nothing consumed means more
        // bytes are needed, while something consumed means the reader skipped over a breach.
        const std::size_t before = c.reader.unread();
        const net::FrameReader::Step step = c.reader.pass();
        if (step.kind == net::FrameReader::Kind::TooLarge) {
            violation(c, "a frame of " + std::to_string(step.length) + " bytes");
            c.closing = true;
            break;
        }
        if (step.kind == net::FrameReader::Kind::Frame) {
            handleFrame(c, step.payload);
            continue;
        }
        if (c.reader.unread() == before) break;
        // Exactly one header's worth skipped is reported as an empty frame, any other amount as
        // stray bytes. The loop then goes on, so one read can report several breaches.
        violation(c, before - c.reader.unread() == net::kFrameHeaderSize ? "a frame of length 0"
                                                                         : "bytes out of step with the frames");
    }
}

// Routes one payload by the client's stage: the proxy command, then the login, then ordinary
// messages. Scripts run last, after the message has been recorded and its replies queued. The
// early returns for a bad or repeated proxy command and a wrong login skip them.
void TestServer::handleFrame(Client& c, std::string_view payload) {
    const std::string tag = std::string(payload.substr(0, 8));
    if (c.stage == Client::Stage::WantProxyCommand) {
        if (tag != "PcmDPsrV" || payload.empty() || payload.back() != '\0') {
            violation(c, "the first frame is not the proxy command");
            c.closing = true;
            return;
        }
        // The 9 is the 8-byte tag plus the closing NUL. A payload of tag, "abc" and NUL has 12
        // bytes, so 3 are taken from offset 8. The checks above guarantee at least 9 bytes, so the
        // subtraction cannot wrap.
        const std::string server(payload.substr(8, payload.size() - 9));
        note("client " + std::to_string(c.id) + ": proxy command for \"" + server + "\"");
        // This entry carries no message, so whoever walks the received list must expect a null
        // one.
        received_.push_back({c.id, "(proxy command)", nullptr});
        c.stage = Client::Stage::WantLogin;
        return;
    }
    // Reported, but the connection stays open and the frame is neither recorded nor counted.
    if (tag == "PcmDPsrV") {
        violation(c, "a second proxy command");
        return;
    }
    auto m = netMsg::decode(payload);
    const std::string kind = kindOf(*m);
    std::string line = "client " + std::to_string(c.id) + ": " + kind;
    for (const std::string& l : m->dumpLines()) line += "\n" + l;
    note(line);
    // Recorded before it is judged, so a message that is then rejected can still be seen in
    // received().
    received_.push_back({c.id, kind, m});
    if (c.stage == Client::Stage::WantLogin) {
        if (kind != "MSG_GLINT_USER") {
            violation(c, "the second frame is " + kind + ", not the login");
            c.closing = true;
            return;
        }
        login(c, *m);
    } else {
        handleMessage(c, m);
    }
    if (std::find(closeAt_.begin(), closeAt_.end(), kind) != closeAt_.end()) c.closing = true;
    // Counted over all clients together, not per connection. With a trigger on the second chat
    // message, one chat from client 0 and then one from client 1 run the action on client 1. The
    // count passes each number once, so a trigger fires at most once.
    const int count = ++kindCounts_[kind];
    for (const Trigger& t : triggers_)
        if (t.kind == kind && t.nth == count) runAction(c, t.action);
}

void TestServer::runAction(Client& c, const Action& a) {
    // Indexed by the value of the action's kind, so the names must keep the order of the
    // enumerators.
    static const char* const kNames[] = {"close", "chat3", "error", "huge", "garbage", "empty", "hold"};
    note("client " + std::to_string(c.id) + ": script: " + kNames[static_cast<int>(a.kind)] +
         (a.text.empty() ? "" : " " + a.text));
    switch (a.kind) {
        case Action::Kind::Close: c.closing = true; break;
        case Action::Kind::SystemChat: {
            auto line = message("MSG_STD_CHAT");
            line->addStringProperty("name", "SYSTEM");
            line->addStringProperty("chat", a.text);
            line->addStringProperty("type", "3");
            queueMsg(c, *line);
            break;
        }
        case Action::Kind::Error: {
            auto error = message("MSG_STD_ERROR_2");
            error->addStringProperty("text", a.text);
            queueMsg(c, *error);
            break;
        }
        // A header announcing 0x80000000 bytes, which is 2147483648, with no payload behind it.
        // The explicit size 4 is needed because the string would otherwise end at the first zero
        // byte.
        case Action::Kind::HugeLength: queue(c, std::string(net::kFrameTag) + std::string("\x80\0\0\0", 4)); break;
        // Queued raw, without the header that frameOf() would put in front.
        case Action::Kind::Garbage: queue(c, "garbage!"); break;
        case Action::Kind::EmptyFrame: queue(c, std::string(net::kFrameTag) + std::string(4, '\0')); break;
        // Delays what is already queued, including the reply to the message that set off the
        // script. With "hold:500" a reply due in 20 ms moves to 500 ms, and one due later than
        // that keeps its time. Replies queued afterwards wait behind the held ones.
        case Action::Kind::Hold: {
            const auto until = Clock::now() + std::chrono::milliseconds(std::atoi(a.text.c_str()));
            for (auto& p : c.out) p.due = std::max(p.due, until);
            break;
        }
    }
}

// Turns one script word into an action, or gives nullopt for a word it does not know. The text
// after "chat3:" or "error:" may be empty.
std::optional<TestServer::Action> TestServer::parseAction(const std::string& word) {
    using K = Action::Kind;
    auto withText = [&](const std::string& prefix, K kind) -> std::optional<Action> {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (word.rfind(prefix, 0) != 0) return std::nullopt;
        return Action{kind, word.substr(prefix.size())};
    };
    if (word == "close") return Action{K::Close, ""};
    if (word == "huge") return Action{K::HugeLength, ""};
    if (word == "garbage") return Action{K::Garbage, ""};
    if (word == "empty") return Action{K::EmptyFrame, ""};
    if (auto a = withText("chat3:", K::SystemChat)) return a;
    if (auto a = withText("hold:", K::Hold)) {
        // One to six digits, so the later atoi() cannot overflow: "hold:1500" passes, while
        // "hold:", "hold:-5" and "hold:1000000" are refused.
        const bool digits = !a->text.empty() && a->text.size() < 7 &&
                            std::all_of(a->text.begin(), a->text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        return digits ? a : std::nullopt;
    }
    return withText("error:", K::Error);
}

// Reports what is wrong with the login but lets it through all the same. The newcomer then gets
// its player info, the ready mark, the group and the table, in that order, and the players already
// there are told of it.
void TestServer::login(Client& c, const netMsg& m) {
    for (const char* field : {"name", "guidName", "authTicket", "owningLobby", "gameName", "clientVers", "observer",
                              "privateGroup", "groupName", "reservation", "requestSeat", "portalToken"})
        if (!m.has(field)) violation(c, std::string("the login has no \"") + field + "\"");
    if (m.retrieveStringProperty("gameName") != "hogpile") violation(c, "the login names another game");
    // "avatar" is the one optional field: sent only with a picture to give.
    if (auto avatar = m.retrieveStringProperty("avatar"); avatar && avatar->empty())
        violation(c, "the login sends an empty \"avatar\"");
    c.name = m.retrieveStringProperty("name").value_or("");
    // Set before the table is built, so that the newcomer appears in its own player list.
    c.stage = Client::Stage::LoggedIn;
    // Records are keyed by name and outlive the connection: a player who comes back finds the old
    // farm and totals, and two connections with one name share a record.
    UserRecord& u = users_[c.name];
    // A login without a picture keeps the one from an earlier login.
    if (auto avatar = m.retrieveStringProperty("avatar"); avatar && !avatar->empty()) u.avatar = *avatar;

    auto info = message("MSG_GLINTGAMES_YOURINFO");
    // The property is left out altogether for a player with no farm yet, not sent empty.
    if (!u.farm.empty()) info->addStringProperty("dataStr", u.farm);
    note("client " + std::to_string(c.id) + ": player info for " + c.name + " with a farm of " +
         std::to_string(u.farm.size()) + " characters");
    info->addStringProperty("sound", u.sound ? "1" : "0");
    info->addStringProperty("chatlevel", std::to_string(u.chatLevel));
    info->addStringProperty("wins", std::to_string(u.wins));
    info->addStringProperty("losses", std::to_string(u.losses));
    info->addStringProperty("data1", std::to_string(u.best));
    info->addStringProperty("avatar", u.avatar);
    queueMsg(c, *info);
    auto ready = message("MSG_GLINTGAMES_READY");
    ready->addStringProperty("ready", "1");
    queueMsg(c, *ready);
    auto join = message("MSG_STD_JOINGROUP");
    join->addStringProperty("name", groupName);
    queueMsg(c, *join);
    auto table = message("MSG_GLINTGAMES_TABLEINFO");
    NetValue::List players;
    for (auto& other : clients_) {
        if (other->stage != Client::Stage::LoggedIn) continue;
        auto p = std::make_shared<netMsg>();
        p->addStringProperty("name", other->name);
        // Each logged-in client's record was created by its own login, so this lookup adds no new
        // one.
        p->addStringProperty("avatar", users_[other->name].avatar);
        players.emplace_back(p);
    }
    table->set("players", NetValue(std::move(players)));
    queueMsg(c, *table);
    for (auto& other : clients_) {
        // The newcomer is skipped, as it already has itself in the table.
        if (other.get() == &c || other->stage != Client::Stage::LoggedIn) continue;
        auto joined = message("MSG_GLINTGAMES_NEWPLAYER");
        joined->addStringProperty("name", c.name);
        joined->addStringProperty("avatar", u.avatar);
        queueMsg(*other, *joined);
    }
}

// Builds a fresh list from the player records on each call. One kind asks for all the periods, any
// other for the daily list alone under "highscores".
std::shared_ptr<netMsg> TestServer::leaderList(const std::string& kind) const {
    // The daily list: the games played here; the others add older bests.
    auto records = [&](bool daily) {
        std::vector<std::pair<int, std::string>> best;
        for (const auto& [name, u] : users_) {
            const bool played = !u.scores.empty();
            // Leaves out players with nothing to show: no game here for the daily list, neither a
            // game nor an older best for the others.
            if (!played && (daily || !u.hasOlder)) continue;
            int top = played ? *std::max_element(u.scores.begin(), u.scores.end()) : u.olderBest;
            // With games of 40 and 70 here and an older best of 90, a player stands at 70 in the
            // daily list and at 90 in the others.
            if (!daily && u.hasOlder) top = std::max(top, u.olderBest);
            best.emplace_back(top, name);
        }
        // Highest first. The stable sort leaves equal scores in the order in which users_ gave
        // them.
        std::stable_sort(best.begin(), best.end(), [](auto& a, auto& b) { return a.first > b.first; });
        NetValue::List list;
        for (const auto& [score, name] : best) {
            auto r = std::make_shared<netMsg>();
            r->addStringProperty("name", name);
            r->addStringProperty("score", std::to_string(score));
            list.emplace_back(r);
        }
        return NetValue(std::move(list));
    };
    auto list = message(kind);
    if (kind == "MSG_GLINTGAMES_HIGHSCORELISTS") {
        list->set("daily", records(true));
        for (const char* period : {"yesterday", "weekly", "monthly", "alltime"}) list->set(period, records(false));
        list->addStringProperty("flags", "15");
    } else {
        list->set("highscores", records(true));
    }
    return list;
}

// Reached only by logged-in clients, so c.name is set. Updates the player's record, queues any
// answer, and reports a kind it does not know without closing the connection.
void TestServer::handleMessage(Client& c, const std::shared_ptr<netMsg>& m) {
    const std::string kind = kindOf(*m);
    UserRecord& u = users_[c.name];
    if (kind == "MSG_STD_PING") {
        const auto sent = pings_.find(m->retrieveIntProperty("pingId"));
        if (sent == pings_.end()) {
            violation(c, "a ping the server never sent");
            return;
        }
        // Measured from the moment ping() noted the number until its echo is handled here. Erasing
        // the entry makes a second echo of the same number a violation.
        pingMillis_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent->second).count());
        pings_.erase(sent);
    } else if (kind == "MSG_GLINTGAMES_SOUND") {
        u.sound = m->retrieveBooleanProperty("enabled");
    } else if (kind == "MSG_STD_SETCHATLEVEL") {
        u.chatLevel = m->retrieveIntProperty("level");
    } else if (kind == "MSG_GLINTGAMES_GETHIGHSCORES") {
        queueMsg(c, *leaderList("MSG_GLINTGAMES_HIGHSCORELISTS"));
    } else if (kind == "MSG_HOGPILE_SETFARM") {
        if (!m->retrieveStringProperty("farm")) violation(c, "a farm update without its farm");
        else u.farm = *m->retrieveStringProperty("farm");
    } else if (kind == "MSG_HOGPILE_GAMEOVER") {
        // Missing fields are reported, yet the game still counts below.
        for (const char* field : {"score", "keptPig", "farm", "data"})
            if (!m->retrieveStringProperty(field)) violation(c, std::string("a game over without \"") + field + "\"");
        const int score = m->retrieveIntProperty("score");
        // Stored before the list is built, so the answer already includes this game.
        u.scores.push_back(score);
        u.best = std::max(u.best, score);
        if (m->retrieveBooleanProperty("keptPig")) ++u.wins;
        else ++u.losses;
        // A game over without a farm leaves the stored one untouched.
        if (auto farm = m->retrieveStringProperty("farm")) u.farm = *farm;
        queueMsg(c, *leaderList("MSG_GLINTGAMES_MADEHIGHSCORELIST"));
    } else if (kind == "MSG_HOGPILE_BEGINGAME") {
        queueMsg(c, *message("MSG_GLINTGAMES_BEGINGAME"));
    } else if (kind == "MSG_STD_CHAT") {
        auto line = message("MSG_STD_CHAT");
        // The name given in the message wins, and the login name only fills in when there is none.
        line->addStringProperty("name", m->retrieveStringProperty("name").value_or(c.name));
        line->addStringProperty("chat", m->retrieveStringProperty("chat").value_or(""));
        line->addStringProperty("type", "0");
        // The sender is among the receivers and gets its own line back.
        for (auto& other : clients_)
            if (other->stage == Client::Stage::LoggedIn) queueMsg(*other, *line);
    } else if (kind == "MSG_STD_REPORTABUSE") {
        // Kept in received(), nothing to answer.
    } else {
        violation(c, "a message of a kind the game does not send: " + kind);
    }
}

// ---- output ----

std::string TestServer::frameOf(const netMsg& msg) {
    const std::string payload = msg.encode();
    std::string f = net::kFrameTag;
    // The length goes out as four bytes, highest first: a payload of 300 bytes gives 00 00 01 2c.
    for (int shift : {24, 16, 8, 0}) f += static_cast<char>((payload.size() >> shift) & 0xff);
    return f + payload;
}

// Only stores the bytes with their due time. Sending is left to flush(), so this does not touch
// the socket.
void TestServer::queue(Client& c, const std::string& bytes) {
    c.out.push_back({Clock::now() + replyDelay_, bytes, oneByte_});
}

void TestServer::queueMsg(Client& c, const netMsg& msg) { queue(c, frameOf(msg)); }

// Sends the entries that are due without ever blocking. A partly sent entry keeps its remaining
// bytes at the front, so the next call resumes exactly there and frames do not mix.
void TestServer::flush(Client& c) {
    const auto now = Clock::now();
    while (!c.out.empty() && c.out.front().due <= now) {
        auto& p = c.out.front();
        while (!p.bytes.empty()) {
            const std::size_t n = p.oneByte ? 1 : p.bytes.size();
            // MSG_NOSIGNAL makes a write to a peer that has gone fail with an error instead of
            // raising SIGPIPE, which by default ends the process.
            const ssize_t w = ::send(c.fd, p.bytes.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w <= 0) return;  // the rest on a later turn
            p.bytes.erase(0, static_cast<std::size_t>(w));
        }
        c.out.pop_front();
    }
}

void TestServer::violation(const Client& c, const std::string& what) {
    const std::string line = "client " + std::to_string(c.id) + ": protocol violation: " + what;
    violations_.push_back(line);
    note(line);
}

// The sink runs with the mutex held, so it must not call any method of the server that locks, or
// it would deadlock.
void TestServer::note(const std::string& line) {
    log_.push_back(line);
    if (logSink_) logSink_(line);
}

// ---- script and state, from any thread ----

void TestServer::closeAt(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays in force: every later message of this kind, from any client, closes its sender.
    closeAt_.push_back(kind);
}
void TestServer::after(const std::string& kind, int nth, Action action) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count includes messages handled before this call, so a trigger for a number already
    // passed does not fire.
    triggers_.push_back({kind, nth, std::move(action)});
}
void TestServer::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    replyDelay_ = delay;
}
void TestServer::setOneByteFrames(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    oneByte_ = on;
}
// The frame is built before the lock is taken, as encoding needs nothing of the server's state.
void TestServer::sendToAll(const netMsg& msg) { sendRawToAll(frameOf(msg)); }
void TestServer::sendRawToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : clients_)
        if (c->stage == Client::Stage::LoggedIn) queue(*c, bytes);
}
void TestServer::addOlderScore(const std::string& name, int score) {
    std::lock_guard<std::mutex> lock(mutex_);
    UserRecord& u = users_[name];
    // The first score is taken as it is, without comparing it to the record's default. hasOlder is
    // what marks olderBest as valid, and the games played here are not touched.
    u.olderBest = u.hasOlder ? std::max(u.olderBest, score) : score;
    u.hasOlder = true;
}
void TestServer::closeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only marks the clients. The loop flushes and closes them on its next turn.
    for (auto& c : clients_) c->closing = true;
}
void TestServer::ping() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A number of its own for each client: every echo is matched once.
    for (auto& c : clients_) {
        if (c->stage != Client::Stage::LoggedIn) continue;
        const int id = nextPing_++;
        auto p = message("MSG_STD_PING");
        p->addStringProperty("pingId", std::to_string(id));
        // Noted before queueing, so any reply delay is part of the measured time.
        pings_[id] = Clock::now();
        queueMsg(*c, *p);
        // Sends from the calling thread right away, as waiting for the next loop turn would add to
        // the measured time. With a reply delay set the ping stays queued.
        flush(*c);
    }
}
std::vector<double> TestServer::pingMillis() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pingMillis_;
}
std::vector<std::string> TestServer::violations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violations_;
}
std::vector<Received> TestServer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}
std::vector<std::string> TestServer::kindsFrom(int client) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> kinds;
    // Includes the proxy command and the login, in the order of arrival.
    for (const Received& r : received_)
        if (r.client == client) kinds.push_back(r.kind);
    return kinds;
}
std::optional<UserRecord> TestServer::user(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = users_.find(name);
    // Looks up without creating, so asking for an unknown name adds no record. A name given only
    // to addOlderScore() does have one.
    if (it == users_.end()) return std::nullopt;
    return it->second;
}
int TestServer::clientsSeen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Grows with each accepted connection and does not shrink when clients leave.
    return nextClient_;
}
int TestServer::loggedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                          [](auto& c) { return c->stage == Client::Stage::LoggedIn; }));
}
std::vector<std::string> TestServer::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}
void TestServer::setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the former sink and gets only the lines noted from now on. Earlier ones are in
    // log().
    logSink_ = std::move(sink);
}

}  // namespace testserver
