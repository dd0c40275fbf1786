/*
 * Turns file requests into batch loads and hands each result to the callbacks waiting under the
 * file's id. A request gets its item from createItem, then runs through queueItem and getBatch,
 * getItemNow or addItem; chooseSource settles whether the cache may answer, and loadItem starts
 * the loader. The loaders table holds the running ids, so a second request for one of them joins
 * the load instead of starting another. childComplete receives the result, runs the callbacks of a
 * direct load and then releases the id. One loader serves each context, and its create function is
 * the way to obtain it.
 */
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

#include "assetLoader/loader/LoadData.h"
#include "assetLoader/loader/LoadReel.h"
#include "assetLoader/loader/LoadSound.h"
#include "logAs/LogAs.h"
#include "mKit/mApp.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/services/AppFolders.h"
#include "tools/RemoteFileLoader/RemoteFileLoaderImpl.h"
#include "tools/miscutil/URLFixer.h"

namespace {
// The current context's single loader and its construct-once flag.
struct LoaderSlot {
    std::shared_ptr<RemoteFileLoader> loader;
    bool constructed = false;
};
LoaderSlot& slot() { return rt::Context::current().service<LoaderSlot>(); }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

// ---------------------------------------------------------------- life

std::shared_ptr<RemoteFileLoader> RemoteFileLoader::create(mApp* app) {
    // The batch manager first, so that it is made before (and goes after)
    // the loader that uses it.
    LoaderManager::getManager(app);
    LoaderSlot& s = slot();
    // A loader made without an app takes the first app offered later. Once it has one, a different
    // app passed here is ignored.
    if (!s.loader) s.loader = std::make_shared<RemoteFileLoader>(app);
    else if (!s.loader->d->theApp && app) s.loader->d->attachApp(app);
    return s.loader;
}

void RemoteFileLoader::installAsAppFileLoader() {
    mApp::setFileLoaderFactory([](mApp& app) { return create(&app); });
}

std::shared_ptr<RemoteFileLoader> RemoteFileLoader::of(const mApp* app) {
    // m_fileLoader() makes the loader on first read, so it is not const.
    return app ? std::dynamic_pointer_cast<RemoteFileLoader>(const_cast<mApp*>(app)->m_fileLoader()) : nullptr;
}

RemoteFileLoader::RemoteFileLoader(mApp* app) {
    // The flag is tested and set before anything else, so a second construction in the same
    // context throws. The slot's loader pointer is filled only after this constructor returns and
    // is still empty while it runs.
    if (slot().constructed)
        throw std::logic_error("You must use RemoteFileLoader.create() instead of new RemoteFileLoader()");
    slot().constructed = true;
    d = std::make_unique<Impl>(*this);
    d->attachApp(app);
    d->manager = &LoaderManager::getManager(app);
    d->openCache();
}

RemoteFileLoader::~RemoteFileLoader() {
    if (d) d->logListener.release();
    // The app is touched only if it is known to be alive or was never owned by a shared pointer.
    // In the second case its lifetime cannot be checked, so such an app must outlive the loader.
    if (d && d->theApp && (!d->appTracked || !d->appAlive.expired())) d->theApp->setFileLoaderProgress(nullptr);
}

void RemoteFileLoader::Impl::attachApp(mApp* app) {
    theApp = app;
    appAlive = app ? app->weak_from_this() : std::weak_ptr<rt::DisplayObject>();
    // An app without a shared owner gives an empty weak pointer from the start. Recording that
    // here lets the destructor tell it from an app that has since been destroyed.
    appTracked = !appAlive.expired();
    // The lambda holds a bare pointer to this Impl, which is why the destructor takes it out of
    // the app again.
    if (app) app->setFileLoaderProgress([this] { owner.ProgressMade(); });
}

void RemoteFileLoader::ProgressMade() {
    if (d->manager) d->manager->ProgressMade();
}

// ---------------------------------------------------------------- items

unsigned RemoteFileLoader::fileTypeOfExt(const std::string& ext) {
    // Expects lower case without the dot, as createItem supplies it. An unlisted extension gives
    // kFileTypeNone, which queueItem and getItemNow refuse, while addItem lets it through to be
    // loaded as binary.
    if (ext == "html" || ext == "text" || ext == "txt") return kFileTypeText;
    if (ext == "xml") return kFileTypeXML;
    if (ext == "aif" || ext == "aiff" || ext == "mp3" || ext == "wav") return kFileTypeSound;
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "bmp") return kFileTypeImage;
    if (ext == "flv") return kFileTypeVideo;
    if (ext == "reel") return kFileTypeREEL;
    if (ext == "json") return kFileTypeJSON;
    if (ext == "bin" || ext == "atf") return kFileTypeBinary;
    return kFileTypeNone;
}

