/*
 * Routes page-script calls through one bridge per context, held in a slot that starts with the
 * desktop bridge, whose calls and registrations throw. A scripted page can take its place: it
 * answers calls from functions set beforehand, and keeps callbacks that invokeCallback() runs as
 * the page would.
 */
#include "platform/services/PageBridge.h"

#include "platform/core/Context.h"

namespace rt {

namespace {
// The current context's bridge: the desktop's until a test or host sets one.
struct BridgeSlot {
    std::shared_ptr<PageBridge> bridge = std::make_shared<DesktopPageBridge>();
};
std::shared_ptr<PageBridge>& slot() { return Context::current().service<BridgeSlot>().bridge; }
}  // namespace

// The reference stays good only while the slot or another owner holds the bridge, so fetch it
// again after setCurrent().
PageBridge& PageBridge::current() { return *slot(); }

void PageBridge::setCurrent(std::shared_ptr<PageBridge> bridge) {
    slot() = bridge ? std::move(bridge) : std::make_shared<DesktopPageBridge>();
}

Value DesktopPageBridge::call(const std::string& name, const ValueList&) {
    throw PageScriptError("Error #2067: The page-script bridge is not available in this container (calling " +
                          name + ")");
}

void DesktopPageBridge::addCallback(const std::string& name, Callback) {
    throw PageScriptError("Error #2067: The page-script bridge is not available in this container (registering " +
                          name + ")");
}

Value ScriptedPage::call(const std::string& name, const ValueList& args) {
    if (!available_) throw PageScriptError("Error #2067: The page-script bridge is not available");
    // Recorded before the lookup, so a call to an undefined function still shows in calls(), while
    // one made when unavailable does not.
    calls_.push_back({name, args});
    auto it = functions_.find(name);
    if (it == functions_.end()) throw PageScriptError("page function \"" + name + "\" is not defined");
    return it->second(args);
}

void ScriptedPage::addCallback(const std::string& name, Callback fn) {
    if (!available_) throw PageScriptError("Error #2067: The page-script bridge is not available");
    if (name.empty()) throw PageScriptError("a page callback needs a name");
    callbacks_[name] = std::move(fn);
}

Value ScriptedPage::invokeCallback(const std::string& name, const ValueList& args) {
    auto it = callbacks_.find(name);
    if (it == callbacks_.end()) throw PageScriptError("no callback registered as \"" + name + "\"");
    return it->second(args);
}

}  // namespace rt
