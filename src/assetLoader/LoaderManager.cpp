/*
 * Queues batches, runs them up to a limit and passes a freed place to the first one waiting. A
 * batch goes from createBatch, which ties its completion event to batchHandler, through fetchBatch
 * into the active or the waiting list; batchHandler or cancelBatch takes it out again. One Delayer
 * is the time-out for the loaders of active and cancelled batches alike, armed by createTimer and
 * pushed back by ProgressMade. The settings sit beside the manager in a slot of the current
 * context, so they can be read and set before it exists.
 */
#include "assetLoader/LoaderManager.h"

#include <algorithm>
#include <stdexcept>

#include "assetLoader/AssetLoader.h"
#include "assetLoader/Delayer.h"
#include "assetLoader/event/AssetLoaderEvents.h"
#include "mKit/mApp.h"
#include "platform/core/Context.h"

namespace {
// The current context's manager and the class-wide settings.
struct ManagerSlot {
    std::unique_ptr<LoaderManager> manager;
    // Set by the constructor and not by getManager, so a manager built directly makes a later
    // getManager throw.
    bool exists = false;
    unsigned retryAttempts = 3;
    unsigned timeoutRetry = 60000;  // the length before (and for) the manager
};
ManagerSlot& slot() { return rt::Context::current().service<ManagerSlot>(); }

template <class V>
bool eraseFirst(V& v, const AssetLoader* b) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == b) {
            v.erase(it);
            return true;
        }
    return false;
}
}  // namespace

LoaderManager& LoaderManager::getManager(mApp* app) {
    ManagerSlot& s = slot();
    if (!s.manager) s.manager = std::make_unique<LoaderManager>(app);
    return *s.manager;
}

LoaderManager* LoaderManager::instance() {
    ManagerSlot* s = rt::Context::current().find<ManagerSlot>();
    return s ? s->manager.get() : nullptr;
}

LoaderManager::LoaderManager(mApp* app) : mTheApp(app) {
    if (slot().exists)
        throw std::logic_error(
            "AssetLoader is a singleton, it should never be created twice.\n"
            "Use AssetLoader.instance to get a reference to AssetLoader.");
    slot().exists = true;
}

LoaderManager::~LoaderManager() = default;

unsigned LoaderManager::timeoutRetry() { return slot().timeoutRetry; }
void LoaderManager::setTimeoutRetry(unsigned ms) { slot().timeoutRetry = ms; }
unsigned LoaderManager::retryAttempts() { return slot().retryAttempts; }
void LoaderManager::setRetryAttempts(unsigned n) { slot().retryAttempts = n; }

bool LoaderManager::timeoutArmed() const { return mTimeoutDelay && mTimeoutDelay->polling(); }
// A fired time-out stops polling; it stays held until replaced or cleared.
bool LoaderManager::timeoutSpent() const { return mTimeoutDelay && !mTimeoutDelay->polling(); }
std::int64_t LoaderManager::timeoutDeadline() const { return mTimeoutDelay ? mTimeoutDelay->triggerTime() : 0; }

LoaderManager::BatchPtr LoaderManager::createBatch(bool priority) {
    auto batch = std::make_shared<AssetLoader>(mTheApp, this, mBatchNum++);
    batch->setPriority(priority);
    listenTo(batch);
    return batch;
}

void LoaderManager::listenTo(const BatchPtr& batch) {
    // The batch comes from the event and is not captured: a captured pointer would keep it alive
    // as long as its listener.
    auto listener = batch->listen(BatchCompleteEvent::BATCH_COMPLETE, [this](rt::Event& e) {
        auto batch = static_cast<BatchCompleteEvent&>(e).getLoader();
        batchHandler(batch);
    });
    mListening.emplace_back(batch.get(), std::move(listener));
}

void LoaderManager::stopListening(AssetLoader* batch) {
    // Inactive entries go first, since one with a reused address could match this batch and be
    // erased in place of the live entry.
    std::erase_if(mListening, [](const auto& l) { return !l.second.active(); });
    for (auto it = mListening.begin(); it != mListening.end(); ++it)
        if (it->first == batch) {
            mListening.erase(it);
            return;
        }
}

void LoaderManager::startBatch(const BatchPtr& batch) {
    // Listed before it starts, so that a batch completing inside getBatch is found and erased by
    // batchHandler; in the other order it would stay listed and hold its place.
    mActiveLoaders.push_back(batch);
    batch->getBatch();
}

