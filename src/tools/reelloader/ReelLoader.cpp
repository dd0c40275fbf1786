/*
 * Loads a movie through the application's RemoteFileLoader and hands its root to a callback. The
 * constructor requests the file either as a finished movie, which arrives in fileLoaded, or as
 * bytes, which dataLoaded decodes with a ContentLoader of its own. Both paths, and failures too,
 * end in processFile, which stores the root, links a root that is an application, and runs the
 * callback. The class, size and content lookups all read mLoader, so they give empty results
 * before loading and after dispose.
 */
#include "tools/reelloader/ReelLoader.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "assetLoader/Asset.h"
#include "assetLoader/loader/ClassDomain.h"
#include "assetLoader/loader/ContentLoader.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    // tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// Forms the loader's id from the URL: the query is cut off, so URLs that differ only there share
// an id, then the web host is removed from the front. With host "h/", "h/art/m.x?v=2" gives
// "art/m.x".
std::string ReelLoader::requestId(const std::string& url, const std::string& webHost) {
    std::string id = url.substr(0, url.find('?'));
    if (!webHost.empty() && id.size() > webHost.size()) {
        if (id.compare(0, webHost.size(), webHost) == 0) id.erase(0, webHost.size());
        // With a host set, a longer URL from elsewhere is returned here with its scheme still on
        // it.
        return id;
    }
    // Reached without a host, or when the id is no longer than the host. The size test keeps an id
    // from becoming empty.
    for (const char* scheme : {"ftp://", "http://", "https://"}) {
        const std::string s = scheme;
        if (id.size() > s.size() && startsWithNoCase(id, s)) {
            id.erase(0, s.size());
            break;
        }
    }
    return id;
}

void ReelLoader::install() {
    mApp::setArtLoaderFactory([](mApp& app, const std::string& url,
                                 std::function<void(std::shared_ptr<rt::DisplayObject>)> done,
                                 std::function<void(int, int)> progress) -> std::shared_ptr<ArtLoader> {
        Progress p;
        // Wrapped only when present: a lambda around an empty function would look callable to
        // onProgress and throw when called.
        if (progress)
            p = [progress](unsigned loaded, unsigned total) {
                progress(static_cast<int>(loaded), static_cast<int>(total));
            };
        // Never auto-released, so the content stays available until dispose. On iOS the movie uses
        // the program's class domain; elsewhere it gets its own.
        return std::make_shared<ReelLoader>(&app, url, std::move(done), std::move(p), false, app.isIOS);
    });
}

ReelLoader::ReelLoader(mApp* app, const std::string& url, Callback callback, Progress progress, bool autoRel,
                       bool currentDomain, bool asBytes, RemoteFileItem::Vars vars, bool fetchBatch, bool queue)
    : m_url(url), callBack(std::move(callback)), progCallBack(std::move(progress)), autoRelease(autoRel), m_app(app) {
    mAppDomain = currentDomain ? ClassDomain::program() : ClassDomain::create();
    mUniqueId = requestId(url, app ? app->m_webHost : std::string());

    auto loader = RemoteFileLoader::of(app);
    if (!loader) {
        // Nothing can load it: the completion hears of the failure later,
        // never inside the constructor.
        rt::Log::line("ReelLoader: no file loader for " + url);
        rt::LifeWatch alive = life_.watch();
        if (auto* rt = rt::Runtime::currentOrNull())
            rt->post([this, alive] {
                if (!alive.expired()) processFile(nullptr);
            });
        return;
    }

    auto item = loader->createItem(mUniqueId, url, std::move(vars));
    item->setUseCache(true);
    item->setAppDomain(mAppDomain);
    // The file loader may answer after this object has gone. The handlers hold a bare this, so
    // each of them checks the watch before touching it.
    rt::LifeWatch alive = life_.watch();
    FileCallback handler;
    if (asBytes) {
        item->setFileType(RemoteFileLoader::kFileTypeBinary);
        handler = [this, alive](const std::string& id, const Asset& value) {
            if (!alive.expired()) dataLoaded(id, value);
        };
    } else {
        item->setFileType(RemoteFileLoader::kFileTypeREEL);
        handler = [this, alive](const std::string& id, const Asset& value) {
            if (!alive.expired()) fileLoaded(id, value);
        };
    }
    // A queued item waits for a batch; otherwise it is requested at once.
    if (queue) loader->queueItem(item, handler);
    else loader->getItemNow(item, handler);
    // Keeps the address the loader reports for the item, which getClass names in its error text.
    m_url = loader->getItemURL(item);
    // Progress is reported through this batch, so a load without it gives progCallBack nothing.
    if (fetchBatch && queue)
        loader->getBatch([this, alive](unsigned loaded, unsigned total) {
            if (!alive.expired()) onProgress(loaded, total);
        });
}

