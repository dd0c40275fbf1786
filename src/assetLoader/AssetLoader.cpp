/*
 * Runs a batch of loaders through two lists: mLoaders holds those still waiting, mReadyLoaders
 * those that have become ready. The load calls choose a loader class and queue it, loaderReady()
 * moves it across, and removeAssetLoader() drops it and starts more work. Without mPriority,
 * getBatch() begins the work and loaders are started from the front, one per step; with it, the
 * load calls start each new loader at once. When no loaders remain, the counters are reset and,
 * unless the batch is cancelled, a completion event goes out.
 */
#include "assetLoader/AssetLoader.h"

#include <algorithm>
#include <cctype>

#include "assetLoader/DoLater.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/event/AssetLoaderEvents.h"
#include "assetLoader/loader/LoadData.h"
#include "assetLoader/loader/LoadReel.h"
#include "assetLoader/loader/LoadSound.h"
#include "logAs/LogAs.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Runtime.h"

namespace {

template <class V, class P>
bool contains(const V& v, const P* p) {
    return std::any_of(v.begin(), v.end(), [&](const auto& x) { return x.get() == p; });
}

// Returns a shared pointer to the removed element, so the loader outlives its place in the list
// and the caller can still use it. Null means it was not in this list.
template <class V, class P>
std::shared_ptr<NimbrelLoader> take(V& v, const P* p) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == p) {
            auto keep = *it;
            v.erase(it);
            return keep;
        }
    return nullptr;
}