RemoteFileLoader::ItemPtr RemoteFileLoader::createItem(const std::string& id, const std::string& url, Vars vars) {
    ItemPtr item;
    if (auto it = d->cachedItemData.find(id); it != d->cachedItemData.end()) {
        // The same object is reused, together with its callbacks and cache state. setURL below
        // then checks whether its version still fits the new request.
        item = it->second;
    } else {
        std::string cut = lower(url);
        // The query goes before the dot is searched, since it may contain dots itself:
        // "img/Pic.PNG?ver=1.5" becomes "img/pic.png" and gives "png". Without any dot the whole
        // remaining text serves as the extension.
        cut = cut.substr(0, cut.find('?'));
        const auto dot = cut.rfind('.');
        const std::string ext = dot == std::string::npos ? cut : cut.substr(dot + 1);
        item = std::make_shared<RemoteFileItem>(id, fileTypeOfExt(ext));
        item->setExt(ext);
        item->setFileName(cacheFileName(id, ext));
    }
    item->setURL(url, std::move(vars));
    return item;
}

void RemoteFileLoader::Impl::checkRequestURL(const ItemPtr& item) const {
    // The load moves the URL's query into the variables; a query that cannot
    // be moved (a malformed escape, a variable that is neither text nor a
    // number) makes the request throw here, before the request has touched
    // the item, the tables or a batch.
    if (loaders.count(item->getUniqueId())) return;  // joins the running load as it is
    // The same condition guards the query move in loadItem, so the trial run happens only where
    // the real one would.
    if (!item->getVars() && item->getDontChangeURL()) return;
    if (item->getURL().find('?') == std::string::npos) return;
    // Works on a copy, so a successful trial leaves the item's variables unchanged too.
    rt::Value vars = item->getVars() && item->getVars()->isObject() ? *item->getVars() : rt::Value::object();
    URLFixer::fixURL(item->getURL(), vars);
}

void RemoteFileLoader::Impl::chooseSource(const ItemPtr& item) {
    // All three conditions must hold for a cache read. Otherwise the item is marked for a fresh
    // load and entered under its id, replacing any other entry; getRawData and getFailureReason
    // find it there while it loads.
    if (item->getUseCache() && item->getLoadingFromCache() && itemCachedValid(item, std::nullopt)) return;
    item->setLoadingFromCache(false);
    cachedItemData[item->getUniqueId()] = item;
}

void RemoteFileLoader::queueItem(const ItemPtr& item, FileCallback callback, std::any param) {
    if (!item) return;
    if (item->getFileType() == kFileTypeNone)
        throw std::invalid_argument("RemoteFileLoader trying to load an unknown file type.");
    // Checked first because it may throw, and at this point no callback has been added and no
    // batch created.
    d->checkRequestURL(item);
    item->setCallback(std::move(callback), std::move(param));
    // The first queued item creates the batch and later ones share it until getBatch takes it
    // away.
    if (!d->batch) d->batch = d->manager->createBatch(false);
    d->chooseSource(item);
    d->loadItem(d->batch, item);
}

