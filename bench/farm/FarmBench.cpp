// The farm's costs.
//
//   BM_ParticleStep2000   one frame of the particle engine with 2,000 spark
//                         particles on a 760 x 540 stage: the erase, then
//                         each particle updated, drawn and tested
//   BM_VillageFullRedraw  the village at 100 pigs (five features, their
//                         standing pigs, the pool), five pigs walking and the
//                         reveal's fountain running, drawn from nothing
//   BM_VillageLiveFrame   one display frame of it: the walks and the sparks
//   BM_VillageDragMove    one drag move of the map (positions only), drawn
//
// The village is timed after it has stood a second, live, as a player sees
// it before dragging (the renderer keeps its calm ground as one picture by
// then; a full redraw forgets every picture).
//
// Goals: one particle step under 1 ms (median); a live frame and a drag
// move each at most 30 % of a full redraw (in one run). The village uses the
// built farm art (wallow.reel) when it is there, else the farm screens'
// test art.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "FarmRecordingHost.h"
#include "farm/particles/Particles.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mApp.h"
#include "mKit/mRandom.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

namespace {

class BenchApp : public mApp {};

// A round spark like the farm art's, 24 pixels across, soft at the edge.
std::shared_ptr<rt::Bitmap> sparkBitmap() {
    auto px = rt::PixelBuffer::create(24, 24, true, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double d = std::hypot(x - 11.5, y - 11.5) / 12;
            if (d < 1) px->setPixel32(x, y, (uint32_t(255 * (1 - d)) << 24) | 0xFFF0A0);
        }
    return std::make_shared<rt::Bitmap>(px, rt::PixelSnapping::Auto, true);
}

void BM_ParticleStep2000(benchmark::State& state) {
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    auto app = mApp::launch<BenchApp>(runtime.stage());
    runtime.advance(50);
    auto system = mSprite::make<Particles>(app.get());
    auto spark = sparkBitmap();
    mRandom rnd;
    for (int i = 0; i < 2000; ++i) {
        auto pp = std::make_shared<ParticleParams>();
        pp->x = rnd.nextNumber() * 760;
        pp->y = rnd.nextNumber() * 540;
        pp->setInitialScale(0.25, 0.48, rnd);
        pp->alpha = 0.5 + rnd.nextNumber() * 0.5;
        // They wander without dying, so every step has all 2,000.
        pp->xVelocity = rnd.nextNumber() - 0.5;
        system->addParticle(spark, pp);
    }
    for (auto _ : state) {
        system->step();
        benchmark::DoNotOptimize(system->offscreen()->version());
    }
    state.counters["particles"] = system->numParticles();
    system->dispose();
}
BENCHMARK(BM_ParticleStep2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Frames the village is shown, walking and sparkling, before the timing.
constexpr int kStillFrames = 30;

struct VillageScene {
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<BenchApp> app;
    std::unique_ptr<farmtest::RecordingHost> host;
    std::unique_ptr<farmScreens> screens;
    rt::Renderer renderer;
    std::shared_ptr<rt::PixelBuffer> target = rt::PixelBuffer::create(760, 540, false, 0xFF000000);
    std::string missing;
    bool dragRight = true;

    VillageScene() {
        rt::Log::setEchoToStderr(false);
        auto movie = farmtest::loadMovie(HOGPILE_FARM_ART);
        if (!movie) movie = farmtest::loadMovie(FARM_SCREENS_ART);
        if (!movie) {
            missing = "no farm art is built";
            return;
        }
        app = mApp::launch<BenchApp>(runtime.stage());
        runtime.advance(50);
        runtime.stage().setStageSize(760, 540);
        host = std::make_unique<farmtest::RecordingHost>(*app, movie);
        host->farm = farmtest::farmOf(100);
        screens = std::make_unique<farmScreens>(*host);
        screens->onShowFarm(false);
        if (!screens->hasBirdsEyeView()) {
            missing = "the village did not open";
            return;
        }
        screens->showNewFeature(4);
        // Walks start within ten seconds; run until five walk.
        for (int f = 0; f < 2000 && screens->currentWalkerCount < 5; ++f) runtime.stepFrames(1);
        // The village stands a second, live, before anyone drags it.
        for (int f = 0; f < kStillFrames; ++f) {
            runtime.stepFrames(1);
            renderer.render(runtime.stage(), *target);
        }
        screens->birdsEyeLButtonDown(380, 270);
    }
    ~VillageScene() {
        screens.reset();
        rt::Log::setEchoToStderr(true);
    }
};

void BM_VillageFullRedraw(benchmark::State& state) {
    VillageScene s;
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    for (auto _ : state) {
        s.renderer.reset();
        benchmark::DoNotOptimize(s.renderer.render(s.runtime.stage(), *s.target));
    }
    state.counters["walking"] = s.screens->currentWalkerCount;
}
BENCHMARK(BM_VillageFullRedraw)->Unit(benchmark::kMillisecond);

void BM_VillageLiveFrame(benchmark::State& state) {
    VillageScene s;
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    for (auto _ : state) {
        s.runtime.stepFrames(1);
        benchmark::DoNotOptimize(s.renderer.render(s.runtime.stage(), *s.target));
    }
    state.counters["walking"] = s.screens->currentWalkerCount;
    state.counters["sparks"] = s.screens->particles() ? s.screens->particles()->numParticles() : 0;
}
BENCHMARK(BM_VillageLiveFrame)->Unit(benchmark::kMillisecond);

void BM_VillageDragMove(benchmark::State& state) {
    VillageScene s;
    if (!s.missing.empty()) {
        state.SkipWithError(s.missing.c_str());
        return;
    }
    for (auto _ : state) {
        s.screens->onLDrag(s.dragRight ? 384 : 376, 270);
        s.dragRight = !s.dragRight;
        benchmark::DoNotOptimize(s.renderer.render(s.runtime.stage(), *s.target));
    }
}
BENCHMARK(BM_VillageDragMove)->Unit(benchmark::kMillisecond);

}  // namespace
