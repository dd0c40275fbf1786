#pragma once
// The state of the remote file loader, shared by its source files (the
// requests, the disk cache and the error reports). Not for outside use.
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/loader/ContentLoader.h"
#include "assetLoader/loader/NimbrelLoader.h"
#include "logAs/LogAsEvent.h"
#include "platform/core/DisplayObject.h"
#include "platform/services/SharedObject.h"
#include "platform/services/UrlLoader.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/miscutil/crc32.h"

struct RemoteFileLoader::Impl {
    explicit Impl(RemoteFileLoader& o) : owner(o) {}
    RemoteFileLoader& owner;

    // The item table: cache entries and requests from request to release.
    std::map<std::string, ItemPtr> cachedItemData;
    // The loading table: items whose load runs.
    std::map<std::string, ItemPtr> loaders;
    // Images and movies being decoded from bytes.
    std::map<const ContentLoader*, ItemPtr> imageLoaders;
    std::shared_ptr<AssetLoader> batch;
    std::string currentID;
    std::string game;
    mApp* theApp = nullptr;
    // Whether theApp is still alive, for the loader that outlives it (the
    // context keeps the loader, and the application goes with the runtime).
    std::weak_ptr<rt::DisplayObject> appAlive;
    bool appTracked = false;  // false for an application no shared_ptr owns
    std::optional<rt::Value> logData;
    double cacheAge = kDefaultCacheAge;
    LoaderManager* manager = nullptr;
    std::optional<std::string> prefix;
    std::vector<std::string> failPrefixes, failSuffixes, failContains;
    std::shared_ptr<rt::SharedObject> cacheObject;
    crc32 crc;
    bool logging = false;
    rt::Subscription logListener;  // on the LogAs channel it was added to
    std::vector<std::shared_ptr<rt::UrlLoader>> reports;

    // --- requests ---
    void attachApp(mApp* app);
    // Throws what the load's URL preparation would throw.
    void checkRequestURL(const ItemPtr& item) const;
    void chooseSource(const ItemPtr& item);
    void loadItem(const std::shared_ptr<AssetLoader>& batch, const ItemPtr& item);
    std::shared_ptr<NimbrelLoader> makeDirectLoader(const ItemPtr& item, const std::string& url,
                                                    const std::shared_ptr<AssetLoader>& batch);
    std::shared_ptr<NimbrelLoader> makeCacheLoader(const ItemPtr& item, const std::string& url,
                                                   const std::shared_ptr<AssetLoader>& batch, bool read);
    void childComplete(Asset asset, Asset raw, const std::string& id);
    // Calls every callback, the last registered first; returns the first
    // error a callback threw (the others are still called).
    std::exception_ptr doCallbacks(const ItemPtr& item, const Asset& value);
    void release(const ItemPtr& item);
    void rethrow(std::exception_ptr error);
    LoadingObject handOver(const std::shared_ptr<AssetLoader>& batch, const ItemPtr& item, ProgressFn progress);
    bool shouldFail(const std::string& id) const;
    void closeItem(const ItemPtr& item);

    // --- the cache ---
    void openCache();
    void saveData();
    std::optional<std::filesystem::path> cachePath(const RemoteFileItem& item) const;
    bool itemCachedValid(const ItemPtr& item, const std::optional<std::string>& version);
    void cacheComplete(const ItemPtr& item);
    Asset cacheDelivery(const ItemPtr& item);
    void decode(const ItemPtr& item);
    void imageLoaderComplete(const ContentLoader* decoder);
    void imageLoaderFailed(const ContentLoader* decoder);
    void removeImageLoader(const ItemPtr& item);
    void tryWithoutCache(const ItemPtr& item);

    // --- error reports ---
    void loaderLog(const LogAsEvent& event);
};
