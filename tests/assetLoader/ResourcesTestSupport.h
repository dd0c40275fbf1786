#pragma once
// What the resources' tests share: a fresh context (so a fresh log channel,
// batch manager and remote file loader), a runtime on a manual clock, cache
// and storage folders of their own, and captured debug output.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assetLoader/LoaderManager.h"
#include "assetLoader/loader/NimbrelLoader.h"
#include "logAs/LogAs.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/services/AppFolders.h"
#include "platform/services/HostParameters.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace restest {

using LogCapture = testsupport::LogCapture;

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        static std::mt19937_64 rng(std::random_device{}());
        root = std::filesystem::temp_directory_path() / ("hogpile-res-" + std::to_string(rng()));
        std::filesystem::create_directories(root / "cache");
        std::filesystem::create_directories(root / "storage");
        std::filesystem::create_directories(root / "install");
        rt::AppFolders::setCache(root / "cache");
        rt::AppFolders::setStorage(root / "storage");
        rt::AppFolders::setInstall(root / "install");
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
    }
    ~ResourcesTest() override {
        endRun();
        rt::AppFolders::resetOverrides();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The run ends: the runtime goes, then the context with every service
    // (the log channel, the batch manager, the remote file loader).
    void endRun() {
        runtime.reset();
        context.reset();
    }
    // A new program run over the same folders: fresh services that read
    // what the last run left on disk.
    void newRun() {
        endRun();
        context.emplace();
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
    }

    // Runs loop turns until done() (real file and loopback I/O progress
    // between turns; the manual clock does not move).
    bool pumpUntil(const std::function<bool()>& done, int maxTurns = 5000) {
        for (int i = 0; i < maxTurns; ++i) {
            if (done()) return true;
            runtime->runOnce();
            if (done()) return true;
            struct timespec ts{0, 500000};
            nanosleep(&ts, nullptr);
        }
        return done();
    }
    void pumpTurns(int n) {
        for (int i = 0; i < n; ++i) {
            runtime->runOnce();
            struct timespec ts{0, 500000};
            nanosleep(&ts, nullptr);
        }
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
        auto p = root / "files" / name;
        std::filesystem::create_directories(p.parent_path());
        rt::files::writeFile(p, bytes);
        return p;
    }
    std::string fileUrl(const std::filesystem::path& p) const { return "file://" + p.string(); }

    std::optional<rt::Context> context{std::in_place};  // the desktop device, no host parameters
    LogCapture log;
    std::filesystem::path root;
    std::unique_ptr<rt::Runtime> runtime;
};

}  // namespace restest
