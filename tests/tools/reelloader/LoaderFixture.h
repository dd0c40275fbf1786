#pragma once
// What the tests of the loaders built on the remote file loader share: a
// runtime on a manual clock with an application on its stage, the real
// remote file loader (installed as the application's m_fileLoader), the
// application's folders in a fresh temporary folder (files written there
// are found by install-relative URLs), and captured debug output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

#include "assetLoader/LoaderManager.h"
#include "mKit/mApp.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/StageInput.h"
#include "platform/core/Runtime.h"
#include "platform/services/AppFolders.h"
#include "platform/services/HostParameters.h"
#include "platform/services/PageBridge.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace restest {

using LogCapture = testsupport::LogCapture;

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An application that records the errors its wrapper reports.
class TestApp : public mApp {
public:
    std::vector<std::string> reported;
    void reportError(std::exception_ptr error, bool flag) override {
        reported.push_back(errorText(error));
        mApp::reportError(error, flag);
    }
    bool loadArtFileForTest() { return loadArtFile(); }
};

class LoaderTest : public ::testing::Test {
protected:
    LoaderTest() {
        char pattern[] = "/tmp/hogpile-res2-XXXXXX";
        dir = ::mkdtemp(pattern);
        rt::AppFolders::setInstall(dir / "install");
        rt::AppFolders::setCache(dir / "cache");
        rt::AppFolders::setStorage(dir / "storage");
        std::filesystem::create_directories(dir / "install");
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        RemoteFileLoader::installAsAppFileLoader();
    }
    ~LoaderTest() override {
        // The loader lets go of the application while both still live.
        if (app) app->set_m_fileLoader(nullptr);
        app.reset();
        runtime.reset();
        rt::AppFolders::resetOverrides();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Makes the application and lets its start-up run (host parameters read).
    void startApp(mApp::Params params = {}) {
        app = std::make_shared<TestApp>();
        app->setMovieParameters(std::move(params));
        runtime->stage().addChild(app);
        runtime->advance(600);
    }

    // A file under the install folder, found by the URL `name`.
    void writeFile(const std::string& name, const std::string& bytes) {
        auto p = dir / "install" / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Runs the loop (the clock moving 1 ms a turn) until done; real I/O gets
    // at most a millisecond of waiting between turns.
    bool pumpUntil(const std::function<bool()>& done, int maxTurns = 5000) {
        return testsupport::pumpClockUntil(*runtime, done, maxTurns, 1);
    }
    void pumpTurns(int turns) {
        for (int i = 0; i < turns; ++i) {
            runtime->advance(1);
            ::poll(nullptr, 0, 1);
        }
    }

    rt::Context context;  // the desktop device, no host parameters, no page
    LogCapture log;
    std::filesystem::path dir;
    std::unique_ptr<rt::Runtime> runtime;
    std::shared_ptr<TestApp> app;
};

}  // namespace restest
