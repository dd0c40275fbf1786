#pragma once
// AppChannels: the application's named local channels. A call to a channel
// name opens a sending port for that name on first use and keeps it; a
// listening port is kept under "<name>:listener". A sending port's status
// and security reports reach the outcome callback registered for its name
// (callExternal2), and are traced, except for the console channel "mConsole",
// whose own failures would only be traced to itself again. The name
// "JavaScript" goes to the page script instead.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mKit/ExternalBridge.h"
#include "platform/services/Value.h"

class mApp;
class AppPageScript;

class AppChannels {
public:
    AppChannels(mApp& app, AppPageScript& pageScript) : app_(app), pageScript_(pageScript) {}

    bool call(const std::string& channelName, const std::string& method, const rt::ValueList& args);
    // The outcome callback is kept for the name (the first one only).
    bool call(const std::string& channelName, std::function<void(bool)> outcome, const std::string& method,
              const rt::ValueList& args);
    // A listening port for the name with the client; null when the name
    // already has one.
    std::shared_ptr<LocalChannelPort> listen(const std::string& channelName,
                                             std::shared_ptr<rt::LocalChannelClient> client);
    void stopListening(const std::string& channelName);
    // Closes every listening port and forgets every port (teardown).
    void closeAll();

private:
    void onStatus(LocalChannelPort* channel, const std::string& level, const std::string& code);
    void onSecurityError(LocalChannelPort* channel, const std::string& text);
    void reportOutcome(LocalChannelPort* channel, bool ok);
    bool isConsoleChannel(const LocalChannelPort* channel) const;

    mApp& app_;
    AppPageScript& pageScript_;
    std::map<std::string, std::shared_ptr<LocalChannelPort>> ports_;
    std::map<std::string, std::function<void(bool)>> outcomes_;
};
