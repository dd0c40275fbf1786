// An offline start of the game in the headless host, from a fresh storage
// and cache folder each time, until the player screen is up: the splash
// pictures are skipped as soon as each shows, as a player clicking through
// would, so the figure is the loading and not the pictures' own time.
// Reports the process's peak resident memory after the starts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/services/AppFolders.h"
#include "shell/Hogpile.h"

namespace {

namespace fs = std::filesystem;

double peakResidentMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_OfflineStartToFirstScreen(benchmark::State& state) {
    rt::Log::setEchoToStderr(false);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir =
            fs::temp_directory_path() / ("hogpile-startup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
        fs::remove_all(dir);
        state.ResumeTiming();
        {
            rt::Context context;
            rt::AppFolders::setInstall(HOGPILE_BESIDE_BINARY_DIR);
            rt::AppFolders::setStorage(dir / "storage");
            rt::AppFolders::setCache(dir / "cache");
            rt::Runtime runtime(std::make_unique<rt::ManualClock>());
            rt::applyDeviceProfile(rt::DeviceProfile::Desktop, runtime.stage());
            rt::HeadlessHost host(runtime);
            Hogpile::installServices();
            auto app = mApp::launch<Hogpile>(runtime.stage());
            int turns = 0;
            while (!app->welc && turns++ < 100000) {
                if (app->m_showingSplash) app->forceNextSplash();
                runtime.advance(1);
            }
            if (!app->welc) state.SkipWithError("the player screen did not come up");
            host.render();  // the first screen drawn once
            app->dispose();
        }
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(dir, ec);
        rt::AppFolders::resetOverrides();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_OfflineStartToFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
