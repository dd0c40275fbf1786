// A whole round played by the test bot on the headless runtime's manual
// clock, from the between-rounds screen through the dealer to the next
// round's screen. Reports the clock time the round took over the wall time
// it cost (the goal: at least 1000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "RecordingShell.h"
#include "RoundBot.h"
#include "platform/core/Log.h"

namespace {

void BM_BotPlayedRound(benchmark::State& state) {
    rt::Log::setEchoToStderr(false);
    double clockMs = 0, wallMs = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        rt::Context context;
        context.random().seed(seed++);
        rt::Runtime runtime(std::make_unique<rt::ManualClock>());
        auto app = mApp::launch<roundtest::TestApp>(runtime.stage());
        runtime.advance(50);
        roundtest::RecordingShell shell(*app);
        auto fp = std::make_shared<fpClient>(shell, "Hogpile");
        shell.pig.setEngine(fp.get());
        roundtest::RoundBot bot(*fp, runtime);
        const double clockStart = mTimer::getCurTime();
        const auto wallStart = std::chrono::steady_clock::now();
        bool ok = bot.play(1);
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        clockMs += mTimer::getCurTime() - clockStart;
        if (!ok) state.SkipWithError(bot.broken.c_str());
        shell.pig.setEngine(nullptr);
    }
    state.counters["clock_over_wall"] = wallMs > 0 ? clockMs / wallMs : 0;
    state.counters["clock_s_per_round"] = clockMs / 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotPlayedRound)->Unit(benchmark::kMillisecond);

}  // namespace
