// One batch: probing and loading order, progress in bytes, per-file
// callbacks before the completion, failures and closes, the package's
// file-type table and load operations.
#include <gtest/gtest.h>

#include <functional>

#include "FakeLoad.h"
#include "ResourcesTestSupport.h"
#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/event/AssetLoaderEvents.h"
#include "assetLoader/loader/LoadData.h"
#include "assetLoader/loader/LoadReel.h"
#include "assetLoader/loader/LoadSound.h"

using restest::FakeLoad;

namespace {

// Each test plays the runtime by hand: it takes a batch from the manager, fills it with FakeLoad
// objects, fetches it and then calls progress(), ioError() or fileLoaded() in the order a download
// might. The batch reacts inside those calls, so an expectation can stand right after the call it
// checks. Results come back through the per-file callback given to loadUsing(), the progress and
// completion callbacks given to fetchBatch(), and the log text. The tests of suffixes, loader
// classes, ids and full URLs fetch nothing.
class BatchTest : public restest::ResourcesTest {
protected:
    LoaderManager& manager() { return LoaderManager::getManager(nullptr); }
    // The callback keeps `url` by value but `record` as a bare pointer, so the vector must outlive
    // the last callback. With a null record the file still has a callback, which does nothing.
    std::shared_ptr<FakeLoad> add(const std::shared_ptr<AssetLoader>& batch, const std::string& url,
                                  std::vector<std::string>* record = nullptr) {
        auto l = std::make_shared<FakeLoad>(url, batch);
        // FakeLoad completes with its body and a second "raw:" asset; only the first is recorded.
        // A failed file arrives as a null asset, which must be tested before asText() is
        // dereferenced.
        batch->loadUsing(l, [record, url](const Asset& a, const Asset&) {
            if (record) record->push_back(url + (a.isNull() ? ":none" : ":" + *a.asText()));
        });
        return l;
    }
};

TEST_F(BatchTest, ProgressIsCalledWithBytesWhenTheRoundedRatioChanges) {
    auto batch = manager().createBatch();
    // b is added first on purpose: the file added first is probed first but, having to wait for
    // the other size, finishes last.
    auto second = add(batch, "b.txt");
    auto first = add(batch, "a.txt");
    std::vector<std::pair<unsigned, unsigned>> calls;
    manager().fetchBatch(batch, [&](unsigned l, unsigned t) { calls.emplace_back(l, t); });
    // Probe: b reports its size and waits; a is the last to report and loads.
    ASSERT_TRUE(second->running());
    second->progress(5, 100);
    EXPECT_FALSE(second->running());
    ASSERT_TRUE(first->running());
    first->progress(10, 50);
    first->fileLoaded();  // 50 bytes finished; b starts again from its start
    ASSERT_TRUE(second->running());
    // Calls made while probing and while a loaded are dropped, so the count below covers b's
    // second run alone.
    calls.clear();
    // The total is 50 + 100 = 150 bytes and a's 50 are already in. 70/150 is 46.7% and rounds to
    // 47; 71/150 is 47.3%, still 47, so no call; 72/150 is 48% and calls again.
    second->progress(20, 100);
    second->progress(21, 100);
    second->progress(22, 100);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(70u, 150u));
    EXPECT_EQ(calls[1], std::make_pair(72u, 150u));
    EXPECT_DOUBLE_EQ(batch->percentDone(), 0.48);
}

TEST_F(BatchTest, NoProgressCallWhileTheByteTotalIsZeroAndTheRatioNeverPassesOne) {
    auto batch = manager().createBatch();
    auto l = add(batch, "a.txt");
    std::vector<std::pair<unsigned, unsigned>> calls;
    manager().fetchBatch(batch, [&](unsigned a, unsigned b) { calls.emplace_back(a, b); });
    l->setSize(0);
    // The reported total of 1000 would give a ratio of 30. The total is lifted to the bytes
    // received instead, so the one call carries 30000 of 30000. Neither the fetch nor the zero
    // size before it caused a call.
    l->progress(30000, 1000);  // more than the runtime's total: the record rises
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(30000u, 30000u));
    EXPECT_LE(batch->percentDone(), 1.0);
}

