/*
 * Puts the platform's rt::LocalChannel behind the LocalChannelPort interface. Calls pass straight
 * through to the channel, and its status and security events come back through the port's two
 * callbacks.
 */
#include "mKit/ExternalBridge.h"

#include <cmath>
#include <cstdio>

namespace {

class PlatformChannel : public LocalChannelPort {
public:
    PlatformChannel() {
        // The callback is looked up when an event arrives, so onStatus may be set or changed after
        // construction; while it is empty, events are dropped.
        status_ = channel_.listen(rt::ev::STATUS, [this](rt::Event& e) {
            if (auto* s = dynamic_cast<rt::StatusEvent*>(&e))
                if (onStatus) onStatus(s->level, s->code);
        });
        security_ = channel_.listen(rt::ev::SECURITY_ERROR, [this](rt::Event& e) {
            auto* t = dynamic_cast<rt::TextEvent*>(&e);
            if (onSecurityError) onSecurityError(t ? t->text : std::string("security error"));
        });
    }
    void connect(const std::string& name) override { channel_.connect(name); }
    void close() override { channel_.close(); }
    void setClient(std::shared_ptr<rt::LocalChannelClient> client) override { channel_.setClient(std::move(client)); }
    void allowDomain(const std::vector<std::string>& domains) override { channel_.allowDomain(domains); }
    void send(const std::string& name, const std::string& method, const rt::ValueList& args) override {
        channel_.send(name, method, args);
    }

private:
    rt::LocalChannel channel_;
    // Declared after channel_, so the subscriptions are destroyed first, while the channel still
    // exists.
    rt::Subscription status_, security_;
};

}  // namespace

std::shared_ptr<LocalChannelPort> makePlatformChannel() { return std::make_shared<PlatformChannel>(); }

