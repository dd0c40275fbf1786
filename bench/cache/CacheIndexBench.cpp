// Reading the disk cache's index at start-up: an index of N entries whose
// files are all in the cache folder, read by a fresh file loader.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/services/AppFolders.h"
#include "platform/services/SharedObject.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {

namespace fs = std::filesystem;

// Folders, files and index for n entries, made once per size.
struct CacheOnDisk {
    fs::path root;
    explicit CacheOnDisk(int n) {
        root = fs::temp_directory_path() / ("hogpile-cache-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        fs::remove_all(root);
        rt::AppFolders::setCache(root / "cache");
        rt::AppFolders::setStorage(root / "storage");
        const fs::path folder = RemoteFileLoader::cacheFolder();
        fs::create_directories(folder);
        std::string index = "<appLocalCache ver='" + std::to_string(RemoteFileLoader::kVersion) + "'>";
        for (int i = 0; i < n; ++i) {
            const std::string id = "art/farm/item" + std::to_string(i) + ".txt";
            const std::string file = RemoteFileLoader::cacheFileName(id, "txt");
            rt::files::createFile(folder / file);
            index += "<cachedItem id='" + id + "' ver='3' file='" + file + "' fileType='1' date='1700000000000'/>";
        }
        index += "</appLocalCache>";
        auto store = rt::SharedObject::getLocal(rt::AppFolders::appId() + ".applocalcache");
        store->data()["dataString"] = rt::Value(index);
        store->flush();
    }
    ~CacheOnDisk() {
        std::error_code ec;
        fs::remove_all(root, ec);
        rt::AppFolders::resetOverrides();
    }
};

void BM_ReadCacheIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CacheOnDisk disk(n);
    for (auto _ : state) {
        // Each start is a fresh program run: its own context, so the file
        // loader is made anew and reads the index from disk.
        rt::Context context;
        rt::Runtime runtime(std::make_unique<rt::ManualClock>());
        auto loader = RemoteFileLoader::create(nullptr);
        if (!loader->itemIsCached("art/farm/item0.txt")) state.SkipWithError("the index was not read");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadCacheIndex)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
