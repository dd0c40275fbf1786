#pragma once
// The named local channels of the application, as it sees them: a channel
// listens under a name and offers a client whose methods senders call by
// name, or sends a method and arguments to a named listener. The outcome of
// a send arrives later through onStatus (level "status" when the listener
// took the call, "error" otherwise) or onSecurityError.
//
// The platform's channels (rt::LocalChannel) stand behind the default port;
// tests put a port of their own in its place (mApp::makeLocalChannel).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/LocalChannel.h"
#include "platform/services/Value.h"

class LocalChannelPort {
public:
    virtual ~LocalChannelPort() = default;
    // Throws when the name is taken or empty, or the channel already listens.
    virtual void connect(const std::string& name) = 0;
    virtual void close() = 0;
    // Only the methods that the client offers are called.
    virtual void setClient(std::shared_ptr<rt::LocalChannelClient> client) = 0;
    // Sender domains accepted besides the application's own.
    virtual void allowDomain(const std::vector<std::string>& domains) = 0;
    // Throws when the send fails at once (empty name or method, too large).
    virtual void send(const std::string& name, const std::string& method, const rt::ValueList& args) = 0;

    std::function<void(const std::string& level, const std::string& code)> onStatus;
    std::function<void(const std::string& text)> onSecurityError;
};

// A port over the platform's local channel.
std::shared_ptr<LocalChannelPort> makePlatformChannel();