int RemoteFileLoader::getBatch(ProgressFn progress, CompleteFn complete) {
    if (d->batch) {
        // The batch is detached before it is fetched, so a request queued by a callback during the
        // fetch starts a new batch.
        auto batch = std::move(d->batch);
        d->batch.reset();
        d->manager->fetchBatch(batch, std::move(progress), std::move(complete), false);
        return batch->getBatchID();
    }
    // With nothing queued the completion still runs, at once, and the returned id is 0.
    if (complete) {
        if (d->theApp) d->theApp->runGuarded(complete);
        else complete();
    }
    return 0;
}

RemoteFileLoader::LoadingObject RemoteFileLoader::Impl::handOver(const std::shared_ptr<AssetLoader>& batch,
                                                                 const ItemPtr& item, ProgressFn progress) {
    // Read before the fetch, because release() drops the item's loader; if the load finished
    // inside fetchBatch, asking afterwards would give null.
    LoadingObject loading = item->getLoader();
    manager->fetchBatch(batch, std::move(progress), nullptr, item->getPriority());
    return loading;
}

RemoteFileLoader::LoadingObject RemoteFileLoader::getItemNow(const ItemPtr& item, FileCallback callback,
                                                             std::any param, ProgressFn progress) {
    if (!item) return nullptr;
    if (item->getFileType() == kFileTypeNone)
        throw std::invalid_argument("RemoteFileLoader trying to load an unknow file type.");
    d->checkRequestURL(item);
    item->setCallback(std::move(callback), std::move(param));
    // The item gets a batch of its own and starts right away; whatever queueItem has collected
    // stays untouched.
    auto batch = d->manager->createBatch(item->getPriority());
    d->chooseSource(item);
    d->loadItem(batch, item);
    return d->handOver(batch, item, std::move(progress));
}

RemoteFileLoader::LoadingObject RemoteFileLoader::addItem(const std::string& id, const std::string& version,
                                                          const std::string& url, Vars vars, FileCallback callback,
                                                          bool useCache, unsigned fileType, bool secure,
                                                          std::any param, bool post, bool allowRetry) {
    // The version argument only fills a missing or null vars.ver. With version "3" and vars.ver
    // "2" the request keeps "2" and logs the mismatch.
    if (!version.empty()) {
        rt::debugLine("WARNING: The version parameter to addItem is deprecated, please use vars.ver instead. " + id);
        if (!vars || !vars->isObject()) {
            vars = rt::Value::object();
            (*vars)["ver"] = rt::Value(version);
        } else if (const rt::Value* v = vars->get("ver"); v && !v->isNull()) {
            if (URLFixer::valueText(*v) != version)
                rt::debugLine("WARNING: The version parameter and vars.ver don't match, using vars.ver.");
        } else {
            (*vars)["ver"] = rt::Value(version);
        }
    }
    auto item = createItem(id, url, std::move(vars));
    d->checkRequestURL(item);
    // The param is copied here and moved in the next statement, so these two must stay in this
    // order.
    item->setCallback(std::move(callback), param);
    item->setParam(std::move(param));
    item->setAllowRetry(allowRetry);
    item->setUseCache(useCache);
    if (fileType != kFileTypeNone) item->setFileType(fileType);
    // An item read from the cache keeps the secure and post settings it already has.
    if (!item->getLoadingFromCache()) {
        item->setSecure(secure);
        item->setPost(post);
    }
    auto batch = d->manager->createBatch(item->getPriority());
    d->chooseSource(item);
    d->loadItem(batch, item);
    return d->handOver(batch, item, nullptr);
}

// ---------------------------------------------------------------- loading

