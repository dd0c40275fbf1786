// The game as a player starts it, for the benches that time the real
// screens: Hogpile launched offline on the built main art (standard edition,
// 760 x 540) in private cache and storage folders, on the manual clock, run
// to the start-up chain's hand-over.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostOptions.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/services/AppFolders.h"
#include "shell/Hogpile.h"

namespace benchgame {

struct LaunchedGame {
    std::filesystem::path dir;
    rt::Context context{3};
    std::unique_ptr<rt::Runtime> runtime;
    std::shared_ptr<Hogpile> app;

    // `folder` names the private folder under the temporary directory.
    explicit LaunchedGame(const std::string& folder)
        : dir(std::filesystem::temp_directory_path() / (folder + "-" + std::to_string(::getpid()))) {
        rt::Log::setEchoToStderr(false);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        rt::AppFolders::setInstall(HOGPILE_BESIDE_BINARY_DIR);
        rt::AppFolders::setCache(dir / "cache");
        rt::AppFolders::setStorage(dir / "storage");
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        rt::applyDeviceProfile(rt::DeviceProfile::Desktop, runtime->stage());
        const auto [w, h] = Hogpile::stageSizeFor(rt::DeviceProfile::Desktop);
        runtime->stage().setStageSize(w, h);
        Hogpile::installServices();
        app = mApp::launch<Hogpile>(runtime->stage());
        for (int i = 0; i < 20000 && !app->handedOver(); ++i) {
            runtime->advance(1);
            ::poll(nullptr, 0, 0);  // file loads finish between turns
        }
    }
    virtual ~LaunchedGame() {
        if (app) app->dispose();
        app.reset();
        runtime.reset();
        rt::AppFolders::resetOverrides();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        rt::Log::setEchoToStderr(true);
    }
    LaunchedGame(const LaunchedGame&) = delete;
    LaunchedGame& operator=(const LaunchedGame&) = delete;

    bool handedOver() const { return app && app->handedOver(); }
    void run(int ms) {
        for (int t = 0; t < ms; t += 10) runtime->advance(10);
    }
    rt::Stage& stage() { return runtime->stage(); }
};

// A second of frames, as a screen that stands a moment has had: static
// subtrees earn their pictures after three, large ones (the background's
// layers) after 24.
inline void drawStandingScreen(rt::Renderer& renderer, rt::Stage& stage, rt::PixelBuffer& target) {
    for (int i = 0; i < 30; ++i) {
        renderer.invalidateAll();
        renderer.render(stage, target);
    }
}

}  // namespace benchgame