TEST_F(BatchTest, TheSizeProbeRecordsTheRuntimeTotalOrAtLeast20000) {
    // A runtime total of 0 means the size is unknown, and the larger of 20000 and the bytes so far
    // is recorded: 5000 gives 20000, 25000 gives 25000. A known total is taken as it is, even the
    // 4000 below that floor.
    struct Case {
        double loaded, total;
        unsigned recorded;
    } cases[] = {{5000, 0, 20000}, {25000, 0, 25000}, {100, 4000, 4000}};
    for (auto c : cases) {
        auto batch = manager().createBatch();
        auto l = add(batch, "a.txt");
        manager().fetchBatch(batch);
        l->progress(c.loaded, c.total);
        EXPECT_EQ(l->getTotal(), c.recorded) << c.loaded << "/" << c.total;
        // A total reported later does not replace a probed size.
        l->progress(c.loaded + 1, 9000);
        // Received bytes can still lift the record: in the second case 25001 bytes exceed 25000.
        // In the others 5001 and 101 stay below 20000 and 4000, and the late 9000 is ignored in
        // all three.
        EXPECT_EQ(l->getTotal(), std::max<unsigned>(c.recorded, static_cast<unsigned>(c.loaded + 1)));
        l->fileLoaded();
    }
}

TEST_F(BatchTest, ASizeGivenInAdvanceCountsAsReadyAndGivesWayToTheRuntimeTotal) {
    auto batch = manager().createBatch();
    auto l = std::make_shared<FakeLoad>("a.txt", batch);
    // The size must be set before loadUsing(), because the batch is expected to be ready as soon
    // as the loader is in it, with no probe and no fetch.
    l->setSize(1000);
    batch->loadUsing(l);
    EXPECT_TRUE(batch->isBatchReady());
    manager().fetchBatch(batch);
    EXPECT_TRUE(l->running());
    // A runtime total of 0 says nothing, so the advance size of 1000 stays. The 3000 that follows
    // is a real total and replaces it, unlike with a size found by probing.
    l->progress(10, 0);
    EXPECT_EQ(l->getTotal(), 1000u);
    l->progress(20, 3000);
    EXPECT_EQ(l->getTotal(), 3000u);
}

TEST_F(BatchTest, EachFileIsDeliveredBeforeTheCompletionAndFailuresGetNoAsset) {
    auto batch = manager().createBatch();
    std::vector<std::string> record;
    auto a = add(batch, "a.txt", &record);
    auto b = add(batch, "b.txt", &record);
    manager().fetchBatch(batch, nullptr, [&] { record.push_back("complete"); });
    a->progress(1, 10);
    // A failure answers the probe as well as a size does: b is finished, nothing is left to
    // report, and a starts again. That is why b stands first in the record although a was added
    // first.
    b->ioError("Error #2032: Stream Error. URL: b.txt");
    ASSERT_TRUE(a->running());
    a->fileLoaded();
    EXPECT_EQ(record, (std::vector<std::string>{"b.txt:none", "a.txt:body", "complete"}));
    EXPECT_TRUE(log.contains("WARNING #LDR02: AssetLoader IOError (attempt 1), usually caused by file not found."));
    EXPECT_TRUE(batch->idle());
    // With every file gone there is no ratio to give, so callers must expect NaN from an idle
    // batch, not 0 or 1.
    EXPECT_TRUE(std::isnan(batch->percentDone()));
}

TEST_F(BatchTest, AClosedWaitingLoaderLeavesWithoutACallback) {
    auto batch = manager().createBatch();
    std::vector<std::string> record;
    auto a = add(batch, "a.txt", &record);
    auto b = add(batch, "b.txt?x=1", &record);
    int completions = 0;
    manager().fetchBatch(batch, nullptr, [&] { completions++; });
    EXPECT_EQ(batch->getLoader("b.txt?other=2"), b) << "found by the URL without its query";
    // The argument has no query, yet it closes the loader whose URL ends in ?x=1. Closing before a
    // finishes leaves a as the last file, so its end alone must complete the batch.
    batch->close("b.txt");
    EXPECT_TRUE(log.contains("INFO #LDR12: AssetLoader closing loading file (1):b.txt?x=1"));
    a->fileLoaded();
    EXPECT_EQ(record, std::vector<std::string>{"a.txt:body"});
    EXPECT_EQ(completions, 1);
}

TEST_F(BatchTest, OtherIOErrorsLogAnInfoThenFailAndRetriesReloadWhenAllowed) {
    auto batch = manager().createBatch();
    std::vector<std::string> record;
    auto a = add(batch, "a.txt", &record);
    // Retries are off unless asked for. With them on, the first two errors only reload the file
    // and the third is final, so the record holds one null asset and not three.
    a->setAllowRetries(true);
    manager().fetchBatch(batch);
    a->ioError("Error #2038: File I/O Error.");
    EXPECT_TRUE(log.contains("INFO #LDR11: AssetLoader IOError (attempt 1)\nERROR: Error #2038"));
    EXPECT_EQ(a->attempt(), 2u);
    EXPECT_TRUE(a->running());
    a->ioError("Error #2038: File I/O Error.");
    a->ioError("Error #2038: File I/O Error.");
    EXPECT_TRUE(log.contains("WARNING #LDR03: AssetLoader IOError (attempt 3)\nERROR:Error #2038"));
    EXPECT_EQ(record, std::vector<std::string>{"a.txt:none"});
}

