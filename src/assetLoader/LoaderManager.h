#pragma once
// LoaderManager: the single manager of all batches. It hands out batches
// with ids (1, 2, 3, ... over the whole run), lets at most four run at once
// (forced batches aside) with the rest waiting first-in first-out, runs each
// batch's completion callback and owns the one load time-out (60000 ms,
// pushed back by every ping of progress) that fails loaders which never
// answer.
//
// Beyond the plain rules: a cancelled batch gives back its place among the
// active ones at once; a time-out that has fired while loaders still wait,
// or that a new loader finds spent, is replaced by a fresh one, and a batch
// started later arms one too, so that no loader waits without a time-out;
// a load that stalls after its first bytes is failed by the time-out like
// one that never answered.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EventDispatcher.h"

class mApp;
class AssetLoader;
class Delayer;

class LoaderManager {
public:
    using BatchPtr = std::shared_ptr<AssetLoader>;
    using ProgressFn = std::function<void(unsigned loaded, unsigned total)>;
    using CompleteFn = std::function<void()>;

    // The current context's single manager, made with this application on
    // the first call.
    static LoaderManager& getManager(mApp* app);
    // Null before the first getManager.
    static LoaderManager* instance();

    // Throws std::logic_error when a manager exists.
    explicit LoaderManager(mApp* app);
    ~LoaderManager();
    LoaderManager(const LoaderManager&) = delete;
    LoaderManager& operator=(const LoaderManager&) = delete;

    // Class-wide settings (the time-out length in ms, the retry limit),
    // kept by the current context.
    static unsigned timeoutRetry();
    static void setTimeoutRetry(unsigned ms);
    static unsigned retryAttempts();
    static void setRetryAttempts(unsigned n);

    BatchPtr createBatch(bool priority = false);
    // True when the batch became active (and was started).
    bool fetchBatch(const BatchPtr& batch, ProgressFn progress = nullptr, CompleteFn complete = nullptr,
                    bool force = false);
    // Cancels the first active, else the first waiting batch of that id; its
    // place is given back (a waiting batch may start).
    void cancelBatch(int id);
    void ProgressMade();
    void createTimer();

    const std::vector<BatchPtr>& activeBatches() const { return mActiveLoaders; }
    const std::vector<BatchPtr>& waitingBatches() const { return mWaitingLoaders; }
    mApp* app() const { return mTheApp; }
    unsigned maxLoaders() const { return mMaxLoaders; }
    // The time-out: none, armed, or spent (fired and still held).
    bool hasTimeout() const { return mTimeoutDelay != nullptr; }
    bool timeoutArmed() const;
    bool timeoutSpent() const;
    std::int64_t timeoutDeadline() const;

protected:
    void clearTimer();
    void timeoutError();
    void batchHandler(const BatchPtr& batch);

private:
    void listenTo(const BatchPtr& batch);
    void stopListening(AssetLoader* batch);
    void startBatch(const BatchPtr& batch);
    void startWaitingIfRoom();

    unsigned mMaxLoaders = 4;
    mApp* mTheApp;
    std::unique_ptr<Delayer> mTimeoutDelay;
    int mBatchNum = 1;
    std::vector<BatchPtr> mActiveLoaders;
    std::vector<BatchPtr> mWaitingLoaders;
    // Cancelled batches whose loaders still run: they still get time-outs.
    std::vector<BatchPtr> mCancelledLoaders;
    // Batch-complete listeners by batch (a batch that went away has an
    // inactive one, and its address may be taken by a later batch).
    std::vector<std::pair<const AssetLoader*, rt::Subscription>> mListening;
};