bool LoaderManager::fetchBatch(const BatchPtr& batch, ProgressFn progress, CompleteFn complete, bool force) {
    if (!batch) return false;
    batch->setCallbacks(std::move(progress), std::move(complete));
    // With four active, a fifth batch waits, while a forced one makes five; the next completion
    // then leaves four and starts nothing.
    if (mActiveLoaders.size() < mMaxLoaders || force) {
        startBatch(batch);
        return true;
    }
    mWaitingLoaders.push_back(batch);
    return false;
}

void LoaderManager::startWaitingIfRoom() {
    if (!mWaitingLoaders.empty() && mActiveLoaders.size() < mMaxLoaders) {
        auto next = mWaitingLoaders.front();
        // Taken off the queue before it starts: should it complete at once, the nested call here
        // must not find it and start it again.
        mWaitingLoaders.erase(mWaitingLoaders.begin());
        startBatch(next);
    } else if (mActiveLoaders.empty()) {
        clearTimer();
    }
}

void LoaderManager::cancelBatch(int id) {
    BatchPtr found;
    bool wasActive = false;
    for (auto& b : mActiveLoaders)
        if (b->getBatchID() == id) {
            found = b;
            wasActive = true;
            break;
        }
    if (!found)
        for (auto& b : mWaitingLoaders)
            if (b->getBatchID() == id) {
                found = b;
                break;
            }
    if (!found) return;
    found->cancel();
    // A cancelled batch never completes: it gives back its place now.
    stopListening(found.get());
    if (wasActive) eraseFirst(mActiveLoaders, found.get());
    else eraseFirst(mWaitingLoaders, found.get());
    if (found->loadersRemaining() > 0) mCancelledLoaders.push_back(found);
    if (wasActive) startWaitingIfRoom();
}

void LoaderManager::ProgressMade() {
    // At a length of 60000 ms, progress at 50000 moves the deadline to 110000. A spent time-out is
    // not revived by this; createTimer replaces it.
    if (mTimeoutDelay) mTimeoutDelay->newDelay(timeoutRetry());
}

void LoaderManager::createTimer() {
    // An armed time-out is left alone, so a new loader does not lengthen the wait of the others.
    if (timeoutArmed()) return;
    // None, or a spent one still held: a loader must not wait without one.
    mTimeoutDelay = std::make_unique<Delayer>(timeoutRetry(), [this](const std::vector<std::any>&) { timeoutError(); });
}

void LoaderManager::clearTimer() {
    if (mTimeoutDelay) mTimeoutDelay->close();
    mTimeoutDelay.reset();
}

// Runs inside the Delayer's own trigger, which has already stopped polling. The Delayer may be
// replaced or dropped here because trigger calls a copy of the function and touches no member
// afterwards.
void LoaderManager::timeoutError() {
    std::erase_if(mCancelledLoaders, [](const BatchPtr& b) { return b->loadersRemaining() == 0; });
    // A copy, since failing loaders can complete batches and so change the lists during the loop;
    // its pointers also keep those batches alive.
    std::vector<BatchPtr> batches = mActiveLoaders;
    batches.insert(batches.end(), mCancelledLoaders.begin(), mCancelledLoaders.end());
    for (auto& b : batches) b->timeoutError(timeoutRetry());
    std::erase_if(mCancelledLoaders, [](const BatchPtr& b) { return b->loadersRemaining() == 0; });
    // Loaders that still run (receiving data, or retried) get a fresh time-out.
    const bool stillLoading = std::any_of(mActiveLoaders.begin(), mActiveLoaders.end(),
                                          [](const BatchPtr& b) { return b->loadersRemaining() > 0; }) ||
                              !mCancelledLoaders.empty();
    // Unless the failures above already replaced or dropped the spent one.
    if (timeoutSpent() && stillLoading) createTimer();
}

void LoaderManager::batchHandler(const BatchPtr& batch) {
    auto keep = batch;
    stopListening(batch.get());
    eraseFirst(mActiveLoaders, batch.get());
    eraseFirst(mWaitingLoaders, batch.get());
    std::exception_ptr error;
    // The place is already free here, so a batch fetched by the callback can start at once, ahead
    // of those waiting.
    if (auto cb = batch->getCompleteCB()) {
        try {
            if (mTheApp) mTheApp->runGuarded(cb);
            else cb();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The next batch starts and the time-out is dropped even when the
    // callback threw; the error then goes on to the caller.
    startWaitingIfRoom();
    if (error) std::rethrow_exception(error);
}
