// AppChannels: sending and listening ports by name, their reports to the
// outcome callbacks.
#include "mKit/AppChannels.h"

#include "mKit/AppPageScript.h"
#include "mKit/mApp.h"

// A true result means only that the send did not throw. Whether the message arrived is reported
// separately, through onStatus or onSecurityError, to the callback registered for the name.
bool AppChannels::call(const std::string& channelName, const std::string& method, const rt::ValueList& args) {
    if (channelName == "JavaScript") return pageScript_.send(method, args);
    try {
        // The lookup inserts an empty entry for a new name. If making the channel throws, that
        // entry stays null and the next call tries again.
        auto& ch = ports_[channelName];
        if (!ch) {
            ch = app_.makeLocalChannel();
            // The handlers capture a plain pointer because a shared one, stored inside the port
            // itself, would keep the port alive for good.
            LocalChannelPort* raw = ch.get();
            ch->onStatus = [this, raw](const std::string& level, const std::string& code) {
                onStatus(raw, level, code);
            };
            ch->onSecurityError = [this, raw](const std::string& text) { onSecurityError(raw, text); };
        }
        ch->send(channelName, method, args);
    } catch (...) {
        // Never trace the console channel's own failures: the trace would
        // go to the console channel again.
        if (channelName != "mConsole")
            app_.mTrace(mApp::kTraceError, "error: " + mApp::errorText(std::current_exception()));
        return false;
    }
    return true;
}

bool AppChannels::call(const std::string& channelName, std::function<void(bool)> outcome, const std::string& method,
                       const rt::ValueList& args) {
    // The callback is stored before the send, so a report raised during the send already finds it.
    // The page script has no port to report through, so an outcome passed with "JavaScript" is not
    // kept and only the return value tells the result.
    if (channelName != "JavaScript" && outcome && !outcomes_.count(channelName))
        outcomes_[channelName] = std::move(outcome);
    return call(channelName, method, args);
}

bool AppChannels::isConsoleChannel(const LocalChannelPort* channel) const {
    auto it = ports_.find("mConsole");
    return it != ports_.end() && it->second.get() == channel;
}

void AppChannels::onStatus(LocalChannelPort* channel, const std::string& level, const std::string& code) {
    // Any level other than "error" counts as a success.
    if (level == "error") {
        reportOutcome(channel, false);
        if (!isConsoleChannel(channel))
            app_.mTrace(mApp::kTraceVerbose, "Local channel status: level=" + level + " code=" + code);
    } else {
        reportOutcome(channel, true);
    }
}

void AppChannels::onSecurityError(LocalChannelPort* channel, const std::string& text) {
    reportOutcome(channel, false);
    if (!isConsoleChannel(channel)) app_.mTrace(mApp::kTraceVerbose, "Local channel security error: " + text);
}

void AppChannels::reportOutcome(LocalChannelPort* channel, bool ok) {
    // Reports carry the port and not its name, so the name is found by comparing pointers.
    for (auto& [name, ch] : ports_) {
        if (ch.get() != channel) continue;
        auto it = outcomes_.find(name);
        if (it != outcomes_.end() && it->second) {
            // The callback is copied before it runs, and the loop returns straight after, so a
            // callback that changes ports_ cannot upset the iteration.
            auto cb = it->second;
            cb(ok);
        }
        return;
    }
}

std::shared_ptr<LocalChannelPort> AppChannels::listen(const std::string& channelName,
                                                      std::shared_ptr<rt::LocalChannelClient> client) {
    // The suffix lets one name have a sending and a listening port at once: "chat" and
    // "chat:listener".
    const std::string key = channelName + ":listener";
    if (ports_.count(key)) return nullptr;
    auto ch = app_.makeLocalChannel();
    ch->setClient(std::move(client));
    ch->allowDomain(app_.m_acceptedSenderDomains);
    // Client and allowed domains are set before connecting, so they are in place once messages can
    // arrive. A failed connect is only traced: the port is still stored and returned, and the name
    // stays taken until stopListening.
    try {
        ch->connect(channelName);
    } catch (...) {
        app_.mTrace(mApp::kTraceError, "Error in listenExternal: " + mApp::errorText(std::current_exception()));
    }
    ports_[key] = ch;
    return ch;
}

void AppChannels::stopListening(const std::string& channelName) {
    auto it = ports_.find(channelName + ":listener");
    if (it == ports_.end()) return;
    // A close that throws is ignored so that the entry is still erased and the name can be
    // listened to again.
    try {
        it->second->close();
    } catch (...) {
    }
    ports_.erase(it);
}

void AppChannels::closeAll() {
    for (auto& [name, ch] : ports_) {
        // ":listener" has nine characters. For "chat:listener", 13 long, the comparison starts at
        // 4. Sending ports fail this test and are dropped without a close.
        if (name.size() > 9 && name.compare(name.size() - 9, 9, ":listener") == 0) {
            try {
                ch->close();
            } catch (...) {
            }
        }
    }
    ports_.clear();
}
