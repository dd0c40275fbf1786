/*
 * Records, in call order, what an application asks of its outer loader. Operations append a text
 * such as showWait(true) to one shared list, while pings go to a counter of their own and the
 * offers questions leave no trace. Tests set the public switches and the parameter table first,
 * let the application run, and then read the list, clearing it between steps where they want to
 * see just the newest calls.
 */
#pragma once
// A test double that plays the outer loader movie: it answers parameters
// from a table and records every operation the application calls.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mKit/OuterLoader.h"
#include "mKit/mApp.h"

namespace mkittest {

class FakeOuterLoader : public OuterLoader {
public:
    // Which optional operations this loader offers.
    bool withAddChildLoader = true;
    bool withLoadAppDelay = true;
    bool withHasPrevious = true;
    bool previous = false;
    std::map<std::string, std::string> params;

    std::vector<std::string> calls;  // "name(args)" in call order
    // Weak, so being listed here does not keep an application alive.
    std::vector<std::weak_ptr<mApp>> children;
    int pings = 0;
    bool throwOnPing = false;

    bool offersAddChildLoader() const override { return withAddChildLoader; }
    void addChildLoader(const std::shared_ptr<mApp>& app) override {
        calls.push_back("addChildLoader");
        children.push_back(app);
    }
    bool offersLoadAppDelay() const override { return withLoadAppDelay; }
    void loadAppDelay(const std::string& which) override { calls.push_back("loadAppDelay(" + which + ")"); }
    bool offersHasPrevious() const override { return withHasPrevious; }
    bool hasPrevious() override {
        calls.push_back("hasPrevious");
        return previous;
    }
    std::string getParam(const std::string& name) override {
        // The question is recorded whether or not the name is known; an unknown name then gives an
        // empty string.
        calls.push_back("getParam(" + name + ")");
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
    void setStatusLoading() override { calls.push_back("setStatusLoading"); }
    void setStatusLoadingPercent(int p) override { calls.push_back("setStatusLoadingPercent(" + std::to_string(p) + ")"); }
    void setStatusLoadingStrings() override { calls.push_back("setStatusLoadingStrings"); }
    void setStatusLoadingStringsAndArt(int p) override {
        calls.push_back("setStatusLoadingStringsAndArt(" + std::to_string(p) + ")");
    }
    void showWait(bool show) override { calls.push_back(std::string("showWait(") + (show ? "true" : "false") + ")"); }
    void setStatusText(const std::string& text) override { calls.push_back("setStatusText(" + text + ")"); }
    void setProgress(double current, double total, unsigned elapsed, unsigned from, unsigned to) override {
        calls.push_back("setProgress(" + num(current) + "," + num(total) + "," + std::to_string(elapsed) + "," +
                        std::to_string(from) + "," + std::to_string(to) + ")");
    }
    // The callback is ignored and does not show in the record.
    void initializeWaitDialog(const std::string& text, const std::string& second, const std::string& third,
                              std::function<void()>) override {
        calls.push_back("initializeWaitDialog(" + text + "," + second + "," + third + ")");
    }
    void setTotalElapsedTime(int ms, bool flag) override {
        calls.push_back("setTotalElapsedTime(" + std::to_string(ms) + "," + (flag ? "true" : "false") + ")");
    }
    void m_loaderTimerReset() override {
        // Counted before the throw, so a failing ping is part of the total.
        pings++;
        if (throwOnPing) throw std::runtime_error("loader gone");
    }

    // Matches by prefix, so setStatusLoading also counts setStatusLoadingPercent(0). Include the
    // opening bracket to tell apart names that share a beginning.
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    // Shortens the six fixed decimals: 30 is first 30.000000, then loses its zeros and last the
    // dot, while 0.5 stays 0.5. The dot stops the stripping, so the zeros of 100 survive.
    static std::string num(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

}  // namespace mkittest