TEST_F(BatchTest, AQuietLoaderWritesNoFailureEntry) {
    auto batch = manager().createBatch();
    std::vector<std::string> record;
    auto a = add(batch, "a.txt", &record);
    a->quiet();
    manager().fetchBatch(batch);
    // Being quiet affects the log only. The caller still learns of the failure through the null
    // asset.
    a->ioError("Error #2036: Load Never Completed.");
    EXPECT_FALSE(log.contains("LDR02"));
    EXPECT_EQ(record, std::vector<std::string>{"a.txt:none"});
}

TEST_F(BatchTest, ACancelledBatchSendsNoCompletion) {
    auto batch = manager().createBatch();
    auto a = add(batch, "a.txt");
    int completions = 0;
    manager().fetchBatch(batch, nullptr, [&] { completions++; });
    manager().cancelBatch(batch->getBatchID());
    // Cancelling does not stop the loader, so the file can still end afterwards. That late end
    // must not be taken for the end of the batch.
    a->fileLoaded();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(log.contains("LDR15"));
}

TEST_F(BatchTest, WhenDoneRunsTwoFramesLaterOnAnIdleBatchElseAtCompletion) {
    auto idle = manager().createBatch();
    int idleDone = 0;
    // This batch is never fetched and holds no file, so no completion will come; the callback is
    // put off by frames instead of being run inside whenDone().
    idle->whenDone([&] { idleDone++; });
    runtime->stepFrames(1);
    EXPECT_EQ(idleDone, 0);
    runtime->stepFrames(1);
    EXPECT_EQ(idleDone, 1);

    auto busy = manager().createBatch();
    auto a = add(busy, "a.txt");
    int busyDone = 0;
    busy->whenDone([&] { busyDone++; });
    manager().fetchBatch(busy);
    // Three frames are more than the two an idle batch needs. The count staying at 0 shows that a
    // batch holding a file waits for its completion, even when whenDone() was called before the
    // fetch.
    runtime->stepFrames(3);
    EXPECT_EQ(busyDone, 0);
    a->fileLoaded();
    EXPECT_EQ(busyDone, 1);
}

TEST_F(BatchTest, TheFileTypeTableByLowerCaseSuffix) {
    struct Case {
        const char* suffix;
        const char* type;
    } cases[] = {{".reel", "reel"}, {".MP3", "sound"}, {".aiff", "sound"}, {".JPEG", "image"}, {".gif", "image"},
                 {".text", "data"}, {".json", "json"}, {".plist", "xml"}, {".atf", "binary"}, {".vars", "variables"}};
    // A missing suffix becomes "none" here, so a gap in the table shows up as a readable mismatch.
    for (auto c : cases) EXPECT_EQ(AssetLoader::loaderType(c.suffix).value_or("none"), c.type) << c.suffix;
    EXPECT_FALSE(AssetLoader::loaderType(".exe"));
    EXPECT_EQ(AssetLoader::stripCGI("a/b.png?x=1").value(), "a/b.png");
    EXPECT_FALSE(AssetLoader::stripCGI(""));
    EXPECT_TRUE(log.contains("WARNING #LDR08: AssetLoader received an empty url."));
}

TEST_F(BatchTest, LoadFileAndLoadChooseTheLoaderClass) {
    auto batch = manager().createBatch();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadImage>(batch->loadFile("pics/A.PNG?v=2", std::nullopt)));
    EXPECT_FALSE(log.contains("LDR00"));
    // Without a dot, the last character "e" is reported as the suffix. The load still goes ahead
    // as an image, with a warning, and so does the next URL whose only dot belongs to a folder.
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadImage>(batch->loadFile("noDotHere", std::nullopt)));
    EXPECT_TRUE(log.contains("WARNING #LDR00: AssetLoader can't recognize loader type for use loading file with "
                             "suffix of \"e\" and url \"noDotHere\"."));
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadImage>(batch->loadFile("dir.v2/file", std::nullopt)));
    // A type given by the caller outranks the suffix: m.bin becomes a reel. An unknown type falls
    // back to plain data with a warning.
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadReel>(batch->load("m.bin", std::nullopt, "reel")));
    auto data = batch->load("m.bin", std::nullopt, "nonsense");
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadData>(data));
    // The cast above would also accept a class derived from LoadData, so this one rules out the
    // binary loader.
    EXPECT_FALSE(std::dynamic_pointer_cast<LoadBinary>(data));
    EXPECT_TRUE(log.contains("WARNING #LDR01"));
    EXPECT_EQ(batch->loadFile("", std::nullopt), nullptr);
    EXPECT_EQ(batch->urlRequest("", std::nullopt), nullptr);
    EXPECT_TRUE(log.contains("urlRequest() received an empty url."));
    EXPECT_EQ(batch->loadClass("pic.png", "X"), nullptr);
    EXPECT_TRUE(log.contains("WARNING #LDR09: AssetLoader can't perform loadClass() on url \"pic.png\" as it isn't a .reel."));
    // The two URLs differ in their query only, which is ignored when looking for a load to share;
    // the class name plays no part either.
    auto c1 = batch->loadClass("art.reel", "A");
    auto c2 = batch->loadClass("art.reel?x=1", "B");
    EXPECT_EQ(c1, c2) << "class requests for one movie share one load";
}

