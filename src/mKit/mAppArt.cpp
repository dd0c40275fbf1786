// mApp's art path (symbol lookup, readiness, art loaders with a progress
// display) and the forwarders of the progress-ping links (AppLoaderLinks).
#include <algorithm>

#include "mKit/mApp.h"
#include "mKit/AppFactories.h"
#include "platform/core/Container.h"

namespace {
// Both accessors ask AppFactories::current() afresh and return a reference into it, so registered
// classes and the loader factory belong to whichever AppFactories is current at the call, not to
// one mApp.
std::map<std::string, SymbolClass>& ownClasses() { return AppFactories::current().ownClasses; }
mApp::ArtLoaderFactory& artLoaderFactory() { return AppFactories::current().artLoader; }
}  // namespace

void mApp::registerClass(const std::string& name, SymbolClass cls) { ownClasses()[name] = std::move(cls); }
void mApp::unregisterClass(const std::string& name) { ownClasses().erase(name); }
void mApp::setArtLoaderFactory(ArtLoaderFactory factory) { artLoaderFactory() = std::move(factory); }

SymbolClass mApp::ownClass(const std::string& name) {
    auto it = ownClasses().find(name);
    return it != ownClasses().end() ? it->second : SymbolClass{};
}

// A registered class wins over art. After that the loaders are asked in the order they were added.
// Null entries are skipped because loadArtFile stores whatever createArtLoader returns, and that
// is null without a factory.
SymbolClass mApp::getClass(const std::string& name) {
    if (SymbolClass c = ownClass(name)) return c;
    if (artLoaders_)
        for (auto& [url, l] : *artLoaders_)
            if (l)
                if (SymbolClass c = l->getClass(name)) return c;
    return {};
}

std::shared_ptr<rt::DisplayObject> mApp::getMC(const std::string& name) {
    // An exception while finding or building the class is swallowed so that the search for a named
    // child in loaded art still runs. A null object from newObject falls through to it too.
    try {
        if (SymbolClass c = getClass(name))
            if (c.newObject)
                if (auto obj = c.newObject()) return obj;
    } catch (...) {
    }
    if (artLoaders_)
        for (auto& [url, l] : *artLoaders_) {
            if (!l) continue;
            if (auto* root = dynamic_cast<rt::Container*>(l->content().get()))
                if (auto child = root->getChildByName(name)) return child;
        }
    return nullptr;
}

// ---------------------------------------------------------------- readiness

bool mApp::areResourcesReady() {
    // The loop has no early exit, so one call traces each resource still missing. An empty map
    // counts as ready.
    bool ready = true;
    for (auto& [name, ok] : m_resource) {
        if (ok) continue;
        ready = false;
        mTrace(kTraceInfo, "Waiting for resource:", name);
    }
    return ready;
}

// An unregistered name changes nothing in the map, yet readiness is still checked and may trigger
// start(). The m_started guard is set inside start(), not here.
bool mApp::onResourceReady(const std::string& name) {
    auto it = m_resource.find(name);
    if (it != m_resource.end()) {
        if (it->second) mTrace(kTraceWarning, "Resource marked ready again: " + name);
        else it->second = true;
    }
    const bool ready = areResourcesReady();
    if (ready && !m_started) start();
    return ready;
}

void mApp::start() {
    m_started = true;
    mTrace(kTraceWarning, "No override for mApp.start().");
}

