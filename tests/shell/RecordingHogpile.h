#pragma once
// A Hogpile whose calls into what later work builds (the in-game menu,
// round recovery, the round engine, the player-list dialog, the farm, the
// page and ad wrappers) are recorded instead of run, with the answers a test
// sets. The lifecycle, input and ads tests launch it on the shell fixture.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Hogpile.h"

namespace shelltest {

// A stand-in for an object whose class later work builds: the recording
// application's hooks never use it, so only its presence counts.
template <class T>
std::shared_ptr<T> standIn() {
    struct alignas(std::max_align_t) Storage {
        unsigned char bytes[64];
    };
    auto storage = std::make_shared<Storage>();
    return std::shared_ptr<T>(storage, reinterpret_cast<T*>(storage.get()));
}

class RecordingHogpile : public Hogpile {
public:
    std::vector<std::string> calls;
    // What the hooks answer.
    std::optional<std::string> roundInProgress;  // the engine's snapshot with the check flag
    bool listerOpen = false;
    bool birdsEyeUp = false;
    bool adDue = false;
    std::function<void()> adWrapperDone;  // the completion handed to the ad wrapper
    // Hooks that throw, as a half-built board's might.
    std::set<std::string> failing;
    // Called by each teardown hook, to note what the teardown had done by then.
    std::function<void(const std::string&)> onTeardownStep;

    void goMenu(mButton* button) override { note(button == mmBtn.get() ? "goMenu(mmBtn)" : "goMenu(?)"); }
    void saveRoundInProgress(bool withLast) override {
        note(withLast ? "saveRoundInProgress(true)" : "saveRoundInProgress(false)");
    }
    void forgetProgressPoint() override { note("forgetProgressPoint"); }
    std::optional<std::string> fpRoundInProgress(bool) override { return roundInProgress; }
    void fpGoForeground() override { note("fpGoForeground"); }
    void fpGoBackground() override { note("fpGoBackground"); }
    void fpOnKey(const std::string& ch) override { note("fpOnKey " + ch); }
    bool playerListerOpen() override { return listerOpen; }
    void playerListerOnKey(const std::string& ch, unsigned, unsigned, rt::KeyboardEvent&) override {
        note("listerOnKey " + ch);
    }
    void cleanupLangMenu() override {
        note("cleanupLangMenu");
        langMenu = nullptr;
    }
    bool hasBirdsEyeView() override { return birdsEyeUp; }
    bool birdsEyeLButtonDown(int x, int y) override {
        note("birdsEyeLButtonDown " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    void forceNextSplash() override { note("forceNextSplash"); }
    void wrapperSetHQFullScreen(bool hq) override { note(hq ? "setHQFullScreen(true)" : "setHQFullScreen(false)"); }
    // The stand-in wrapper keeps the settings text as a page would.
    std::string wrapperPrefs;
    std::optional<std::string> wrapperLoadPrefs() override { return wrapperPrefs; }
    bool wrapperSavePrefs(const std::string& text) override {
        wrapperPrefs = text;
        return true;
    }
    bool wrapperExitApp() override {
        note("exitApp");
        return true;
    }
    bool adWrapperNeedsAd() override { return adDue; }
    void adWrapperShowAd(std::function<void()> next) override {
        note("showAd");
        adWrapperDone = std::move(next);
    }

    // The teardown steps of cleanupForRelaunch.
    void killBarkerTimer() override { step("killBarkerTimer", [&] { Hogpile::killBarkerTimer(); }); }
    void cancelPig() override { step("cancelPig"); }
    void cancelVendor() override { step("cancelVendor"); }
    void cancelPlayScreenControllers() override { step("cancelPlayScreenControllers"); }
    void cleanupWalkers() override { step("cleanupWalkers"); }
    void exitBirdsEyeAndPool() override { step("exitBirdsEyeAndPool"); }
    void cancelExtraSnackAnimations() override { step("cancelExtraSnackAnimations"); }
    void cancelPlayScreenTimers() override { step("cancelPlayScreenTimers"); }
    void removeFairMap() override { step("removeFairMap"); }
    void removeInfoDialog() override { step("removeInfoDialog"); }
    void removeFarmScreens() override { step("removeFarmScreens"); }
    void removeDoggyBag() override { step("removeDoggyBag"); }
    void removeSavedLiveBoard() override { step("removeSavedLiveBoard"); }
    void cancelSavedLiveEngine() override { step("cancelSavedLiveEngine"); }
    void fpCancelControllers(fpClientBase&) override { step("fpCancelControllers"); }
    void clearSnackState() override { step("clearSnackState"); }

    // Calls of the names given, in order (others left out).
    std::vector<std::string> callsAmong(const std::set<std::string>& names) const {
        std::vector<std::string> v;
        for (auto& c : calls)
            if (names.count(c)) v.push_back(c);
        return v;
    }

private:
    void note(const std::string& call) { calls.push_back(call); }
    void step(const std::string& name, const std::function<void()>& fn = nullptr) {
        note(name);
        if (onTeardownStep) onTeardownStep(name);
        if (failing.count(name)) throw std::runtime_error(name + " failed");
        if (fn) fn();
    }
};

}  // namespace shelltest