TEST_F(BatchTest, LoaderIdsCountFromZeroAcrossBatches) {
    auto b1 = manager().createBatch();
    auto b2 = manager().createBatch();
    // One counter serves both batches. Expecting 0 here relies on the count starting afresh for
    // this test, since the other tests make loaders too.
    EXPECT_EQ(add(b1, "a")->id(), 0u);
    EXPECT_EQ(add(b2, "b")->id(), 1u);
    EXPECT_EQ(add(b1, "c")->id(), 2u);
    EXPECT_FALSE(log.contains("LDR13")) << "debug entries stay below the default level";
}

TEST_F(BatchTest, FullUrlAppendsGetVariables) {
    auto batch = manager().createBatch();
    rt::UrlVariables vars;
    vars.add("a", "1 2");
    struct Case {
        std::string url;
        std::optional<rt::UrlVariables> vars;
        bool post;
        std::string full;
    } cases[] = {{"f.txt?x=1", vars, false, "f.txt?x=1&a=1%202"},
                 {"f.txt", vars, false, "f.txt?a=1%202"},
                 {"f.txt", vars, true, "f.txt"},
                 {"f.txt", rt::UrlVariables(), false, "f.txt"}};
    for (auto& c : cases) {
        LoadData l(c.url, c.vars, batch);
        if (c.post) l.post();
        EXPECT_EQ(l.fullUrl(), c.full);
    }
    // This loader posts without post() being called.
    LoadUrlRequest r("u", std::nullopt, "", batch);
    EXPECT_EQ(r.request().method, "POST");
}

TEST_F(BatchTest, TheBaseLoaderSaysWhatMustBeOverridden) {
    auto batch = manager().createBatch();
    auto loading = add(batch, "a.txt");
    manager().fetchBatch(batch, [](unsigned, unsigned) {});
    ASSERT_TRUE(loading->running());
    ASSERT_TRUE(manager().timeoutArmed());
    // Time has to move before the deadline is read: a ping at the same millisecond as the last one
    // would give an equal deadline and go unnoticed. The deadline is also read before `base` is
    // made, so making it must not ping either.
    runtime->advance(1000);
    const auto deadline = manager().timeoutDeadline();

    NimbrelLoader base(rt::UrlRequest("x"), batch);
    struct Case { const char* message; std::function<void()> call; };
    const Case cases[] = {
        {"createLoader() must be overridden", [&] { base.createLoader(); }},
        {"fileLoaded() must be overridden", [&] { base.fileLoaded(); }},
        {"cleanup() must be overridden", [&] { base.cleanup(); }},
        {"percentDone() must be overridden", [&] { base.percentDone(); }},
        {"getLoaded() must be overridden", [&] { base.getLoaded(); }},
        {"getTotal() must be overridden", [&] { base.getTotal(true); }},
    };
    for (const Case& c : cases) {
        // Catching by hand lets the message be compared, and ADD_FAILURE() lets the remaining
        // cases run when one does not throw.
        try {
            c.call();
            ADD_FAILURE() << c.message << ": nothing thrown";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(manager().timeoutDeadline(), deadline) << "a failed query does not ping the time-out";
    EXPECT_EQ(base.status(), NimbrelLoader::kStatusCreated);
    EXPECT_EQ(NimbrelLoader::descriptiveHttpStatus(404), "(404) Not Found");
    EXPECT_EQ(NimbrelLoader::descriptiveHttpStatus(306), "(306) (Unused)");
    EXPECT_EQ(NimbrelLoader::descriptiveHttpStatus(999), "Could not recognize http status of 999");
}

}  // namespace
