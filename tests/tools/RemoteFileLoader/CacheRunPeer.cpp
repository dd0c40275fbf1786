// One run of a program that fetches files through the remote file loader's
// disk cache, for the test of the cache across a restart: the test starts
// this program twice over the same folders and compares what each run got
// and what each asked of the web server.
//
//   remotefileloader_cache_peer ROOT APP_ID BASE_URL
//
// ROOT holds the cache, storage and install folders, APP_ID names the local
// store, BASE_URL is the loopback server ("http://127.0.0.1:PORT"). For
// every file it prints one line: the id, what arrived (see describe) and
// whether the cache now holds a file for it, tab-separated. It exits 0 when
// every file arrived without a failure code.
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assetLoader/LoaderManager.h"
#include "logAs/LogAs.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/services/AppFolders.h"
#include "CachePeerFiles.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/miscutil/crc32.h"

namespace {

std::string describe(const Asset& value) {
    if (auto t = value.asText()) return "text:" + *t;
    if (auto b = value.asBytes()) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", crc32().getCRC(*b));
        return "bytes:" + std::to_string(b->length()) + ":" + crc;
    }
    if (auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(value.asDisplay()); bitmap && bitmap->bitmapData())
        return "picture:" + std::to_string(bitmap->bitmapData()->width()) + "x" +
               std::to_string(bitmap->bitmapData()->height());
    if (auto json = value.asJson()) return "json:" + std::string(json->isObject() ? "object" : "other");
    return value.isNull() ? "none" : "other";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROOT APP_ID BASE_URL\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    rt::AppFolders::setAppId(argv[2]);
    rt::AppFolders::setCache(root / "cache");
    rt::AppFolders::setStorage(root / "storage");
    rt::AppFolders::setInstall(root / "install");
    const std::string base = argv[3];
    rt::Log::setEchoToStderr(false);

    int failures = 0;
    {
        rt::Context context;  // this run's loader, batch manager and log channel
        rt::Runtime runtime(std::make_unique<rt::ManualClock>());
        auto loader = RemoteFileLoader::create(nullptr);
        struct Result {
            bool done = false;
            std::string line;
        };
        std::vector<Result> results(cachepeer::files().size());
        for (std::size_t i = 0; i < cachepeer::files().size(); ++i) {
            const auto& f = cachepeer::files()[i];
            loader->addItem(f.id, "", base + f.path, std::nullopt,
                            [&, i](const std::string& id, const Asset& value) {
                                const int reason = loader->getFailureReason(id);
                                if (reason != 0 || value.isNull()) ++failures;
                                results[i].line = id + "\t" + describe(value) + "\treason " + std::to_string(reason);
                                results[i].done = true;
                            },
                            true, f.type);
        }
        auto allDone = [&] {
            for (auto& r : results)
                if (!r.done) return false;
            return true;
        };
        // Real loopback I/O and file reads progress between turns.
        for (int turn = 0; turn < 20000 && !allDone(); ++turn) {
            runtime.advance(1);
            ::poll(nullptr, 0, 1);
        }
        for (std::size_t i = 0; i < results.size(); ++i) {
            const auto& id = cachepeer::files()[i].id;
            if (!results[i].done) {
                ++failures;
                results[i].line = id + "\tnothing arrived";
            }
            std::printf("%s\t%s\n", results[i].line.c_str(), loader->getLocalPath(id) ? "in cache" : "not in cache");
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