ReelLoader::~ReelLoader() { handleLoad(); }

// Runs fn through the application's runGuarded, or directly when there is no application.
void ReelLoader::guarded(const std::function<void()>& fn) {
    if (m_app) m_app->runGuarded(fn);
    else fn();
}

// ------------------------------------------------------------------ loading

void ReelLoader::fileLoaded(const std::string& id, const Asset& root) {
    auto loader = RemoteFileLoader::of(m_app);
    // The lookups need the loader that holds the movie, not just its root, so it is fetched by id
    // from the raw data.
    mLoader = loader ? loader->getRawData(id).asLoader() : nullptr;
    // Missing content is only logged; processFile still runs, so the callback hears about the load
    // either way.
    if (!mLoader || !mLoader->content()) rt::Log::line("!!!!!! null content");
    processFile(root.asDisplay());
}

void ReelLoader::dataLoaded(const std::string& id, const Asset& value) {
    auto bytes = value.asBytes();
    if (!bytes) {
        // Without bytes there is nothing to decode; an empty asset takes the ordinary path, so the
        // callback is still run.
        fileLoaded(id, Asset());
        return;
    }
    handleLoad();
    mLoader = std::make_shared<ContentLoader>();
    LoaderContext context;
    context.classDomain = mAppDomain;
    context.allowCodeImport = false;  // a movie is data; nothing in it may run
    rt::LifeWatch alive = life_.watch();
    // Kept as a bare pointer only for comparison: should mLoader have been replaced meanwhile, the
    // old decoder's result counts as a failure. The closure thus does not own the loader it
    // listens to.
    ContentLoader* decoder = mLoader.get();
    auto finish = [this, alive, decoder](bool ok) {
        if (alive.expired()) return;
        // The first of the three events ends the listening, so one decoding leads to one
        // processFile call.
        handleLoad();
        std::shared_ptr<rt::DisplayObject> root;
        // Content that is not a movie clip gives a null root, just like a failed decoding.
        if (ok && mLoader.get() == decoder) root = std::dynamic_pointer_cast<rt::MovieClip>(mLoader->content());
        processFile(root);
    };
    decodeListeners_.push_back(mLoader->listen(rt::ev::COMPLETE, [finish](rt::Event&) { finish(true); }));
    decodeListeners_.push_back(mLoader->listen(rt::ev::IO_ERROR, [finish](rt::Event&) { finish(false); }));
    decodeListeners_.push_back(mLoader->listen(rt::ev::SECURITY_ERROR, [finish](rt::Event&) { finish(false); }));
    // Started only once all three listeners are in place, so that no event can be missed.
    mLoader->loadBytes(*bytes, context);
}

void ReelLoader::handleLoad() {
    decodeListeners_.clear();
}

