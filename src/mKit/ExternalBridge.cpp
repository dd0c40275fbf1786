// Values of page calls and channel messages, and the in-process local
// channels: listeners of this process by name, calls delivered on the
// runtime's next loop turn.
#include "mKit/ExternalBridge.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Runtime.h"

std::string extToString(const ExtValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "null";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) {
        if (std::isnan(*d)) return "NaN";
        if (*d == std::trunc(*d) && std::fabs(*d) < 1e15) return std::to_string(static_cast<long long>(*d));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    return std::get<std::string>(v);
}

namespace {

class InProcessChannel;

std::map<std::string, std::weak_ptr<InProcessChannel>>& listeners() {
    static std::map<std::string, std::weak_ptr<InProcessChannel>> m;
    return m;
}

class InProcessChannel : public LocalChannelPort, public std::enable_shared_from_this<InProcessChannel> {
public:
    ~InProcessChannel() override { close(); }

    void connect(const std::string& name) override {
        if (name.empty()) throw std::invalid_argument("LocalChannel: empty name");
        if (!name_.empty()) throw std::logic_error("LocalChannel: already connected");
        auto& slot = listeners()[name];
        if (!slot.expired()) throw std::runtime_error("LocalChannel: name already in use: " + name);
        slot = weak_from_this();
        name_ = name;
    }

    void close() override {
        if (name_.empty()) return;
        auto it = listeners().find(name_);
        if (it != listeners().end() && (it->second.expired() || it->second.lock().get() == this))
            listeners().erase(it);
        name_.clear();
    }

    void setClient(std::shared_ptr<ChannelClient> client) override { client_ = std::move(client); }
    void allowDomain(const std::vector<std::string>&) override {}

    void send(const std::string& name, const std::string& method, const ExtArgs& args) override {
        if (name.empty() || method.empty()) throw std::invalid_argument("LocalChannel: empty name or method");
        std::weak_ptr<InProcessChannel> self = weak_from_this();
        auto deliver = [self, name, method, args] {
            auto me = self.lock();
            if (!me) return;
            auto it = listeners().find(name);
            auto target = it == listeners().end() ? nullptr : it->second.lock();
            if (!target) return me->fire("error", "noListener");
            auto client = target->client_;
            // Only methods that the client offers are called.
            if (!client || !client->offers(method)) return me->fire("error", "refused");
            client->call(method, args);
            me->fire("status", "delivered");
        };
        if (auto* r = rt::Runtime::currentOrNull()) r->post(deliver);
        else deliver();
    }

private:
    void fire(const std::string& level, const std::string& code) {
        if (onStatus) onStatus(level, code);
    }
    std::string name_;
    std::shared_ptr<ChannelClient> client_;
};

}  // namespace

std::shared_ptr<LocalChannelPort> makeInProcessChannel() { return std::make_shared<InProcessChannel>(); }
