// mApp's page-script and local-channel forwarders: the bridge is
// AppPageScript's, the named channels AppChannels'.
#include "mKit/mApp.h"

// Hands page-script and channel calls straight to the members pageScript_ and channels_, adding no
// checks or state, so results come back just as those helpers give them. Callbacks, outcome
// handlers and channel clients are moved along, so mApp keeps no copy.
rt::PageBridge& mApp::pageBridge() const { return pageScript_.bridge(); }

bool mApp::isOnWebPage() const { return pageScript_.available(); }

void mApp::addJavaScriptCallBack(const std::string& name, rt::PageBridge::Callback fn) {
    pageScript_.addCallback(name, std::move(fn));
}

// Shares one path with callJavaScript2, so a change to how arguments are passed belongs there.
rt::Value mApp::callJavaScript(const std::string& name, const rt::ValueList& args) { return callJavaScript2(name, args); }

rt::Value mApp::callJavaScript2(const std::string& name, const rt::ValueList& args) {
    return pageScript_.call(name, args);
}

// Bypasses channels_: the port comes directly from makePlatformChannel and is not registered under
// a channel name here.
std::shared_ptr<LocalChannelPort> mApp::makeLocalChannel() { return makePlatformChannel(); }

bool mApp::callExternal(const std::string& channelName, const std::string& method, const rt::ValueList& args) {
    return channels_.call(channelName, method, args);
}

bool mApp::callExternal2(const std::string& channelName, std::function<void(bool)> outcome, const std::string& method,
                         const rt::ValueList& args) {
    return channels_.call(channelName, std::move(outcome), method, args);
}

std::shared_ptr<LocalChannelPort> mApp::listenExternal(const std::string& channelName,
                                                       std::shared_ptr<rt::LocalChannelClient> client) {
    return channels_.listen(channelName, std::move(client));
}

void mApp::stopListening(const std::string& channelName) { channels_.stopListening(channelName); }
