#pragma once
// A loopback game server for tests and for playing by hand: it listens on
// 127.0.0.1, speaks the game's frames and messages through the net codec,
// and keeps each user's farm, scores, sound and chat level for as long as
// it runs. It checks the client's side of the protocol (the proxy command
// first, the login second, only kinds the game sends) and records every
// breach; a test fails when violations() is not empty.
//
// It runs on a thread of its own (start()) or on the caller's (run()); the
// test thread scripts it through the methods below, which are safe to call
// from any thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/netMsg.h"

namespace testserver {

struct UserRecord {
    std::string farm;
    int wins = 0, losses = 0, best = 0;
    bool sound = true;
    int chatLevel = 1;
    std::string avatar;
    std::vector<int> scores;  // the games played against this server
    int olderBest = 0;        // a best of older games (seeded), in every list but the daily one
    bool hasOlder = false;
};

struct Received {
    int client = 0;
    std::string kind;
    std::shared_ptr<netMsg> message;
};

class TestServer {
public:
    // Port 0: a free port the system picks.
    explicit TestServer(int port = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    void start();
    // Serves on the calling thread until stop().
    void run();
    void stop();

    // --- script ---
    // Closes a client's connection as soon as a message of this kind
    // arrives from it (after it is recorded).
    void closeAt(const std::string& kind);
    // What the server does once, after it answers the nth message of a kind
    // (counted over its life, every client): the message's sender gets it.
    struct Action {
        enum class Kind {
            Close,       // the connection closes (what was queued goes first)
            SystemChat,  // a chat line of type 3 with the text
            Error,       // MSG_STD_ERROR_2 with the text
            HugeLength,  // a frame header announcing 2 GiB
            Garbage,     // eight bytes that are no frame header
            EmptyFrame,  // a frame of length 0
            Hold,        // what is queued for it waits the text's milliseconds more
        } kind = Kind::Close;
        std::string text;
    };
    void after(const std::string& kind, int nth, Action action);
    // Reads "close", "chat3:TEXT", "error:TEXT", "huge", "garbage",
    // "empty" or "hold:MS"; none for anything else.
    static std::optional<Action> parseAction(const std::string& word);
    // Holds every answer this long before it goes out.
    void setReplyDelay(std::chrono::milliseconds delay);
    // Writes every frame one byte per send.
    void setOneByteFrames(bool on);
    // Sends a message, or raw bytes, to every logged-in client.
    void sendToAll(const netMsg& msg);
    void sendRawToAll(const std::string& bytes);
    void closeAll();
    // A player's best of older games: in the lists of the week, month and
    // all time, not in the daily list (which holds the games played here).
    void addOlderScore(const std::string& name, int score);
    // Sends a ping with a number; the echo's round trip is kept.
    void ping();
    std::vector<double> pingMillis() const;
    std::string groupName = "Table1";

    // --- what happened ---
    std::vector<std::string> violations() const;
    std::vector<Received> received() const;
    std::vector<std::string> kindsFrom(int client) const;
    std::optional<UserRecord> user(const std::string& name) const;
    int clientsSeen() const;
    int loggedIn() const;
    // One line per event, with secrets hidden (what the program prints).
    std::vector<std::string> log() const;
    // Also hands each log line to the sink as it is written (the program
    // prints them).
    void setLogSink(std::function<void(const std::string&)> sink);

    // A frame holding the message's text form.
    static std::string frameOf(const netMsg& msg);

private:
    struct Client;
    void serveOnce(int waitMs);
    void acceptNew();
    void readFrom(Client& c);
    void handleFrame(Client& c, std::string_view payload);
    void handleMessage(Client& c, const std::shared_ptr<netMsg>& m);
    void login(Client& c, const netMsg& m);
    void queue(Client& c, const std::string& bytes);
    void queueMsg(Client& c, const netMsg& msg);
    void flush(Client& c);
    void violation(const Client& c, const std::string& what);
    void note(const std::string& line);
    std::shared_ptr<netMsg> leaderList(const std::string& kind) const;

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Client>> clients_;
    int nextClient_ = 0;
    std::map<std::string, UserRecord> users_;
    std::vector<std::string> violations_;
    std::vector<Received> received_;
    std::vector<std::string> log_;
    std::function<void(const std::string&)> logSink_;
    std::vector<std::string> closeAt_;
    struct Trigger {
        std::string kind;
        int nth;
        Action action;
    };
    std::vector<Trigger> triggers_;
    std::map<std::string, int> kindCounts_;
    void runAction(Client& c, const Action& a);
    std::chrono::milliseconds replyDelay_{0};
    bool oneByte_ = false;
    std::map<int, std::chrono::steady_clock::time_point> pings_;
    int nextPing_ = 1;
    std::vector<double> pingMillis_;
};

}  // namespace testserver