bool mApp::loadArtFile(const std::string& urlIn, bool showProgress, bool isResource) {
    if (!artLoaders_) artLoaders_.emplace();
    std::string url = urlIn;
    if (url.empty()) {
        // The default art is tracked under the fixed key "artLoaded" instead of its file name;
        // onReelLoaded maps the name back to this key.
        m_resource["artLoaded"] = false;
        if (m_artFileName.empty()) {
            // The name comes from the dynamic class with its namespace cut off: for "game::Poker"
            // the last colon is at index 5, so substr(6) gives "Poker" and the file is
            // "PokerArt.reel".
            std::string cls = rt::demangledName(typeid(*this));
            auto colon = cls.rfind(':');
            if (colon != std::string::npos) cls = cls.substr(colon + 1);
            m_artFileName = cls + "Art.reel";
        }
        url = m_artFileName;
    } else if (isResource) {
        m_resource[url] = false;
    }
    // Both callbacks capture a raw this, so the mApp must outlive any loader that can still call
    // them.
    auto loader = createArtLoader(
        url, [this](std::shared_ptr<rt::DisplayObject> root) { artIsLoaded(std::move(root)); },
        [this](int loaded, int total) { artProgress(loaded, total); });
    artLoaders_->emplace_back(url, loader);
    if (showProgress) {
        if (!artLoaded_) artLoaded_.emplace();
        (*artLoaded_)[url] = false;
        // Zero means that no progress wait is showing, so a clock reading of 0 is stored as 1.
        // Further files join the running wait instead of opening another.
        if (artLoadTimeStart_ == 0) {
            const auto now = static_cast<unsigned>(mTimer::getCurTime());
            artLoadTimeStart_ = now == 0 ? 1 : now;
            standardWait(kStdWaitLoadingPercent, 0);
        }
    }
    return loader ? loader->isReady() : false;
}

std::shared_ptr<ArtLoader> mApp::createArtLoader(const std::string& url,
                                                 std::function<void(std::shared_ptr<rt::DisplayObject>)> done,
                                                 std::function<void(int, int)> progress) {
    if (!artLoaderFactory()) return nullptr;
    return artLoaderFactory()(*this, url, std::move(done), std::move(progress));
}

std::shared_ptr<ArtLoader> mApp::getArtLoader(const std::string& url) {
    if (artLoaders_)
        for (auto& [u, l] : *artLoaders_)
            if (u == url) return l;
    return nullptr;
}

std::string mApp::getUrl(const rt::DisplayObject* root) {
    if (!artLoaders_) return {};
    for (auto& [u, l] : *artLoaders_) {
        if (!l) continue;
        auto c = l->content();
        if (root ? c.get() == root : c == nullptr) return u;
    }
    return {};
}

void mApp::artProgress(int loaded, int total) {
    if (artLoadTimeStart_ == 0) return;
    const auto now = static_cast<unsigned>(mTimer::getCurTime());
    setWaitProgress(loaded, total, artLoadTimeStart_ - now);
}

void mApp::artIsLoaded(std::shared_ptr<rt::DisplayObject> root) {
    // The url has to be found before root is moved into onReelLoaded below.
    const std::string url = getUrl(root.get());
    if (artLoaded_) {
        (*artLoaded_)[url] = true;
        if (artLoadTimeStart_ != 0) {
            // The wait closes only when each tracked file has reported, failed ones included.
            // Clearing the start time and the map lets the next loadArtFile with progress open a
            // new wait.
            const bool all = std::all_of(artLoaded_->begin(), artLoaded_->end(), [](auto& e) { return e.second; });
            if (all) {
                waitAnimation(false);
                artLoadTimeStart_ = 0;
                artLoaded_.reset();
            }
        }
    }
    onReelLoaded(std::move(root), url);
}

void mApp::onReelLoaded(std::shared_ptr<rt::DisplayObject> root, const std::string& url) {
    if (!root) mTrace(kTraceWarning, "Failed to load art file " + (url.empty() ? m_artFileName : url));
    // This runs for a null root as well, so a failed file is traced but does not hold back
    // start().
    onResourceReady(url == m_artFileName ? std::string("artLoaded") : url);
}

// ---------------------------------------------------------------- pings

void mApp::fileLoaderMadeProgress() { links_.pingAll(); }
void mApp::m_loaderTimerReset() { links_.pinged(); }
void mApp::addChildLoader(const std::shared_ptr<mApp>& child) { links_.addChild(child); }
void mApp::removeChildLoader(const mApp* child) { links_.removeChild(child); }
