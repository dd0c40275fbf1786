// The batch manager: at most four active batches (forced ones aside), the
// rest first-in first-out; completion callbacks; the one load time-out and
// its corner cases; cancelled batches; Delayer and DoLater.
#include <gtest/gtest.h>

#include "FakeLoad.h"
#include "ResourcesTestSupport.h"
#include "assetLoader/AssetLoader.h"
#include "assetLoader/Delayer.h"
#include "assetLoader/DoLater.h"
#include "assetLoader/LoaderManager.h"

using restest::FakeLoad;

namespace {

// makeBatch() prepares a batch with its fake files, fetch() hands it to the manager, and each test
// then ends the files or moves the simulated clock by hand. Callbacks write their results into the
// Batch record, which the expectations read. All batches of a test share the one manager, so its
// four places and its single time-out link them: ending or pinging one batch changes what happens
// to the others. The last tests drive Delayer and DoLater by frames without any batch.
class ManagerTest : public restest::ResourcesTest {
protected:
    LoaderManager& manager() { return LoaderManager::getManager(nullptr); }

    // `load` is the first file only; further ones are reached through `extra`. `callbacks` counts
    // ended files, failed ones included, while `completions` counts ends of the whole batch.
    // `gotAsset` is overwritten by each file, so with two files it tells of the latest.
    struct Batch {
        std::shared_ptr<AssetLoader> batch;
        std::shared_ptr<FakeLoad> load;
        int completions = 0;
        int callbacks = 0;
        bool gotAsset = false;
    };
    // A batch of one fake file, filled but not fetched.
    std::shared_ptr<Batch> makeBatch(bool priority = false, int files = 1) {
        auto b = std::make_shared<Batch>();
        b->batch = manager().createBatch(priority);
        for (int i = 0; i < files; ++i) {
            auto l = std::make_shared<FakeLoad>("f" + std::to_string(i) + ".txt", b->batch);
            if (i == 0) b->load = l;
            std::weak_ptr<Batch> weak = b;  // the loader must not keep its batch record alive
            b->batch->loadUsing(l, [weak](const Asset& a, const Asset&) {
                // The lock is used without a check, so a test must hold the record for as long as
                // its files can still end. The same holds for the completion callback in fetch().
                auto b = weak.lock();
                b->callbacks++;
                b->gotAsset = !a.isNull();
            });
            extra.push_back(l);
        }
        return b;
    }
    // Returns true when the batch started at once and false when it was put in the waiting line.
    bool fetch(const std::shared_ptr<Batch>& b, bool force = false) {
        std::weak_ptr<Batch> weak = b;
        return manager().fetchBatch(b->batch, nullptr, [weak] { weak.lock()->completions++; }, force);
    }
    bool isActive(const std::shared_ptr<Batch>& b) {
        for (auto& a : manager().activeBatches())
            if (a == b->batch) return true;
        return false;
    }
    // Holds the loaders of all batches in the order they were made, so in a test whose first batch
    // has two files, extra[0] and extra[1] are those two.
    std::vector<std::shared_ptr<FakeLoad>> extra;
};

TEST_F(ManagerTest, AFifthBatchWaitsAndTheWaitingStartInOrder) {
    std::vector<std::shared_ptr<Batch>> b;
    for (int i = 0; i < 6; ++i) b.push_back(makeBatch());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(fetch(b[i]));
    EXPECT_FALSE(fetch(b[4]));
    EXPECT_FALSE(fetch(b[5]));
    EXPECT_EQ(manager().activeBatches().size(), 4u);
    EXPECT_EQ(b[4]->load->starts, 0);

    // Places are freed out of order, b[1] before b[0], but the waiting batches still start in the
    // order they were fetched: first b[4], then b[5].
    b[1]->load->fileLoaded();
    EXPECT_EQ(b[1]->completions, 1);
    EXPECT_TRUE(isActive(b[4]));
    EXPECT_FALSE(isActive(b[5]));
    EXPECT_EQ(b[4]->load->starts, 1);

    b[0]->load->fileLoaded();
    EXPECT_TRUE(isActive(b[5]));
    EXPECT_TRUE(manager().waitingBatches().empty());
}

TEST_F(ManagerTest, AForcedBatchGoesPastTheLimitAndTheNextCompletionStartsNone) {
    std::vector<std::shared_ptr<Batch>> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(makeBatch());
        fetch(b.back());
    }
    auto waiting = makeBatch();
    EXPECT_FALSE(fetch(waiting));
    auto forced = makeBatch(true);
    EXPECT_TRUE(fetch(forced, true));
    EXPECT_EQ(manager().activeBatches().size(), 5u);

