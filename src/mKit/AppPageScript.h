#pragma once
// AppPageScript: the application's bridge to the script of the host web
// page. The bridge in use is the process's (rt::PageBridge::current(),
// unavailable on the desktop) unless one was set for this application. Off
// a page, or when the page's script fails, a call traces an error and gives
// nothing; it never throws.
#include <memory>
#include <string>

#include "platform/services/PageBridge.h"
#include "platform/services/Value.h"

class mApp;

class AppPageScript {
public:
    explicit AppPageScript(mApp& app) : app_(app) {}

    void setBridge(std::shared_ptr<rt::PageBridge> bridge) { bridge_ = std::move(bridge); }
    rt::PageBridge& bridge() const { return bridge_ ? *bridge_ : rt::PageBridge::current(); }
    bool available() const { return bridge().available(); }
    // Whether a call made off a page traces its error (callJavaScript2 only).
    void showTrace(bool on) { showTrace_ = on; }

    void addCallback(const std::string& name, rt::PageBridge::Callback fn);
    // The script's result; empty off a page or when the script fails.
    rt::Value call(const std::string& name, const rt::ValueList& args);
    // A call for the "JavaScript" channel: true when the script ran.
    bool send(const std::string& name, const rt::ValueList& args);

private:
    mApp& app_;
    std::shared_ptr<rt::PageBridge> bridge_;
    bool showTrace_ = true;
};