// Calls fn on the next event of that type only.
void listenOnce(rt::EventDispatcher& target, const std::string& type, std::function<void(rt::Event&)> fn) {
    // The id is known only after addEventListener() returns, so the listener reads it through a
    // shared cell filled in afterwards. Removal comes before fn runs, so an event of the same type
    // sent from within fn does not call it again.
    auto id = std::make_shared<rt::ListenerId>(0);
    *id = target.addEventListener(type, [&target, id, fn = std::move(fn)](rt::Event& e) {
        target.removeEventListener(*id);
        fn(e);
    });
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower() is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

AssetLoader::AssetLoader(mApp* app, LoaderManager* manager, int batchId)
    : mTheApp(app), mManager(manager), mBatchID(batchId) {}

AssetLoader::~AssetLoader() = default;

// Cuts the query off, so "a.png?v=2" gives "a.png", and a url without '?' comes back whole because
// find() then gives npos. Only an empty url gives nullopt; "?v=2" gives an empty string.
std::optional<std::string> AssetLoader::stripCGI(const std::string& url) {
    if (url.empty()) {
        LogAs::warning("AssetLoader received an empty url.", std::string(WARNING_EMPTY_URL));
        return std::nullopt;
    }
    return url.substr(0, url.find('?'));
}

// The suffix must include its dot, in either case: ".PNG" gives the image type, while "png" gives
// nullopt. Callers choose their own fallback for nullopt.
std::optional<std::string> AssetLoader::loaderType(const std::string& suffixIn) {
    const std::string s = lower(suffixIn);
    if (s == ".reel") return std::string(LOADER_TYPE_REEL);
    if (s == ".aif" || s == ".aiff" || s == ".mp3" || s == ".wav") return std::string(LOADER_TYPE_SOUND);
    if (s == ".bmp" || s == ".png" || s == ".jpg" || s == ".jpeg" || s == ".gif") return std::string(LOADER_TYPE_IMAGE);
    if (s == ".html" || s == ".txt" || s == ".text") return std::string(LOADER_TYPE_DATA);
    if (s == ".json") return std::string(LOADER_TYPE_JSON);
    if (s == ".xml" || s == ".plist") return std::string(LOADER_TYPE_XML);
    if (s == ".bin" || s == ".atf") return std::string(LOADER_TYPE_BINARY);
    if (s == ".var" || s == ".vars") return std::string(LOADER_TYPE_VARIABLES);
    return std::nullopt;
}

std::shared_ptr<rt::DisplayObject> AssetLoader::getClassInstance(const std::string& className) {
    auto cls = ClassDomain::program()->getDefinition(className);
    return cls ? cls->create() : nullptr;
}

void AssetLoader::setCallbacks(ProgressFn progress, CompleteFn complete) {
    mProgressCB = std::move(progress);
    mCompleteCB = std::move(complete);
}

// Returns a copy, waiting loaders first, so a caller can walk it while loaders move between the
// lists or leave them.
std::vector<AssetLoader::LoaderPtr> AssetLoader::allLoaders() const {
    std::vector<LoaderPtr> all = mLoaders;
    all.insert(all.end(), mReadyLoaders.begin(), mReadyLoaders.end());
    return all;
}

void AssetLoader::sendComplete() {
    LogAs::debug("AssetLoader batch complete.", std::string(DEBUG_BATCH_COMPLETE));
    BatchCompleteEvent e(shared_from_this());
    dispatchEvent(e);
}

void AssetLoader::getBatch() {
    // An empty batch completes at once, since no loader will be removed later to trigger the
    // event.
    if (mLoadersRemaining == 0) {
        sendComplete();
        return;
    }
    // Loaders added while no time-out could be armed (or a spent one was
    // held) still get one now that they run.
    if (mManager) mManager->createTimer();
    // In priority mode loadUsing() and loadClassWith() have already started their loaders.
    if (!mPriority) startNextLoader();
}

void AssetLoader::addAssetLoader(const LoaderPtr& loader) {
    ++mLoadersTotal;
    if (mManager) mManager->createTimer();
    if (loader->isReady()) {
        if (!contains(mReadyLoaders, loader.get())) mReadyLoaders.push_back(loader);
        // mReadyCount counts loaders that are no longer waiting, so one that arrives ready counts
        // straight away. startNextLoader() compares it with mLoadersTotal to tell whether any
        // still wait.
        ++mReadyCount;
    } else {
        mLoaders.push_back(loader);
    }
    ++mLoadersRemaining;
}

AssetLoader::LoaderPtr AssetLoader::loadUsing(LoaderPtr loader, Callback callback) {
    if (!loader) return nullptr;
    addAssetLoader(loader);
    // The listener is attached before createLoader(), so a loader that delivers during its start
    // is still heard.
    listenOnce(*loader, AssetLoadedEvent::ASSET_LOADED, [callback](rt::Event& e) {
        auto& a = static_cast<AssetLoadedEvent&>(e);
        if (callback) callback(a.asset, a.raw);
    });
    if (mPriority) loader->createLoader();
    loader->getStackTrace();
    return loader;
}

void AssetLoader::startNextLoader() {
    if (mCancel) return;
    // With three loaders added and one ready, 1 < 3 picks the waiting list. At 3 of 3 nothing
    // waits, and the ready list is used instead.
    startLoaders(mReadyCount < mLoadersTotal ? mLoaders : mReadyLoaders);
}

// The same loader can be reached more than once: in priority mode, each non-silent loaderReady()
// calls createLoader() again on all that still wait, including those started when they were added.
void AssetLoader::startLoaders(const std::vector<LoaderPtr>& set) {
    if (set.empty()) return;
    if (!mPriority) {
        // A shared copy, because the start may take the loader out of the list that set refers to.
        auto first = set.front();
        first->createLoader();
    } else {
        auto snapshot = set;  // a start may move loaders between the sets
        for (auto& l : snapshot) l->createLoader();
    }
}

void AssetLoader::loaderReady(NimbrelLoader* loader, bool silent) {
    loader->setStatus(NimbrelLoader::kStatusReady);
    LoaderPtr keep;
    // Only a loader taken from the waiting list raises mReadyCount, so a repeated call for one
    // already ready does not count it twice.
    if (auto l = take(mLoaders, loader)) {
        ++mReadyCount;
        keep = l;
    }
    if (!contains(mReadyLoaders, loader)) {
        if (!keep) keep = loader->shared_from_this();
        mReadyLoaders.push_back(keep);
    }
    // A silent call only moves the loader; it reports no progress and starts no other loader.
    if (silent) return;
    ProgressMade();
    startLoaders(mLoaders);
}

void AssetLoader::removeAssetLoader(NimbrelLoader* loader) {
    // Keeps this object alive to the end of the call, even if dispose() or a completion listener
    // drops the last other reference.
    auto self = shared_from_this();
    LoaderPtr keep = take(mReadyLoaders, loader);
    if (!keep) {
        keep = take(mLoaders, loader);
        if (!keep) return;
        // A loader removed before it became ready still counts as no longer waiting, which keeps
        // the comparison in startNextLoader() right.
        ++mReadyCount;
    }
    // The size is read before dispose() and stays in the progress sums as finished bytes.
    mBytesFinished += keep->getTotal();
    keep->dispose();
    --mLoadersRemaining;
    if (mLoadersRemaining == 0) {
        // The counters are cleared before the event goes out, so a listener that adds new loaders
        // starts a fresh count. NaN makes the next real ratio count as a change.
        mLoadersTotal = 0;
        mReadyCount = 0;
        mBytesFinished = 0;
        mPercentDone = std::nan("");
        if (!mCancel) sendComplete();
    } else {
        startNextLoader();
    }
}

// Finished bytes count as both loaded and total; waiting loaders are left out. With 100 bytes
// finished and a ready loader at 237 of 900, the sums are 337 of 1000 and the ratio rounds to
// 0.34. The callback runs only when that rounded value changes, so moving on to 341 of 1000 stays
// quiet.
void AssetLoader::dispatchProgress() {
    std::uint64_t loaded = mBytesFinished, total = mBytesFinished;
    for (auto& l : mReadyLoaders) {
        loaded += l->getLoaded();
        total += l->getTotal();
    }
    mBytesLoaded = static_cast<std::uint32_t>(loaded);
    mBytesTotal = static_cast<std::uint32_t>(total);
    double ratio = total == 0 ? std::nan("") : std::min(1.0, static_cast<double>(loaded) / static_cast<double>(total));
    if (!std::isnan(ratio)) ratio = std::floor(ratio * 100 + 0.5) / 100;
    const bool differs = !(ratio == mPercentDone);  // NaN never equals
    if (differs) {
        mPercentDone = ratio;
        if (!std::isnan(ratio) && mProgressCB) {
            // The copy keeps the running function alive if it replaces the callbacks through
            // setCallbacks().
            auto cb = mProgressCB;
            const unsigned l = mBytesLoaded, t = mBytesTotal;
            if (mTheApp) mTheApp->runGuarded([&] { cb(l, t); });
            else cb(l, t);
        }
    }
    if (mTheApp) mTheApp->fileLoaderMadeProgress();
}

void AssetLoader::ProgressMade() {
    if (mManager) mManager->ProgressMade();
}

void AssetLoader::timeoutError(double ms) {
    auto self = shared_from_this();
    // Walks a copy, since a time-out may remove loaders from the list.
    const auto snapshot = mLoaders;
    for (auto& l : snapshot) l->timeoutError(ms);
    // A load that began to arrive and then stalled for a whole time-out.
    auto* r = rt::Runtime::currentOrNull();
    const std::int64_t now = r ? r->now() : 0;
    const auto ready = mReadyLoaders;
    // Membership is checked again because an earlier time-out in this loop may have removed the
    // loader. With ms at 10000, a loader last active at 14000 times out when now is 25000, as
    // 11000 has passed.
    for (auto& l : ready)
        if (l->isLoading() && contains(mReadyLoaders, l.get()) && now - l->lastActivity() >= static_cast<std::int64_t>(ms))
            l->timeoutError(ms);
}

AssetLoader::LoaderPtr AssetLoader::load(const std::string& url, const Vars& vars, const std::string& type,
                                         Callback callback) {
    auto self = shared_from_this();
    LoaderPtr loader;
    if (type == LOADER_TYPE_REEL) loader = std::make_shared<LoadReel>(url, vars, self);
    else if (type == LOADER_TYPE_IMAGE) loader = std::make_shared<LoadImage>(url, vars, self);
    else if (type == LOADER_TYPE_SOUND) loader = std::make_shared<LoadSound>(url, vars, self);
    else if (type == LOADER_TYPE_DATA) loader = std::make_shared<LoadData>(url, vars, self);
    else if (type == LOADER_TYPE_JSON) loader = std::make_shared<LoadJson>(url, vars, self);
    else if (type == LOADER_TYPE_XML) loader = std::make_shared<LoadXML>(url, vars, self);
    else if (type == LOADER_TYPE_BINARY) loader = std::make_shared<LoadBinary>(url, vars, self);
    else if (type == LOADER_TYPE_VARIABLES) loader = std::make_shared<LoadVariables>(url, vars, self);
    else {
        LogAs::warning("AssetLoader can't recognize loader type \"" + type + "\" for url " + url +
                           ".\nDefault LOADER_TYPE_DATA being used to load the file.",
                       std::string(WARNING_CANT_RECOGNIZE_LOADER_TYPE));
        loader = std::make_shared<LoadData>(url, vars, self);
    }
    return loadUsing(loader, std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::loadFile(const std::string& url, const Vars& vars, Callback callback) {
    if (url.empty()) {
        LogAs::warning("loadFile() received an empty url to load.", std::string(WARNING_EMPTY_URL));
        return nullptr;
    }
    const std::string bare = url.substr(0, url.find('?'));
    const auto dot = bare.rfind('.');
    // Without a dot the last character serves as the suffix: "levels" gives "s", which no type
    // matches, so the image loader is used. The size check covers a url such as "?v=2", whose bare
    // part is empty.
    const std::string suffix = dot == std::string::npos ? bare.substr(bare.empty() ? 0 : bare.size() - 1)
                                                        : bare.substr(dot);
    auto type = loaderType(suffix);
    if (!type) {
        LogAs::warning("AssetLoader can't recognize loader type for use loading file with suffix of \"" + suffix +
                           "\" and url \"" + url + "\".\nDefault image loader being used to load the file.",
                       std::string(WARNING_CANT_RECOGNIZE_FILE_TYPE));
        type = LOADER_TYPE_IMAGE;
    }
    return load(url, vars, *type, std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::urlRequest(const std::string& url, const Vars& vars, const std::string& method,
                                               Callback callback) {
    if (url.empty()) {
        LogAs::warning("urlRequest() received an empty url.", std::string(WARNING_EMPTY_URL));
        return nullptr;
    }
    return loadUsing(std::make_shared<LoadUrlRequest>(url, vars, method, shared_from_this()), std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::urlJsonRequest(const std::string& url, const Vars& vars,
                                                   const std::string& method, Callback callback) {
    if (url.empty()) {
        LogAs::warning("urlJsonRequest() received an empty url.", std::string(WARNING_EMPTY_URL));
        return nullptr;
    }
    return loadUsing(std::make_shared<LoadUrlJsonRequest>(url, vars, method, shared_from_this()), std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::loadClass(const std::string& url, const std::string& className,
                                              Callback callback) {
    return loadClassWith(url, className, false, std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::loadClassDefinition(const std::string& url, const std::string& className,
                                                        Callback callback) {
    return loadClassWith(url, className, true, std::move(callback));
}

AssetLoader::LoaderPtr AssetLoader::loadClassWith(const std::string& url, const std::string& className,
                                                  bool definition, Callback callback) {
    // Requests for several classes of one movie share a LoadClass loader that is still listed;
    // each request only adds its own listener.
    LoaderPtr loader = getLoader(url, true);
    const bool made = !loader;
    if (made) {
        const std::string bare = url.substr(0, url.find('?'));
        const auto dot = bare.rfind('.');
        const auto type = loaderType(dot == std::string::npos ? std::string() : bare.substr(dot));
        if (!type || *type != LOADER_TYPE_REEL) {
            LogAs::warning("AssetLoader can't perform loadClass() on url \"" + url + "\" as it isn't a .reel.",
                           std::string(WARNING_LOADCLASS_MUST_LOAD_A_REEL));
            return nullptr;
        }
        loader = std::make_shared<LoadClass>(url, std::nullopt, shared_from_this());
        addAssetLoader(loader);
    }
    // A weak pointer, so the listener on the loader does not keep alive the object that owns the
    // loader.
    std::weak_ptr<AssetLoader> weak = weak_from_this();
    listenOnce(*loader, AssetLoadedEvent::ASSET_LOADED, [=](rt::Event& e) {
        auto& a = static_cast<AssetLoadedEvent&>(e);
        if (auto self = weak.lock()) self->deliverClass(a.asset, a.raw, className, definition, callback, url);
    });
    if (made) {
        if (mPriority) loader->createLoader();
        loader->getStackTrace();
    }
    return loader;
}

// The callback runs even on failure, with an empty asset. A found class is passed on as it is when
// definition is set; otherwise an instance is made, and a null from create() counts as failure
// too.
void AssetLoader::deliverClass(const Asset& asset, const Asset& raw, const std::string& className, bool definition,
                               const Callback& callback, const std::string& url) {
    Asset out;
    if (auto content = asset.asLoader()) {
        auto domain = content->classDomain();
        auto cls = domain ? domain->getDefinition(className) : nullptr;
        std::string error = cls ? "" : "ReferenceError: Error #1065: Variable " + className + " is not defined.";
        if (cls && definition) out = Asset::artClass(cls);
        else if (cls) {
            auto instance = cls->create();
            if (instance) out = Asset::display(instance);
            else error = "Error: " + className + " cannot be made without arguments.";
        }
        if (out.isNull())
            LogAs::warning("AssetLoader could not find Class \"" + className + "\" in file " + url + "\n" + error,
                           std::string(WARNING_CLASS_NOT_FOUND));
    }
    if (callback) callback(out, raw);
}

AssetLoader::LoaderPtr AssetLoader::getLoader(const std::string& url, bool classOnly) const {
    const std::string bare = url.substr(0, url.find('?'));
    for (const auto* set : {&mLoaders, &mReadyLoaders})
        for (const auto& l : *set) {
            // Queries are ignored on both sides, so "a.reel?v=1" matches "a.reel?v=2". The first
            // match wins, with waiting loaders searched before ready ones.
            if (l->url().substr(0, l->url().find('?')) != bare) continue;
            if (classOnly && !dynamic_cast<LoadClass*>(l.get())) continue;
            return l;
        }
    return nullptr;
}

void AssetLoader::close(const std::string& url) {
    if (auto l = getLoader(url)) l->close();
}

void AssetLoader::whenDone(std::function<void()> callback) {
    if (!callback) return;
    // An idle loader has no coming completion event to wait for, so the callback goes to DoLater
    // instead.
    if (idle()) {
        DoLater::doIt([callback](const std::vector<std::any>&) { callback(); });
        return;
    }
    listenOnce(*this, BatchCompleteEvent::BATCH_COMPLETE, [callback](rt::Event&) { callback(); });
}