std::shared_ptr<NimbrelLoader> RemoteFileLoader::Impl::makeDirectLoader(const ItemPtr& item, const std::string& url,
                                                                        const std::shared_ptr<AssetLoader>& b) {
    switch (item->getFileType()) {
        case kFileTypeText: return std::make_shared<LoadData>(url, std::nullopt, b);
        case kFileTypeXML: return std::make_shared<LoadXML>(url, std::nullopt, b);
        case kFileTypeSound: return std::make_shared<LoadSound>(url, std::nullopt, b);
        case kFileTypeImage: {
            auto l = std::make_shared<LoadImage>(url, std::nullopt, b);
            l->setSecure(item->getSecure());
            return l;
        }
        case kFileTypeREEL: {
            auto l = std::make_shared<LoadReel>(url, std::nullopt, b, item->getAppDomain());
            l->setSecure(item->getSecure());
            return l;
        }
        case kFileTypeJSON: return std::make_shared<LoadJson>(url, std::nullopt, b);
        case kFileTypeBinary: return std::make_shared<LoadBinary>(url, std::nullopt, b);
        // A video is not downloaded: null tells loadItem to complete at once with the URL itself
        // as the value.
        case kFileTypeVideo: return nullptr;
        default:
            rt::debugLine("RemoteFileLoader unknown file type, defaulting to binary.");
            return std::make_shared<LoadBinary>(url, std::nullopt, b);
    }
}

void RemoteFileLoader::Impl::loadItem(const std::shared_ptr<AssetLoader>& b, const ItemPtr& item) {
    const std::string id = item->getUniqueId();
    if (loaders.count(id)) return;  // the running load answers these callbacks too
    std::string url = item->getURL();
    if (item->getVars() || !item->getDontChangeURL()) {
        rt::Value vars = item->getVars() && item->getVars()->isObject() ? *item->getVars() : rt::Value::object();
        // fixURL moves the query into vars and returns the bare URL. For "a.png?ver=2" without a
        // ver in the variables, the version was found in the query before and is found in vars
        // afterwards, so the check inside setURL still matches.
        const std::string bare = URLFixer::fixURL(item->getURL(), vars);
        item->setURL(bare, vars);
        if (!item->getLoadingFromCache()) url = URLFixer::buildURL(bare, vars);
    }
    // Entered before any loader exists, because childComplete looks the item up by id and the
    // video branches below call it immediately.
    loaders[id] = item;

    std::shared_ptr<NimbrelLoader> loader;
    const bool read = item->getLoadingFromCache();
    if (read || item->getUseCache()) {
        loader = makeCacheLoader(item, url, b, read);
        if (!loader) {
            // A cached video: nothing to load, its value is the file's path.
            item->setNimbrelLoader(nullptr);
            const auto path = item->getFile() ? item->getFile()->string() : std::string();
            childComplete(Asset::text(path), Asset::text(path), id);
            return;
        }
    } else {
        loader = makeDirectLoader(item, url, b);
        if (!loader) {
            item->setNimbrelLoader(nullptr);
            // The callbacks run inside this call, so a video request has been answered before its
            // caller gets control back.
            childComplete(Asset::text(url), Asset::text(url), id);
            return;
        }
    }
    item->setNimbrelLoader(loader);
    if (item->getSize() != 0) loader->setSize(item->getSize());
    if (item->getPost()) loader->post();
    if (item->getQuiet()) loader->quiet();
    // A failed cache read is not retried, since childComplete turns to tryWithoutCache instead.
    if (!item->getAllowRetry() || read) loader->setAllowRetries(false);
    // The batch may finish after the loader is gone, so the lambda holds only a weak pointer.
    // Locking it also keeps the loader alive while callbacks run that might drop the last other
    // reference.
    std::weak_ptr<RemoteFileLoader> weakOwner = slot().loader;
    b->loadUsing(loader, [this, id, weakOwner](const Asset& asset, const Asset& raw) {
        auto keep = weakOwner.lock();
        if (!keep) return;
        childComplete(asset, raw, id);
    });
}

