#pragma once
// The bridge to the host page's script: call page functions by name, and
// register functions the page may call. The desktop has no page, so the
// installed bridge reports itself unavailable; tests install a ScriptedPage.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/Value.h"

namespace rt {

// Raised by a page function, or by a bridge that is not available.
class PageScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PageBridge {
public:
    using Callback = std::function<Value(const ValueList&)>;
    virtual ~PageBridge() = default;

    virtual bool available() const = 0;
    // The page function's result; throws PageScriptError when the function
    // raises an error or the bridge is not available.
    virtual Value call(const std::string& name, const ValueList& args) = 0;
    // Registers fn under name for the page; throws PageScriptError when the
    // bridge is not available or refuses the name.
    virtual void addCallback(const std::string& name, Callback fn) = 0;

    // The current context's bridge (the desktop's unavailable one unless
    // replaced).
    static PageBridge& current();
    static void setCurrent(std::shared_ptr<PageBridge> bridge);  // null restores the desktop's
};

class DesktopPageBridge : public PageBridge {
public:
    bool available() const override { return false; }
    Value call(const std::string& name, const ValueList& args) override;
    void addCallback(const std::string& name, Callback fn) override;
};

// A page double for tests: functions set by the test, a record of every
// call, and the registered callbacks, which the test can invoke as the page.
class ScriptedPage : public PageBridge {
public:
    using Function = std::function<Value(const ValueList&)>;
    struct CallRecord {
        std::string name;
        ValueList args;
    };

    bool available() const override { return available_; }
    void setAvailable(bool a) { available_ = a; }
    // A function that throws PageScriptError (or anything) raises a page error.
    void setFunction(const std::string& name, Function fn) { functions_[name] = std::move(fn); }
    // Calls of functions the page does not define raise a page error too.
    Value call(const std::string& name, const ValueList& args) override;
    void addCallback(const std::string& name, Callback fn) override;

    const std::vector<CallRecord>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    bool hasCallback(const std::string& name) const { return callbacks_.count(name) != 0; }
    // The page calls a registered callback; throws PageScriptError for an unknown name.
    Value invokeCallback(const std::string& name, const ValueList& args);

private:
    bool available_ = true;
    std::map<std::string, Function> functions_;
    std::map<std::string, Callback> callbacks_;
    std::vector<CallRecord> calls_;
};

}  // namespace rt
