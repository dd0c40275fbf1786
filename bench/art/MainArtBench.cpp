// The main art movie as the game meets it: each edition loaded from its
// bytes, and the play screen built from a freshly loaded movie (table, HUD,
// stop-early box and 52 cards, made by name and drawn once).
//
//   BM_LoadMainMovie/<edition>         bytes to a loaded movie (goal: under 50 ms)
//   BM_PlayScreenFromMovie/<edition>   load, build, render one frame (goal: under 100 ms)
//
// A symbol the movie does not have yet is reported by name and the run is
// skipped with that message, so a figure never stands for a screen that
// was not drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "screens/main/MainArtScene.h"

namespace {

const std::vector<uint8_t>& movieBytes(const std::string& file) {
    static std::map<std::string, std::vector<uint8_t>> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    std::ifstream in(std::string(HOGPILE_ART_DIR) + "/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return cache.emplace(file, std::move(bytes)).first->second;
}

mainart::SceneSize sizeOf(const std::string& file) {
    if (file.find("_LRG") != std::string::npos) return mainart::SceneSize::Large;
    if (file.find("_Bipane") != std::string::npos) return mainart::SceneSize::Dual;
    return mainart::SceneSize::Standard;
}

void BM_LoadMainMovie(benchmark::State& state, const char* file) {
    const auto& bytes = movieBytes(file);
    if (bytes.empty()) {
        state.SkipWithError((std::string(file) + " is not built").c_str());
        return;
    }
    for (auto _ : state) {
        auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), file);
        if (!movie) {
            state.SkipWithError((std::string(file) + " does not load").c_str());
            break;
        }
        benchmark::DoNotOptimize(movie);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_LoadMainMovie, standard, "hogpile.reel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMainMovie, large, "hogpile_LRG.reel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMainMovie, dual, "hogpile_Bipane.reel")->Unit(benchmark::kMillisecond);

// The table's four piles take the 52 cards as a round never would, thirteen
// each, so every card is made and drawn.
std::vector<mainart::Pile> fiftyTwoCards() {
    std::vector<mainart::Pile> piles(4);
    for (int n = 0; n < 52; ++n) piles[n % 4].push_back(n);
    return piles;
}

void BM_PlayScreenFromMovie(benchmark::State& state, const char* file) {
    const auto& bytes = movieBytes(file);
    if (bytes.empty()) {
        state.SkipWithError((std::string(file) + " is not built").c_str());
        return;
    }
    rt::Log::setEchoToStderr(false);
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    std::string missing;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double loadMs = 0, buildMs = 0, drawMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), file);
        const auto t1 = Clock::now();
        if (!movie) {
            missing = std::string(file) + " does not load";
            break;
        }
        mainart::SceneOptions options;
        options.size = sizeOf(file);
        options.scenery = false;
        mainart::SceneComposer composer(*movie, options);
        mainart::Scene scene = composer.playScreen(fiftyTwoCards(), {});
        if (!scene.missing.empty()) {
            missing = std::string(file) + ": " + scene.missing.front() + " (and " +
                      std::to_string(scene.missing.size() - 1) + " more)";
            break;
        }
        rt::HeadlessHost host(runtime, static_cast<int>(scene.width), static_cast<int>(scene.height));
        runtime.stage().setStageSize(scene.width, scene.height);
        runtime.stage().addChild(scene.picture);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(host.render());
        const auto t3 = Clock::now();
        runtime.stage().removeChild(scene.picture.get());
        loadMs += ms(t1 - t0);
        buildMs += ms(t2 - t1);
        drawMs += ms(t3 - t2);
    }
    // Where the time goes, per iteration: the load, building the screen
    // (symbols made by name, the host and its target), its first frame.
    const double n = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["load_ms"] = loadMs / n;
    state.counters["build_ms"] = buildMs / n;
    state.counters["draw_ms"] = drawMs / n;
    rt::Log::setEchoToStderr(true);
    if (!missing.empty()) state.SkipWithError(missing.c_str());
}
BENCHMARK_CAPTURE(BM_PlayScreenFromMovie, standard, "hogpile.reel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayScreenFromMovie, large, "hogpile_LRG.reel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayScreenFromMovie, dual, "hogpile_Bipane.reel")->Unit(benchmark::kMillisecond);

}  // namespace
