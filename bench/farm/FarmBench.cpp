// The farm's costs.
//
//   BM_ParticleStep2000   one frame of the particle engine with 2,000 spark
//                         particles on a 760 x 540 stage: the erase, then
//                         each particle updated, drawn and tested
//
// Goal: one step under 1 ms (median of the repetitions).
#include <benchmark/benchmark.h>

#include <memory>

#include "farm/particles/Particles.h"
#include "mKit/mApp.h"
#include "mKit/mRandom.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"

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
    rnd.reSeedRand(17);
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

}  // namespace
