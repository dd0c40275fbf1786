#pragma once
// Named local channels between processes of one user on one machine, in the
// manner of the runtime's local connections. A listening channel connects
// under a name and offers a client object whose methods senders call by
// name; a sending channel sends (name, method, arguments).
//
// Transport: one Unix domain socket per listening name, in a private folder
// ($XDG_RUNTIME_DIR/hogpile-channels, or /tmp/hogpile-channels-<uid>; mode
// 0700, owned by the user, or no channel works). Each call travels as one
// length-prefixed message; the listener answers it, and the sender gets:
//   status         StatusEvent level "status", code "delivered": the client took it;
//                  level "error", code "noListener", "refused" (the client does
//                  not offer that method; it was not called), "timeout" or "badReply"
//   securityError  TextEvent: the listener does not accept the sender's domain
// Client methods run from the loop, never inside the poll that received them.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Runtime.h"
#include "platform/services/Value.h"

namespace rt {

class LocalChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a listening channel offers to senders.
class LocalChannelClient {
public:
    virtual ~LocalChannelClient() = default;
    virtual bool offers(const std::string& method) const = 0;
    virtual void call(const std::string& method, const ValueList& args) = 0;
};

// A client made of named functions.
class ChannelMethods : public LocalChannelClient {
public:
    using Method = std::function<void(const ValueList&)>;
    ChannelMethods& on(std::string name, Method fn) {
        methods_[std::move(name)] = std::move(fn);
        return *this;
    }
    bool offers(const std::string& method) const override { return methods_.count(method) != 0; }
    void call(const std::string& method, const ValueList& args) override {
        auto it = methods_.find(method);
        if (it != methods_.end()) it->second(args);
    }

private:
    std::map<std::string, Method> methods_;
};

class LocalChannel : public EventDispatcher {
public:
    // Largest encoded call; a larger send throws LocalChannelError.
    static constexpr std::size_t kMaxMessageBytes = 1 << 20;
    // A sender gives up on a listener that does not answer after this long.
    static constexpr std::int64_t kReplyTimeoutMs = 5000;
    // A listener serves this many callers at once; when full, a new caller
    // takes the place of the oldest one that has not yet sent its call.
    static constexpr std::size_t kMaxCallers = 32;
    // A caller that has not sent its whole call this long after it
    // connected is dropped (a sender writes its call as it connects).
    static constexpr std::int64_t kFirstFrameTimeoutMs = 1000;

    LocalChannel();
    ~LocalChannel() override;

    // --- listening ---
    // Throws LocalChannelError when this channel is already connected, the
    // name is empty, or another live channel holds the name.
    void connect(const std::string& name);
    // Stops listening (a no-op when not connected).
    void close();
    bool isConnected() const { return listenFd_ >= 0; }
    const std::string& connectedName() const { return name_; }
    void setClient(std::shared_ptr<LocalChannelClient> client) { client_ = std::move(client); }
    // Sender domains accepted besides the listener's own (the local domain
    // when it connected); "*" accepts all.
    void allowDomain(const std::vector<std::string>& domains);

    // --- sending ---
    // Queues the call; the outcome arrives later as a status or security
    // error event. Throws LocalChannelError for an empty name or method, a
    // reserved method name, or a message over kMaxMessageBytes.
    void send(const std::string& name, const std::string& method, const ValueList& args = {});

    // The domain that this process's channels send as ("localhost").
    static const std::string& localDomain();
    static void setLocalDomain(std::string domain);
    // The private folder of the sockets; created and checked on use.
    static std::optional<std::filesystem::path> folder();
    // Tests and tools may point the folder elsewhere (HOGPILE_CHANNEL_DIR
    // does the same); an empty path returns to the default.
    static void setFolder(std::filesystem::path p);

    struct Incoming;
    struct Outgoing;

private:
    void ensurePoller();
    void poll();
    void pollListener();
    bool makeRoomForCaller();
    void pollIncoming(Incoming& in);
    void handleCall(Incoming& in);
    void pollOutgoing();
    void finishOutgoing(const std::string& level, const std::string& code, const std::string& securityText = "");
    void later(std::function<void()> fire);

    std::string name_;
    int listenFd_ = -1;
    std::filesystem::path socketPath_;
    unsigned long socketInode_ = 0;
    std::shared_ptr<LocalChannelClient> client_;
    std::vector<std::string> allowed_;
    std::string ownDomain_;  // the domain this listener was connected under
    std::vector<std::unique_ptr<Incoming>> incoming_;
    std::deque<std::unique_ptr<Outgoing>> outgoing_;
    Registration poller_;
    bool polling_ = false;
    LifeToken life_;
    std::uint64_t listenGeneration_ = 0;
};

}  // namespace rt