    // Five active batches become four, which is still the limit, so the waiting one stays. Only
    // the next end brings the count to three and frees a place.
    b[2]->load->fileLoaded();
    EXPECT_EQ(manager().activeBatches().size(), 4u);
    EXPECT_FALSE(isActive(waiting));
    b[3]->load->fileLoaded();
    EXPECT_TRUE(isActive(waiting));
}

TEST_F(ManagerTest, AnEmptyBatchCompletesInsideFetch) {
    auto batch = manager().createBatch();
    int completions = 0;
    // Starts as true so that the test also fails if the callback never writes it.
    bool activeDuringCallback = true;
    EXPECT_TRUE(manager().fetchBatch(batch, nullptr, [&] {
        completions++;
        // The batch has left the active list before its callback runs, so a callback may look at
        // the manager and find the place already free.
        activeDuringCallback = !manager().activeBatches().empty();
    }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(activeDuringCallback);
    EXPECT_TRUE(manager().activeBatches().empty());
}

TEST_F(ManagerTest, BatchIdsCountFromOneOverTheRun) {
    EXPECT_EQ(manager().createBatch()->getBatchID(), 1);
    EXPECT_EQ(manager().createBatch()->getBatchID(), 2);
    // Priority batches draw their ids from the same counter as the others.
    EXPECT_EQ(manager().createBatch(true)->getBatchID(), 3);
}

TEST_F(ManagerTest, TheManagerIsMadeOnceAndKeepsItsFirstApplication) {
    auto& first = LoaderManager::getManager(nullptr);
    // Any address other than null would do; it only has to differ from the application kept at the
    // first call.
    auto* someApp = reinterpret_cast<mApp*>(&first);  // never dereferenced
    EXPECT_EQ(&LoaderManager::getManager(someApp), &first);
    EXPECT_EQ(first.app(), nullptr);
    try {
        // The constructor itself refuses, so the first manager must already exist at this point,
        // as the calls above make sure.
        LoaderManager second(nullptr);
        FAIL() << "a second manager was made";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "AssetLoader is a singleton, it should never be created twice.\n"
                  "Use AssetLoader.instance to get a reference to AssetLoader.");
    }
}

TEST_F(ManagerTest, ACancelledBatchGivesBackItsPlace) {
    std::vector<std::shared_ptr<Batch>> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(makeBatch());
        fetch(b.back());
    }
    auto waiting = makeBatch();
    fetch(waiting);
    // Cancelling frees the place at once, without waiting for the loader to end: three batches
    // remain active and the waiting one makes four again.
    manager().cancelBatch(b[1]->batch->getBatchID());
    EXPECT_TRUE(isActive(waiting));
    EXPECT_EQ(manager().activeBatches().size(), 4u);
    // Its loader still finishes; the batch sends no completion.
    b[1]->load->fileLoaded();
    EXPECT_EQ(b[1]->callbacks, 1);
    EXPECT_EQ(b[1]->completions, 0);
}

TEST_F(ManagerTest, ACompletionCallbackThatThrowsStillStartsTheNextBatch) {
    std::vector<std::shared_ptr<Batch>> b;
    for (int i = 0; i < 4; ++i) b.push_back(makeBatch());
    // fetchBatch() is called directly because fetch() would install its own completion callback.
    // The throwing batch must be among the first four, or its end would free no place.
    manager().fetchBatch(b[0]->batch, nullptr, [] { throw std::runtime_error("boom"); });
    for (int i = 1; i < 4; ++i) fetch(b[i]);
    auto waiting = makeBatch();
    fetch(waiting);
    b[0]->load->fileLoaded();  // the throw ends in the loader's event dispatch
    EXPECT_TRUE(isActive(waiting));
}

// ---------------------------------------------------------------- the time-out

TEST_F(ManagerTest, AnUnansweredLoaderFailsAfterTheTimeoutWhileAProbedOneGoesOn) {
    auto b = makeBatch(false, 2);  // two files: the first is probed, the second never answers
    fetch(b);
    auto first = extra[0], second = extra[1];
    EXPECT_TRUE(first->running());
    runtime->advance(1000);
    first->progress(100, 1000);  // size known: the next file starts, the first waits
    EXPECT_TRUE(second->running());
    EXPECT_FALSE(first->running());
    // Counting from the fetch, the bytes at 1000 ms set the deadline to 61000. The clock now
    // stands at 60000, so a time-out counted from the fetch would have had its full length
    // already; the next step goes to 61100.
    runtime->advance(59000);
    EXPECT_EQ(b->callbacks, 0);
    runtime->advance(1100);
    EXPECT_TRUE(log.contains("WARNING #LDR07: AssetLoader Timeout Error (attempt 1). No response after 60000 "
                             "milliseconds when loading f1.txt.\n\nThis load declared a failure."));
    EXPECT_EQ(b->callbacks, 1) << "the second file fails";
    EXPECT_FALSE(b->gotAsset);
    // The first file starts again and loads.
    EXPECT_TRUE(first->running());
    first->progress(500, 1000);
    first->fileLoaded();
    // One failed file does not spoil the batch: it completes once, after the other file has ended.
    EXPECT_EQ(b->completions, 1);
}