bool RemoteFileLoader::Impl::shouldFail(const std::string& id) const {
    if (!theApp || !theApp->fileLoaderFailureInjection()) return false;
    // Gives the position of the first match in the id. A pattern that is not a valid regular
    // expression counts as no match.
    auto firstMatch = [&](const std::string& pattern) -> std::optional<std::size_t> {
        try {
            std::smatch m;
            if (std::regex_search(id, m, std::regex(pattern))) return static_cast<std::size_t>(m.position(0));
        } catch (const std::regex_error&) {
        }
        return std::nullopt;
    };
    for (auto& p : failPrefixes)
        if (auto at = firstMatch(p); at && *at == 0) return true;
    for (auto& p : failSuffixes)
        if (auto at = firstMatch(p); at && id.size() >= p.size() && *at == id.size() - p.size()) return true;
    for (auto& p : failContains)
        if (firstMatch(p)) return true;
    return false;
}

void RemoteFileLoader::Impl::childComplete(Asset asset, Asset raw, const std::string& id) {
    // The forced failure comes before every other test, so a cached item takes the same fallback
    // as after a real failed read.
    if (shouldFail(id)) {
        rt::debugLine("RemoteFileLoader debug failing " + id);
        asset = Asset();
        raw = Asset();
    }
    const bool gotAsset = !asset.isNull();
    auto it = loaders.find(id);
    // A closed item is no longer in the table, so a late result for it reaches no callback.
    if (it != loaders.end()) {
        ItemPtr item = it->second;
        // The item keeps its callbacks, which stay unanswered until the attempt without the cache
        // has an outcome.
        if (item->getLoadingFromCache() && asset.isNull()) {
            tryWithoutCache(item);
            return;
        }
        item->setAsset(asset);
        item->setRaw(raw);
        // Set before the callbacks run, so that a callback of a direct load can ask
        // getFailureReason; release() takes the item out of that table afterwards.
        if (asset.isNull()) item->setFailureReason(kFailDownload);
        if (item->getLoadingFromCache() || item->getUseCache()) {
            cacheComplete(item);
        } else {
            // The id is released before an error is thrown on, so a failing callback cannot leave
            // it blocked for later requests.
            auto error = doCallbacks(item, asset);
            release(item);
            rethrow(error);
        }
    }
    if (gotAsset && theApp) theApp->fileLoaderMadeProgress();
}

std::exception_ptr RemoteFileLoader::Impl::doCallbacks(const ItemPtr& item, const Asset& value) {
    std::exception_ptr first;
    auto& callbacks = item->callbacks();
    auto& params = item->params();
    // Takes callbacks from the back, so the last one added is answered first. Each is removed
    // before it is called, which lets a callback request the same id again: the new callback joins
    // this list and is answered by the same loop.
    while (!callbacks.empty()) {
        FileCallback cb = std::move(callbacks.back());
        std::any param = std::move(params.back());
        callbacks.pop_back();
        params.pop_back();
        try {
            cb(item->getUniqueId(), value, param);
        } catch (...) {
            // One failing callback neither keeps the others from their value
            // nor keeps the id from being released.
            if (!first) first = std::current_exception();
        }
    }
    return first;
}

void RemoteFileLoader::Impl::rethrow(std::exception_ptr error) {
    if (!error) return;
    // Telling the app does not swallow the error; it is still thrown on to the caller.
    if (theApp && theApp->m_handleErrors) theApp->handleError(error);
    std::rethrow_exception(error);
}

// The caller must pass a pointer of its own, not a reference into either table, because erasing
// the entry could free the item while its id is still in use.
void RemoteFileLoader::Impl::release(const ItemPtr& item) {
    const std::string& id = item->getUniqueId();
    item->setNimbrelLoader(nullptr);
    // An item read from the cache stays listed for later requests. For others the pointer
    // comparison protects a newer item that has taken over the same id.
    if (!item->getLoadingFromCache()) {
        auto it = cachedItemData.find(id);
        if (it != cachedItemData.end() && it->second == item) cachedItemData.erase(it);
    }
    item->setAsset(Asset());
    item->setRaw(Asset());
    auto it = loaders.find(id);
    if (it != loaders.end() && it->second == item) loaders.erase(it);
}

