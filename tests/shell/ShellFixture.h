#pragma once
// What the shell's tests share: a fresh services context, a runtime on the
// manual clock, a device profile (or a capability report of the test's
// own), a fresh storage and cache folder, host parameters, optionally a
// scripted web page, and a launched Hogpile that finds the built art movies
// and string files where the game binary finds them (beside it), or in an
// install folder of the test's own.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostOptions.h"
#include "platform/services/AppFolders.h"
#include "platform/services/HostParameters.h"
#include "platform/services/PageBridge.h"
#include "shell/Hogpile.h"
#include "support/LogCapture.h"
#include "support/StageInput.h"
#include "SystemLanguages.h"

namespace shelltest {

namespace fs = std::filesystem;

// The seed of every shell test's random source. The live engine deals
// beside whatever a test drives (a deal that scores throws the pig a
// snack), so a clock seed made such tests pass or fail by the run.
constexpr uint64_t kShellTestSeed = 20261228;

// Where the build puts the art movies and string files beside the game binary.
inline fs::path besideBinary() { return fs::path(HOGPILE_BESIDE_BINARY_DIR); }

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        static std::atomic<int> serial{0};
        dir = fs::temp_directory_path() /
              ("hogpile-shell-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        rt::AppFolders::setInstall(besideBinary());
        rt::AppFolders::setCache(dir / "cache");
        rt::AppFolders::setStorage(dir / "storage");
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        useProfile(rt::DeviceProfile::Desktop);
    }
    ~ShellTest() override {
        if (app) app->dispose();
        app.reset();
        runtime.reset();
        rt::PageBridge::setCurrent(nullptr);
        rt::AppFolders::resetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    rt::Stage& stage() { return runtime->stage(); }

    // A player's click in the middle of a control, through the stage's input.
    void clickMiddleOf(const rt::DisplayObject& control) { testsupport::clickMiddleOf(stage(), control); }

    // A device profile as the game binary puts it in force (its stage size too).
    void useProfile(rt::DeviceProfile profile) {
        rt::applyDeviceProfile(profile, stage());
        const auto [w, h] = Hogpile::stageSizeFor(profile);
        stage().setStageSize(w, h);
    }
    // A capability report of the test's own (a Windows or macOS computer);
    // the stage's pointer flag follows it.
    void useCapabilities(const rt::Capabilities& caps) {
        rt::Capabilities::current() = caps;
        stage().hasMouseCursor = caps.hasMouseCursor;
        stage().hasTouchScreen = caps.touchscreenType != "none";
    }
    void setParameters(const std::map<std::string, std::string>& params) {
        rt::HostParameters p;
        for (auto& [k, v] : params) p.set(k, v);
        rt::HostParameters::setCurrent(p);
    }
    // A web page that answers the functions the test gives it.
    std::shared_ptr<rt::ScriptedPage> useWebPage() {
        page = std::make_shared<rt::ScriptedPage>();
        rt::PageBridge::setCurrent(page);
        return page;
    }
    // An install folder of the test's own: the files beside the binary,
    // without those named.
    void useInstallWithout(const std::vector<std::string>& missing) {
        const fs::path install = dir / "install";
        fs::create_directories(install);
        for (auto& entry : fs::directory_iterator(besideBinary())) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            if (name == "hogpile") continue;  // the binary itself is not needed
            bool skip = false;
            for (auto& m : missing) skip = skip || name == m;
            if (!skip) fs::copy_file(entry.path(), install / name, fs::copy_options::overwrite_existing);
        }
        rt::AppFolders::setInstall(install);
    }

    // Puts a file of the build (beside the binary) into the test's own
    // install folder under another name.
    void installCopy(const std::string& from, const std::string& as) {
        fs::copy_file(besideBinary() / from, rt::AppFolders::install() / as, fs::copy_options::overwrite_existing);
    }

    // Makes the application as the game binary does.
    template <class App = Hogpile>
    std::shared_ptr<App> launch() {
        Hogpile::installServices();
        auto made = mApp::launch<App>(stage());
        app = made;
        return made;
    }

    // Runs the loop, the clock moving 1 ms a turn, until done; file loads
    // get at most a millisecond of real waiting between turns.
    bool pumpUntil(const std::function<bool()>& done, int maxTurns = 20000) {
        return testsupport::pumpClockUntil(*runtime, done, maxTurns, 0);
    }
    // Launches and runs until the chain has passed the step (a name of
    // Hogpile::startupSteps).
    std::shared_ptr<Hogpile> launchUntilStep(const std::string& step) {
        auto a = launch();
        EXPECT_TRUE(pumpUntil([&] {
            for (auto& s : a->startupSteps)
                if (s == step) return true;
            return false;
        })) << "the start-up chain did not reach " << step;
        return a;
    }
    // Launches and runs until the chain has handed over to the first screen:
    // offline that is the player screen, past the splash pictures (each
    // skipped as it shows, as a player clicking through would).
    std::shared_ptr<Hogpile> launchAndStart() {
        auto a = launch();
        EXPECT_TRUE(reachFirstScreen(*a)) << "the start-up chain did not hand over";
        return a;
    }
    bool reachFirstScreen(Hogpile& a) {
        return pumpUntil([&] {
            if (a.m_showingSplash) a.Hogpile::forceNextSplash();
            return a.handedOver() && (!a.offlineMode || a.continuedToGame);
        });
    }

    // The game chooses its language from the system's on every installed
    // application: the tests run on the C locale (English, a list of no
    // languages) whatever the machine's, unless a test sets its own.
    SystemLanguages systemLanguages{Env{{"LANG", "C.UTF-8"}}};
    // One fixed seed: the deal, the pig's looks and every other draw are the
    // same on every run (a test that wants others seeds the source itself).
    rt::Context context{kShellTestSeed};
    testsupport::LogCapture log;
    fs::path dir;
    std::unique_ptr<rt::Runtime> runtime;
    std::shared_ptr<Hogpile> app;
    std::shared_ptr<rt::ScriptedPage> page;
};

}  // namespace shelltest
