// AppPageScript: calls into the host page's script, failures traced.
#include "mKit/AppPageScript.h"

#include "mKit/mApp.h"

// Failures are traced and not returned, so the caller cannot tell from here whether the callback
// was registered.
void AppPageScript::addCallback(const std::string& name, rt::PageBridge::Callback fn) {
    if (!available()) {
        app_.mTrace(mApp::kTraceError, "JavaScript callBacks are not available");
        return;
    }
    try {
        bridge().addCallback(name, std::move(fn));
    } catch (...) {
        app_.mTrace(mApp::kTraceError, "Unable to add JavaScript callback.");
    }
}

rt::Value AppPageScript::call(const std::string& name, const rt::ValueList& args) {
    if (!available()) {
        // The switch silences only the missing page; a script that fails is still traced.
        if (showTrace_) app_.mTrace(mApp::kTraceError, "JavaScript calls are not available");
        return {};
    }
    try {
        return bridge().call(name, args);
    } catch (...) {
        app_.mTrace(mApp::kTraceError, "error: " + mApp::errorText(std::current_exception()));
        return {};
    }
}

// Separate from call because an empty value there may mean a failure or a script that returned
// nothing. Here the result is discarded and success is told by the flag, and showTrace_ is not
// consulted.
bool AppPageScript::send(const std::string& name, const rt::ValueList& args) {
    if (!available()) {
        app_.mTrace(mApp::kTraceError, "JavaScript calls are not available");
        return false;
    }
    try {
        bridge().call(name, args);
    } catch (...) {
        app_.mTrace(mApp::kTraceError, "error: " + mApp::errorText(std::current_exception()));
        return false;
    }
    return true;
}
