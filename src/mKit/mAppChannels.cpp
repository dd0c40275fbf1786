// mApp's page-script bridge and named local channels.
#include "mKit/mApp.h"

rt::PageBridge& mApp::pageBridge() const { return m_pageBridge ? *m_pageBridge : rt::PageBridge::current(); }

bool mApp::isOnWebPage() const { return pageBridge().available(); }

void mApp::addJavaScriptCallBack(const std::string& name, rt::PageBridge::Callback fn) {
    if (!isOnWebPage()) {
        mTrace(kTraceError, "JavaScript callBacks are not available");
        return;
    }
    try {
        pageBridge().addCallback(name, std::move(fn));
    } catch (...) {
        mTrace(kTraceError, "Unable to add JavaScript callback.");
    }
}

rt::Value mApp::callJavaScript(const std::string& name, const rt::ValueList& args) { return callJavaScript2(name, args); }

rt::Value mApp::callJavaScript2(const std::string& name, const rt::ValueList& args) {
    if (!isOnWebPage()) {
        if (mShowTrace) mTrace(kTraceError, "JavaScript calls are not available");
        return {};
    }
    try {
        return pageBridge().call(name, args);
    } catch (...) {
        mTrace(kTraceError, "error: " + errorText(std::current_exception()));
        return {};
    }
}

std::shared_ptr<LocalChannelPort> mApp::makeLocalChannel() { return makePlatformChannel(); }

bool mApp::callExternal(const std::string& channelName, const std::string& method, const rt::ValueList& args) {
    if (channelName == "JavaScript") {
        if (!isOnWebPage()) {
            mTrace(kTraceError, "JavaScript calls are not available");
            return false;
        }
        try {
            pageBridge().call(method, args);
        } catch (...) {
            mTrace(kTraceError, "error: " + errorText(std::current_exception()));
            return false;
        }
        return true;
    }
    try {
        auto& ch = ogConnections[channelName];
        if (!ch) {
            ch = makeLocalChannel();
            LocalChannelPort* raw = ch.get();
            ch->onStatus = [this, raw](const std::string& level, const std::string& code) {
                onChannelStatus(raw, level, code);
            };
            ch->onSecurityError = [this, raw](const std::string& text) { onChannelSecurityError(raw, text); };
        }
        ch->send(channelName, method, args);
    } catch (...) {
        // Never trace the console channel's own failures: the trace would
        // go to the console channel again.
        if (channelName != "mConsole") mTrace(kTraceError, "error: " + errorText(std::current_exception()));
        return false;
    }
    return true;
}

bool mApp::callExternal2(const std::string& channelName, std::function<void(bool)> outcome, const std::string& method,
                         const rt::ValueList& args) {
    if (channelName != "JavaScript" && outcome && !ogCallbacks.count(channelName))
        ogCallbacks[channelName] = std::move(outcome);
    return callExternal(channelName, method, args);
}

namespace {
// Whether the channel is the console channel, whose own failures are never
// traced: the trace would go to the console channel again.
bool isConsoleChannel(const std::map<std::string, std::shared_ptr<LocalChannelPort>>& connections,
                      const LocalChannelPort* channel) {
    auto it = connections.find("mConsole");
    return it != connections.end() && it->second.get() == channel;
}
}  // namespace

void mApp::onChannelStatus(LocalChannelPort* channel, const std::string& level, const std::string& code) {
    if (level == "error") {
        callConnectionCallback(channel, false);
        if (!isConsoleChannel(ogConnections, channel))
            mTrace(kTraceVerbose, "Local channel status: level=" + level + " code=" + code);
    } else {
        callConnectionCallback(channel, true);
    }
}

void mApp::onChannelSecurityError(LocalChannelPort* channel, const std::string& text) {
    callConnectionCallback(channel, false);
    if (!isConsoleChannel(ogConnections, channel)) mTrace(kTraceVerbose, "Local channel security error: " + text);
}

void mApp::callConnectionCallback(LocalChannelPort* channel, bool ok) {
    for (auto& [name, ch] : ogConnections) {
        if (ch.get() != channel) continue;
        auto it = ogCallbacks.find(name);
        if (it != ogCallbacks.end() && it->second) {
            auto cb = it->second;
            cb(ok);
        }
        return;
    }
}

std::shared_ptr<LocalChannelPort> mApp::listenExternal(const std::string& channelName,
                                                       std::shared_ptr<rt::LocalChannelClient> client) {
    const std::string key = channelName + ":listener";
    if (ogConnections.count(key)) return nullptr;
    auto ch = makeLocalChannel();
    ch->setClient(std::move(client));
    ch->allowDomain(m_acceptedSenderDomains);
    try {
        ch->connect(channelName);
    } catch (...) {
        mTrace(kTraceError, "Error in listenExternal: " + errorText(std::current_exception()));
    }
    ogConnections[key] = ch;
    return ch;
}

void mApp::stopListening(const std::string& channelName) {
    auto it = ogConnections.find(channelName + ":listener");
    if (it == ogConnections.end()) return;
    try {
        it->second->close();
    } catch (...) {
    }
    ogConnections.erase(it);
}