TEST_F(ManagerTest, PingsPushTheTimeoutBack) {
    auto b = makeBatch();
    fetch(b);
    runtime->advance(50000);
    // The ping at 50000 moves the deadline to 110000. At 100000 nothing has failed, though the
    // load has been silent for longer than 60000 ms; at 110100 it has.
    manager().ProgressMade();
    runtime->advance(50000);
    EXPECT_FALSE(log.contains("LDR07"));
    runtime->advance(10100);
    EXPECT_TRUE(log.contains("LDR07"));
    EXPECT_EQ(b->callbacks, 1);
    EXPECT_FALSE(b->gotAsset);
    EXPECT_EQ(b->completions, 1);
}

TEST_F(ManagerTest, ADownloadThatStallsAfterItsFirstBytesStillTimesOut) {
    auto b = makeBatch();
    fetch(b);
    b->load->progress(10, 5000);  // the only file: it keeps loading
    EXPECT_TRUE(b->load->running());
    // Ten bytes of 5000 count as a sign of life at that moment only. Silence afterwards fails the
    // file, and the part received is not delivered.
    runtime->advance(60100);
    EXPECT_TRUE(log.contains("LDR07"));
    EXPECT_EQ(b->callbacks, 1);
    EXPECT_FALSE(b->gotAsset);
}

TEST_F(ManagerTest, AFileThatKeepsArrivingIsNeverTimedOut) {
    auto b = makeBatch();
    fetch(b);
    // The ten steps make 300000 ms, five times the length of the time-out. No gap between two
    // reports exceeds 30000 ms, so the deadline keeps moving ahead of the clock.
    for (int i = 1; i <= 10; ++i) {
        runtime->advance(30000);
        b->load->progress(100 * i, 5000);
    }
    EXPECT_FALSE(log.contains("LDR07"));
    b->load->fileLoaded();
    EXPECT_TRUE(b->gotAsset);
}

TEST_F(ManagerTest, ALoaderRestartedAfterTheTimeoutFiredGetsAFreshOne) {
    auto b = makeBatch(false, 2);
    fetch(b);
    auto first = extra[0];
    first->progress(100, 1000);
    // The first file is restarted while the time-out is being handled, when the old one is already
    // spent. Without a new one the silent file would hold its batch open for good.
    runtime->advance(60100);  // the second file fails; the first starts again
    ASSERT_EQ(log.count("LDR07"), 1);
    ASSERT_TRUE(first->running());
    runtime->advance(60100);  // and never answers: a fresh time-out fails it too
    EXPECT_EQ(log.count("LDR07"), 2);
    // Both files failed, and the batch still completes, once.
    EXPECT_EQ(b->completions, 1);
}

TEST_F(ManagerTest, ALoaderAddedAfterTheTimeoutFiredStillGetsOne) {
    auto slow = makeBatch(false, 2);
    fetch(slow);
    extra[0]->progress(100, 1000);
    runtime->advance(60100);  // fired: one loader of `slow` still runs
    ASSERT_EQ(log.count("LDR07"), 1);
    extra[0]->progress(200, 1000);  // it goes on receiving
    auto late = makeBatch();
    fetch(late);
    // For 45000 ms the slow file's bytes push back the deadline that `late` shares. Only when both
    // are silent for the last 60100 ms does the late file fail.
    for (int i = 0; i < 3; ++i) {
        runtime->advance(15000);
        extra[0]->progress(300 + i, 1000);  // pings from the slow file
    }
    runtime->advance(60100);
    EXPECT_EQ(late->callbacks, 1);
    EXPECT_FALSE(late->gotAsset);
}