void RemoteFileLoader::Impl::closeItem(const ItemPtr& item) {
    const std::string id = item->getUniqueId();
    if (auto decoder = item->getDecoder()) {
        try {
            decoder->close();
        } catch (...) {
        }
        // The table is keyed by the decoder's address, so the entry goes before the item lets go
        // of the decoder.
        imageLoaders.erase(decoder.get());
        item->setDecoder(nullptr);
    }
    // Waiting callbacks are dropped without being called. This precedes closing the loader, so a
    // completion triggered by that close finds nobody to answer.
    item->clearCallbacks();
    if (auto l = item->getNimbrelLoader()) {
        item->setNimbrelLoader(nullptr);
        l->close();
    }
    loaders.erase(id);
    if (!item->getLoadingFromCache()) {
        auto it = cachedItemData.find(id);
        if (it != cachedItemData.end() && it->second == item) cachedItemData.erase(it);
    }
    item->setAsset(Asset());
    item->setRaw(Asset());
}

void RemoteFileLoader::close(const std::string& id) {
    auto it = d->loaders.find(id);
    if (it == d->loaders.end()) return;
    // This copy keeps the item alive while closeItem erases its table entry.
    auto item = it->second;
    d->closeItem(item);
}

void RemoteFileLoader::cancelBatch(int batchId) {
    d->manager->cancelBatch(batchId);
    // Matches are collected first, because closeItem erases from the table this loop walks.
    std::vector<ItemPtr> mine;
    for (auto& [id, item] : d->loaders)
        if (item->getNimbrelLoader() && item->getNimbrelLoader()->getBatchID() == batchId) mine.push_back(item);
    for (auto& item : mine) d->closeItem(item);
}

// ---------------------------------------------------------------- questions

std::string RemoteFileLoader::getItemURL(const ItemPtr& item) const {
    if (!item) return "";
    // While a loader is attached its full URL is reported, otherwise the URL stored in the item.
    if (auto l = item->getNimbrelLoader()) return l->fullUrl();
    return item->getURL();
}

std::string RemoteFileLoader::getURL(const std::string& id) const {
    auto it = d->loaders.find(id);
    return it == d->loaders.end() ? std::string() : getItemURL(it->second);
}

Asset RemoteFileLoader::getRawData(const std::string& id) const {
    auto it = d->cachedItemData.find(id);
    // release() clears the raw data, so for a direct load it can be read from within the callback
    // but not after it.
    return it == d->cachedItemData.end() ? Asset() : it->second->getRaw();
}

int RemoteFileLoader::getFailureReason(const std::string& id) const {
    auto it = d->cachedItemData.find(id);
    // 0 stands both for an id that is not listed and for an item without a recorded failure.
    return it == d->cachedItemData.end() ? 0 : it->second->getFailureReason();
}

// ---------------------------------------------------------------- debug failures

void RemoteFileLoader::failPrefix(const std::string& pattern) {
    // The pattern is a regular expression searched in the item id. It is discarded if no app is
    // attached or the app has failure injection off at this moment, and shouldFail asks the app
    // again at each completion.
    if (d->theApp && d->theApp->fileLoaderFailureInjection()) d->failPrefixes.push_back(pattern);
}
void RemoteFileLoader::failSuffix(const std::string& pattern) {
    if (d->theApp && d->theApp->fileLoaderFailureInjection()) d->failSuffixes.push_back(pattern);
}
void RemoteFileLoader::failContains(const std::string& pattern) {
    if (d->theApp && d->theApp->fileLoaderFailureInjection()) d->failContains.push_back(pattern);
}
