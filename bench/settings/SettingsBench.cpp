// One save of the settings document as the game makes it after every
// change: the whole document built from the settings object and flushed to
// the local store. The document holds 20 local players (farm, scores, fair
// counter and both round records each) and a full top 50 (the goal: under
// 5 ms median).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/services/Value.h"
#include "shell/settings/SettingsDocument.h"
#include "shell/settings/SettingsNames.h"
#include "shell/settings/SettingsStore.h"

namespace {

rt::Value fullDocument() {
    rt::Value s = rt::Value::object();
    s["language"] = "de";
    s["volume"] = 0.7;
    s["soundEnabled"] = true;
    s["fullscreen"] = "1";
    s["didName"] = true;
    rt::Value list = rt::Value::array();
    for (int p = 0; p < 20; ++p) {
        const std::string name = "Player " + std::to_string(p) + " & Co";
        const std::string prefix = hpsettings::escapeName(name);
        list.push_back(prefix);
        std::string farm = "G0000012000002400";
        for (int pig = 0; pig < 12; ++pig) farm += "41200";
        s[prefix + "pigsString"] = farm;
        s[prefix + "bestScore"] = 123456 + p;
        s[prefix + "losses"] = p;
        s[prefix + "gamesAtLocation"] = 3;
        s[prefix + "roundInProgressX"] = "R0012345067089012ACDEFGHIJKLMNOPQRSTUVWXYZabcdefghij.3.4.5R";
        s[prefix + "lastRoundCompletedX"] = "R001234506708901230R";
    }
    s["playerList"] = list;
    s["lastPlayer"] = list.at(0);
    rt::Value leaders = rt::Value::array();
    for (int i = 0; i < 50; ++i)
        leaders.push_back(rt::Value::object({{"name", "Player <" + std::to_string(i % 20) + ">"},
                                             {"score", 500000 - i * 997},
                                             {"weight", 1200 + i}}));
    s["leaderBoard"] = leaders;
    return s;
}

void BM_SaveFullSettingsDocument(benchmark::State& state) {
    rt::Log::setEchoToStderr(false);
    rt::Context context;
    const auto dir = std::filesystem::temp_directory_path() / ("hogpile-settings-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        hpsettings::SettingsStore store(dir / "store.db");
        const rt::Value doc = fullDocument();
        size_t bytes = 0;
        for (auto _ : state) {
            const std::string text = hpsettings::settingsAsXML(doc);
            bytes = text.size();
            if (!store.write(text)) state.SkipWithError("the store refused the write");
        }
        state.counters["document_bytes"] = static_cast<double>(bytes);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFullSettingsDocument)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
