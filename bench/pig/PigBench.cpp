// The pig's cost on the play screen: the main art's play screen (table,
// HUD, cards) with the largest spotted pig standing on it, shadows on,
// drawn at 760 x 540.
//
//   BM_PlayScreenFullRedraw   the whole screen drawn from nothing
//   BM_PigAnimatingFrame      one display frame with the pig chewing (head,
//                             head spots and face change every frame)
//
// Goal: a frame with the pig animating costs at most 20 % of a full redraw
// (both are measured in one run; compare their times).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "mKit/mRandom.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "screens/main/MainArtScene.h"

namespace {

class BenchApp : public mApp {};

// The pig's surroundings with nothing but the art and the layer.
class BenchHost : public piggyHost {
public:
    BenchHost(mApp& a, std::shared_ptr<rt::ArtMovie> m) : app_(a), movie(std::move(m)) {}
    mApp& app() override { return app_; }
    mRandom& random() override { return rnd; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        return movie->hasDefinition(name) ? movie->createClip(name) : nullptr;
    }
    rt::Container* layer() override { return app_.display.get(); }
    void updateWeight() override {}
    void updateCountWinners(bool) override {}
    int getQuotaCount() override { return 9; }
    int getSnackCount() override { return 0; }
    std::shared_ptr<rt::DisplayObject> getSnackAnim() override { return nullptr; }
    void vendorStartThrow(std::function<void()> handUp) override { handUp(); }
    void vendorFinishThrow() override {}
    void vendorLookAtPig() override {}
    void lockHud() override {}
    void unlockHud() override {}
    void playCue(const std::string&) override {}
    bool noShadows() override { return false; }
    bool tutorInProgress() override { return false; }
    bool screenUp() override { return false; }
    int& snacksInBag() override { return bag; }

private:
    mApp& app_;
    std::shared_ptr<rt::ArtMovie> movie;
    mRandom rnd;
    int bag = 0;
};

struct PigScene {
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<BenchApp> app;
    std::unique_ptr<BenchHost> host;
    std::unique_ptr<piggy> pig;
    rt::Renderer renderer;
    std::shared_ptr<rt::PixelBuffer> target = rt::PixelBuffer::create(760, 540, false, 0xFF000000);
    std::string missing;

    PigScene() {
        rt::Log::setEchoToStderr(false);
        std::ifstream in(std::string(HOGPILE_ART_DIR) + "/hogpile.reel", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), "hogpile.reel");
        if (!movie) {
            missing = "hogpile.reel is not built";
            return;
        }
        app = mApp::launch<BenchApp>(runtime.stage());
        runtime.advance(50);
        mainart::SceneComposer composer(*movie, mainart::SceneOptions{});
        std::vector<mainart::Pile> piles(4);
        for (int n = 0; n < 20; ++n) piles[n % 4].push_back(n);
        auto scene = composer.playScreen(piles, {});
        if (!scene.missing.empty()) {
            missing = scene.missing.front();
            return;
        }
        runtime.stage().setStageSize(760, 540);
        app->display->addChild(scene.picture);
        host = std::make_unique<BenchHost>(*app, movie);
        pig = std::make_unique<piggy>(*host);
        pig->root()->setPosition(640, 250);
        app->display->addChild(pig->root());
        pig->changePigSize(true, false, 200, 7, 2);  // class 6, spotted, shadows on
        if (pig->layerClips().size() != 5) {
            missing = "the pig's layers";
            return;
        }
        chew();
        renderer.render(runtime.stage(), *target);
    }
    ~PigScene() { rt::Log::setEchoToStderr(true); }

    // Chews for as long as the benchmark runs.
    void chew() {
        pig->headFaceGoTo("chewA");
        pig->headFacePlayTo("chewE", [this] { chew(); });
    }
};

void BM_PlayScreenFullRedraw(benchmark::State& state) {
    PigScene s;
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    for (auto _ : state) {
        s.renderer.reset();
        benchmark::DoNotOptimize(s.renderer.render(s.runtime.stage(), *s.target));
    }
}
BENCHMARK(BM_PlayScreenFullRedraw)->Unit(benchmark::kMillisecond);

void BM_PigAnimatingFrame(benchmark::State& state) {
    PigScene s;
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    for (auto _ : state) {
        s.runtime.stepFrames(1);
        benchmark::DoNotOptimize(s.renderer.render(s.runtime.stage(), *s.target));
    }
}
BENCHMARK(BM_PigAnimatingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
