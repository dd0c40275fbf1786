#pragma once
// What the application talks to its surroundings through: the page-script
// bridge of a hosting web page, and named local channels to other movies on
// the same machine. Both are the platform's; the application sees them
// through these interfaces.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A value carried by page calls and channel messages.
using ExtValue = std::variant<std::monostate, bool, double, std::string>;
using ExtArgs = std::vector<ExtValue>;
// Text form of a value ("null", "true", "3", "3.5", the text itself).
std::string extToString(const ExtValue& v);

// The script of the page that hosts the application. None exists on the desktop.
class PageScriptBridge {
public:
    using Callback = std::function<ExtValue(const ExtArgs&)>;
    virtual ~PageScriptBridge() = default;
    virtual bool available() const = 0;
    // Calls a page function; throws when the page raises an error.
    virtual ExtValue call(const std::string& function, const ExtArgs& args) = 0;
    // Registers a function the page may call; throws when that fails.
    virtual void addCallback(const std::string& name, Callback fn) = 0;
};

// What a listening channel offers to senders; only offered methods are called.
class ChannelClient {
public:
    virtual ~ChannelClient() = default;
    virtual bool offers(const std::string& method) const = 0;
    virtual void call(const std::string& method, const ExtArgs& args) = 0;
};

// A client made of named functions.
class ChannelMethods : public ChannelClient {
public:
    using Method = std::function<void(const ExtArgs&)>;
    ChannelMethods& on(std::string name, Method fn) {
        methods_[std::move(name)] = std::move(fn);
        return *this;
    }
    bool offers(const std::string& method) const override { return methods_.count(method) != 0; }
    void call(const std::string& method, const ExtArgs& args) override {
        auto it = methods_.find(method);
        if (it != methods_.end()) it->second(args);
    }

private:
    std::map<std::string, Method> methods_;
};

// One local channel: it listens under a name, or sends to a named listener.
// The outcome of a send arrives later through onStatus (level "status" when
// the listener took it, "error" otherwise) or onSecurityError.
class LocalChannelPort {
public:
    virtual ~LocalChannelPort() = default;
    // Throws when the name is taken or empty, or the channel already listens.
    virtual void connect(const std::string& name) = 0;
    virtual void close() = 0;
    virtual void setClient(std::shared_ptr<ChannelClient> client) = 0;
    // Sender domains accepted besides the application's own.
    virtual void allowDomain(const std::vector<std::string>& domains) = 0;
    // Throws when the send fails at once (empty name or method, too large).
    virtual void send(const std::string& name, const std::string& method, const ExtArgs& args) = 0;

    std::function<void(const std::string& level, const std::string& code)> onStatus;
    std::function<void(const std::string& text)> onSecurityError;
};

// Channels between applications of this process: delivery happens on the
// runtime's next loop turn, never inside send().
std::shared_ptr<LocalChannelPort> makeInProcessChannel();