TEST_F(ManagerTest, ABatchStartedAfterTheTimeoutWasDroppedGetsOne) {
    auto prefilled = makeBatch();  // its loader armed the time-out
    auto other = makeBatch();
    fetch(other);
    // Dropping the time-out takes away the one armed for `prefilled` as well, so fetching that
    // batch later has to arm another.
    other->load->fileLoaded();  // no batch active: the time-out is dropped
    EXPECT_FALSE(manager().hasTimeout());
    runtime->advance(30000);
    fetch(prefilled);
    EXPECT_TRUE(manager().timeoutArmed());
    runtime->advance(60100);
    EXPECT_EQ(prefilled->callbacks, 1);
    EXPECT_FALSE(prefilled->gotAsset);
}

TEST_F(ManagerTest, ALoaderStartedWhileASpentTimeoutIsHeldGetsAFreshOne) {
    auto prefilled = makeBatch();  // its loader arms the time-out; nothing runs yet
    runtime->advance(60100);       // the time-out fires with no batch active: spent, still held
    // Holding a time-out and having one armed are different states. A check for the mere presence
    // of the object would leave the next loader without a deadline.
    EXPECT_TRUE(manager().hasTimeout());
    EXPECT_FALSE(manager().timeoutArmed());
    EXPECT_EQ(prefilled->callbacks, 0) << "a batch not yet fetched is not timed out";
    fetch(prefilled);
    EXPECT_TRUE(manager().timeoutArmed());
    // The new deadline counts from the fetch, not from the moment the loader was made.
    EXPECT_EQ(manager().timeoutDeadline(), runtime->now() + 60000);
    runtime->advance(60100);
    EXPECT_EQ(prefilled->callbacks, 1);
    EXPECT_FALSE(prefilled->gotAsset);
    EXPECT_EQ(prefilled->completions, 1);
}

TEST_F(ManagerTest, TimeoutRetryIsTheLengthOfTheTimeout) {
    EXPECT_EQ(LoaderManager::timeoutRetry(), 60000u);
    // The length is set before the batch is made, because making a loader can already arm the
    // time-out. It is a static setting, and the other tests here count on 60000, so it must not
    // carry over.
    LoaderManager::setTimeoutRetry(1000);
    auto b = makeBatch();
    fetch(b);
    runtime->advance(1100);
    EXPECT_TRUE(log.contains("No response after 1000 milliseconds"));
}

// ---------------------------------------------------------------- Delayer and DoLater

TEST_F(ManagerTest, ADelayerFiresOnTheFirstFrameAtOrAfterItsDeadline) {
    int fired = 0;
    Delayer zero(0, [&](const std::vector<std::any>&) { fired++; });
    // A delay of zero is raised to one millisecond, so a frame within the same millisecond cannot
    // fire it.
    EXPECT_EQ(zero.triggerTime(), runtime->now() + 1);
    runtime->stepFrame();  // a frame at the same millisecond
    EXPECT_EQ(fired, 0);
    runtime->manualClock()->advance(1);
    runtime->stepFrame();
    EXPECT_EQ(fired, 1);
    runtime->stepFrames(3);
    EXPECT_EQ(fired, 1);

    std::vector<std::any> seen;
    Delayer withArgs(100, [&](const std::vector<std::any>& a) { seen = a; }, {std::any(7), std::any(std::string("x"))});
    // The clock goes to 90 and then to 130, passing the deadline at 100 in between; the arguments
    // arrive in the order they were given.
    runtime->advance(90);
    EXPECT_TRUE(seen.empty());
    runtime->advance(40);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::any_cast<int>(seen[0]), 7);
}

TEST_F(ManagerTest, AClosedDelayerNeverFiresAndNewDelayDoesNotRevive) {
    int fired = 0;
    Delayer d(10, [&](const std::vector<std::any>&) { fired++; });
    d.close();
    // A new delay moves the trigger time even on a closed Delayer, but running 200 ms past a delay
    // of 50 fires nothing. Only a direct trigger() still reaches the callback.
    d.newDelay(50);
    EXPECT_EQ(d.triggerTime(), runtime->now() + 50);
    runtime->advance(200);
    EXPECT_EQ(fired, 0);
    d.trigger();  // firing early still calls
    EXPECT_EQ(fired, 1);
}

TEST_F(ManagerTest, DoLaterRunsOnTheSecondFrameOrWithReadyOnTheNext) {
    int second = 0, next = 0;
    DoLater::doIt([&](const std::vector<std::any>&) { second++; });
    DoLater::onEnterFrame([&](const std::vector<std::any>&) { next++; });
    runtime->stepFrames(1);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(second, 0);
    runtime->stepFrames(1);
    EXPECT_EQ(second, 1);
    // Further frames must not repeat either call: the sum stays at one run each.
    runtime->stepFrames(3);
    EXPECT_EQ(second + next, 2);
}

}  // namespace