void ReelLoader::processFile(std::shared_ptr<rt::DisplayObject> root) {
    // The callback may destroy this object; the watch tells whether its members may still be read
    // afterwards.
    rt::LifeWatch alive = life_.watch();
    guarded([&] {
        if (mLoader) {
            mLoader->setX(0);
            mLoader->setY(0);
        }
        sw = root;
        // A root that is itself an application pings with this one about
        // loading progress from now on.
        if (auto rootApp = std::dynamic_pointer_cast<mApp>(root); rootApp && rootApp->offersSetParentLoader() && m_app) {
            // The link needs a shared reference to the application, so one that is not held by a
            // shared_ptr is left unlinked. linkedRoot_ remembers the link for dispose to undo.
            if (auto self = std::dynamic_pointer_cast<mApp>(m_app->weak_from_this().lock())) {
                rootApp->m_setParentLoader(self);
                m_app->addChildLoader(rootApp);
                linkedRoot_ = rootApp;
            }
        }
        if (callBack) {
            // Called through a copy, because the callback may destroy this object and with it the
            // stored function.
            auto cb = callBack;
            cb(root);
        }
        // The watch is tested first, since autoRelease is itself a member.
        if (!alive.expired() && autoRelease) dispose();
    });
}

void ReelLoader::onProgress(unsigned loaded, unsigned total) {
    if (!progCallBack) return;
    guarded([&] { progCallBack(loaded, total); });
}

// ------------------------------------------------------------------ lookups

std::shared_ptr<rt::DisplayObject> ReelLoader::getContent() const { return mLoader ? mLoader->content() : nullptr; }

bool ReelLoader::hasClass(const std::string& name) const {
    if (!mLoader) return false;
    auto domain = mLoader->classDomain();
    return domain && domain->hasDefinition(name);
}

// Gives factories for a class of the movie, or an empty SymbolClass when nothing is loaded or the
// name is unknown. Callers therefore test newObject before using it.
SymbolClass ReelLoader::getClass(const std::string& name) {
    if (!mLoader) return {};
    auto domain = mLoader->classDomain();
    if (!domain || !domain->hasDefinition(name)) return {};
    auto cls = domain->getDefinition(name);
    // The domain has just said that it has the name, so a missing definition is an error and not
    // an unknown class.
    if (!cls) throw std::logic_error(name + " definition not found in " + m_url);
    SymbolClass out;
    out.name = name;
    switch (cls->kind()) {
        case rt::art::SymbolKind::Sound:
            break;  // not a display class: the sound player makes sounds by name
        case rt::art::SymbolKind::Bitmap:
            // The two size arguments are ignored; the bitmap's own size applies. The pixels are
            // cloned, so the caller gets a buffer of its own.
            out.newBitmapData = [cls](int, int) -> std::shared_ptr<rt::PixelBuffer> {
                auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(cls->create());
                return bitmap && bitmap->bitmapData() ? bitmap->bitmapData()->clone() : nullptr;
            };
            out.newObject = [cls] { return cls->create(); };
            break;
        default:
            out.newObject = [cls] { return cls->create(); };
            break;
    }
    return out;
}

// Creates an object of the class on each call; null for an unknown name, and for a sound, which
// has no newObject.
std::shared_ptr<rt::DisplayObject> ReelLoader::getFlipbook(const std::string& name) {
    SymbolClass cls = getClass(name);
    return cls.newObject ? cls.newObject() : nullptr;
}

int ReelLoader::width() const { return mLoader ? mLoader->movieWidth() : 0; }
int ReelLoader::height() const { return mLoader ? mLoader->movieHeight() : 0; }
std::shared_ptr<rt::ArtMovie> ReelLoader::movie() const { return mLoader ? mLoader->movie() : nullptr; }

// ------------------------------------------------------------------ ending

void ReelLoader::dispose() {
    if (linkedRoot_ && m_app) m_app->removeChildLoader(linkedRoot_.get());
    linkedRoot_.reset();
    sw.reset();
    handleLoad();
    // With autoRelease the movie is not unloaded, because processFile disposes right after handing
    // the root to the callback, which may go on using it.
    if (mLoader && !autoRelease) mLoader->unloadAndStop();
    mLoader.reset();
}

void ReelLoader::release() {
    if (m_app) m_app->mTrace(mApp::kTraceWarning, "ReelLoader.release deprecated, use dispose.");
    dispose();
}

void ReelLoader::stopLoad() {
    // Must come before dispose, which drops mLoader.
    if (mLoader) mLoader->close();
    dispose();
}
