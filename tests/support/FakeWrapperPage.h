#pragma once
// A page wrapper's script over the scripted page double, as the game's side
// meets one: it keeps the preferences as text (a number stored comes back
// as its text, as a real page's store gives it), answers the screen and
// container sizes, and echoes each faked key press through the game's
// "externalKeyEvent" on the next loop turn, as a key-down with Ctrl held
// and its key-up. A test can make chosen functions throw or answer what it
// likes (no text, malformed sizes), keep the stored types, stop the echo,
// or fail the n-th "setPreference" and every one after it.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/services/PageBridge.h"
#include "platform/services/Value.h"

namespace testsupport {

class FakeWrapperPage {
public:
    FakeWrapperPage(std::shared_ptr<rt::ScriptedPage> page, rt::Runtime& runtime)
        : page_(std::move(page)), runtime_(runtime) {
        const char* fixed[] = {"setContainerSize", "setMinContainer", "showREEL", "setFocus", "setContainerState",
                               "showContainer", "glintFullscreen", "closeApplication"};
        for (const char* name : fixed) define(name, [](const rt::ValueList&) { return rt::Value(); });
        define("getFullscreenSize", [this](const rt::ValueList&) { return rt::Value(screenSize); });
        define("getContainerSize", [this](const rt::ValueList&) { return rt::Value(containerSize); });
        define("getContainerState", [this](const rt::ValueList&) { return rt::Value(containerState); });
        define("getProductName", [](const rt::ValueList&) { return rt::Value("Hogpile"); });
        define("getVersion", [](const rt::ValueList&) { return rt::Value("1.0"); });
        define("isFilePresent", [](const rt::ValueList&) { return rt::Value("0"); });
        define("getPreference", [this](const rt::ValueList& a) {
            auto it = prefs.find(keyOf(a));
            return it != prefs.end() ? it->second : arg(a, 3);
        });
        define("setPreference", [this](const rt::ValueList& a) {
            ++setPreferenceCalls;
            if (failSetPreferenceFrom > 0 && setPreferenceCalls >= failSetPreferenceFrom)
                throw rt::PageScriptError("the page's store is full");
            const rt::Value v = arg(a, 3);
            prefs[keyOf(a)] = keepsTypes ? v : rt::Value(v.toText());
            return rt::Value();
        });
        define("fakeKeypress", [this](const rt::ValueList& a) {
            fakedKeys.push_back(static_cast<int>(arg(a, 1).asNumber()));
            if (!echoes) return rt::Value();
            const int charCode = static_cast<int>(arg(a, 1).asNumber());
            runtime_.post([this, charCode] { echoKey(charCode); });
            return rt::Value();
        });
    }

    // A stored preference, or none.
    std::optional<rt::Value> pref(const std::string& section, const std::string& key) const {
        auto it = prefs.find(section + "/" + key);
        if (it == prefs.end()) return std::nullopt;
        return it->second;
    }
    void setPref(const std::string& section, const std::string& key, rt::Value v) {
        prefs[section + "/" + key] = std::move(v);
    }
    // The calls of one function, in order, with their arguments.
    std::vector<rt::ValueList> callsOf(const std::string& name) const {
        std::vector<rt::ValueList> out;
        for (auto& c : page_->calls())
            if (c.name == name) out.push_back(c.args);
        return out;
    }
    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (auto& c : page_->calls()) out.push_back(c.name);
        return out;
    }
    // From now on the function raises a page error.
    void makeThrow(const std::string& name) {
        page_->setFunction(name, [name](const rt::ValueList&) -> rt::Value {
            throw rt::PageScriptError(name + " failed on the page");
        });
    }
    // From now on the function answers this value.
    void answer(const std::string& name, rt::Value value) {
        page_->setFunction(name, [value](const rt::ValueList&) { return value; });
    }
    rt::ScriptedPage& page() { return *page_; }

    std::string screenSize = "1920,1080";
    std::string containerSize = "760,540,0";
    std::string containerState = "x=40,y=30,w=800,h=600";
    bool keepsTypes = false;
    bool echoes = true;
    int failSetPreferenceFrom = 0;  // 1-based; 0 never fails
    int setPreferenceCalls = 0;
    // "section/key" -> the stored value.
    std::map<std::string, rt::Value> prefs;
    std::vector<int> fakedKeys;
    int echoed = 0;

private:
    void define(const std::string& name, rt::ScriptedPage::Function fn) { page_->setFunction(name, std::move(fn)); }
    static rt::Value arg(const rt::ValueList& a, std::size_t i) { return i < a.size() ? a[i] : rt::Value(); }
    static std::string keyOf(const rt::ValueList& a) { return arg(a, 1).toText() + "/" + arg(a, 2).toText(); }
    // A browser's key event for the letter: its upper-case key code, Ctrl held.
    void echoKey(int charCode) {
        if (!page_->hasCallback("externalKeyEvent")) return;
        ++echoed;
        const std::string code = std::to_string(charCode);
        const std::string keyCode = std::to_string(charCode >= 'a' && charCode <= 'z' ? charCode - 32 : charCode);
        page_->invokeCallback("externalKeyEvent", {rt::ev::KEY_DOWN, code, keyCode, "0", "1", "0", "0"});
        page_->invokeCallback("externalKeyEvent", {rt::ev::KEY_UP, code, keyCode, "0", "1", "0", "0"});
    }

    std::shared_ptr<rt::ScriptedPage> page_;
    rt::Runtime& runtime_;
};

}  // namespace testsupport
