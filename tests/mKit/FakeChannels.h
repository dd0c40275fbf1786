#pragma once
// In-process local channels for tests: listeners by name in this process,
// each call delivered on the runtime's next loop turn (never inside send).
// A send to a name nobody listens on, or of a method the client does not
// offer, ends with a status of level "error"; a delivered call with level
// "status". Names may be set to answer with a security error instead.
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "mKit/ExternalBridge.h"
#include "platform/core/Runtime.h"

namespace mkittest {

class FakeChannelHub {
public:
    struct Port;
    std::map<std::string, std::weak_ptr<Port>> listeners;
    std::set<std::string> securityErrorFor;  // sends to these names fail so
    std::set<std::string> throwOnSendTo;     // sends to these names fail at once
    std::vector<std::string> sent;           // "name.method(args...)"
    int made = 0;

    struct Port : LocalChannelPort, std::enable_shared_from_this<Port> {
        explicit Port(FakeChannelHub* h) : hub(h) {}
        ~Port() override { close(); }
        void connect(const std::string& name) override {
            if (name.empty() || !connected.empty()) throw std::runtime_error("cannot connect");
            auto& slot = hub->listeners[name];
            if (!slot.expired()) throw std::runtime_error("name in use: " + name);
            slot = weak_from_this();
            connected = name;
        }
        void close() override {
            if (connected.empty()) return;
            hub->listeners.erase(connected);
            connected.clear();
            closed++;
        }
        void setClient(std::shared_ptr<rt::LocalChannelClient> c) override { client = std::move(c); }
        void allowDomain(const std::vector<std::string>& d) override { domains = d; }
        void send(const std::string& name, const std::string& method, const rt::ValueList& args) override {
            if (hub->throwOnSendTo.count(name)) throw std::runtime_error("send refused at once");
            std::string rec = name + "." + method + "(";
            for (size_t i = 0; i < args.size(); i++) rec += (i ? "," : "") + args[i].debugString();
            hub->sent.push_back(rec + ")");
            std::weak_ptr<Port> self = weak_from_this();
            FakeChannelHub* h = hub;
            rt::Runtime::current().post([self, h, name, method, args] {
                auto me = self.lock();
                if (!me) return;
                if (h->securityErrorFor.count(name)) {
                    if (me->onSecurityError) me->onSecurityError("sender not allowed");
                    return;
                }
                auto it = h->listeners.find(name);
                auto target = it == h->listeners.end() ? nullptr : it->second.lock();
                if (!target || !target->client || !target->client->offers(method)) {
                    if (me->onStatus) me->onStatus("error", target ? "refused" : "noListener");
                    return;
                }
                target->client->call(method, args);
                if (me->onStatus) me->onStatus("status", "delivered");
            });
        }
        FakeChannelHub* hub;
        std::string connected;
        std::shared_ptr<rt::LocalChannelClient> client;
        std::vector<std::string> domains;
        int closed = 0;
    };

    std::shared_ptr<LocalChannelPort> make() {
        made++;
        return std::make_shared<Port>(this);
    }
};

}  // namespace mkittest
