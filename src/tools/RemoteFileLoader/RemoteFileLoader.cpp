// First cut: the interface compiles; the bodies come with the batch loader.
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

#include <stdexcept>

#include "assetLoader/loader/ContentLoader.h"
#include "mKit/mApp.h"
#include "platform/services/AppFolders.h"

struct RemoteFileLoader::Impl {
    mApp* app = nullptr;
    std::map<std::string, ItemPtr> items;
    double cacheAge = kDefaultCacheAge;
};

namespace {
std::shared_ptr<RemoteFileLoader>& instance() {
    static std::shared_ptr<RemoteFileLoader> i;
    return i;
}
bool constructed = false;
}  // namespace

std::shared_ptr<RemoteFileLoader> RemoteFileLoader::create(mApp* app) {
    if (!instance()) instance() = std::make_shared<RemoteFileLoader>(app);
    else if (!instance()->d->app) instance()->d->app = app;
    return instance();
}

void RemoteFileLoader::installAsAppFileLoader() {
    mApp::setFileLoaderFactory([](mApp& app) { return create(&app); });
}

RemoteFileLoader::RemoteFileLoader(mApp* app) : d(std::make_unique<Impl>()) {
    if (constructed)
        throw std::logic_error("You must use RemoteFileLoader.create() instead of new RemoteFileLoader()");
    constructed = true;
    d->app = app;
}

RemoteFileLoader::~RemoteFileLoader() = default;

void RemoteFileLoader::resetForTesting() {
    instance().reset();
    constructed = false;
}

RemoteFileLoader::ItemPtr RemoteFileLoader::createItem(const std::string& id, const std::string& url, Vars vars) {
    auto item = std::make_shared<RemoteFileItem>(id, kFileTypeNone);
    item->setURL(url, std::move(vars));
    return item;
}
void RemoteFileLoader::queueItem(const ItemPtr&, FileCallback, std::any) {}
int RemoteFileLoader::getBatch(ProgressFn, CompleteFn complete) {
    if (complete) complete();
    return 0;
}
RemoteFileLoader::LoadingObject RemoteFileLoader::getItemNow(const ItemPtr&, FileCallback, std::any, ProgressFn) {
    return nullptr;
}
RemoteFileLoader::LoadingObject RemoteFileLoader::addItem(const std::string& id, const std::string&,
                                                          const std::string&, Vars, FileCallback callback, bool,
                                                          unsigned, bool, std::any param, bool, bool) {
    if (callback) callback(id, Asset(), param);
    return nullptr;
}
void RemoteFileLoader::close(const std::string&) {}
void RemoteFileLoader::cancelBatch(int) {}
std::string RemoteFileLoader::getItemURL(const ItemPtr& item) const { return item ? item->getURL() : ""; }
std::string RemoteFileLoader::getURL(const std::string&) const { return {}; }
Asset RemoteFileLoader::getRawData(const std::string&) const { return {}; }
int RemoteFileLoader::getFailureReason(const std::string&) const { return 0; }
bool RemoteFileLoader::itemIsCached(const std::string&, std::optional<std::string>) { return false; }
double RemoteFileLoader::setCacheAge(double age) {
    double old = d->cacheAge;
    d->cacheAge = age;
    return old;
}
void RemoteFileLoader::purgeAll() {}
void RemoteFileLoader::purge(const std::string&, bool) {}
void RemoteFileLoader::purgeMultiple(const std::string&) {}
void RemoteFileLoader::purgeBeginUnused(const std::string&) {}
void RemoteFileLoader::purgeFinishUnused() {}
std::optional<std::string> RemoteFileLoader::getLocalPath(const std::string&) const { return std::nullopt; }
std::filesystem::path RemoteFileLoader::cacheFolder() { return rt::AppFolders::cache() / kCacheDir; }
bool RemoteFileLoader::fileExists(const std::string&) { return false; }
void RemoteFileLoader::setLogging(const std::string&, std::optional<rt::Value>) {}
void RemoteFileLoader::setReportHost(std::string) {}
void RemoteFileLoader::failPrefix(const std::string&) {}
void RemoteFileLoader::failSuffix(const std::string&) {}
void RemoteFileLoader::failContains(const std::string&) {}
std::string RemoteFileLoader::cacheFileName(const std::string& id, const std::string&) { return id; }
unsigned RemoteFileLoader::fileTypeOfExt(const std::string&) { return kFileTypeNone; }
void RemoteFileLoader::ProgressMade() {}
