#pragma once
// The four events of the batch asset loader. Each copies itself with
// clone() and has a text form for debugging.
#include <memory>
#include <string>

#include "assetLoader/Asset.h"
#include "platform/core/Event.h"

class AssetLoader;

// A batch's last loader has left: sent by the batch, heard by the manager.
class BatchCompleteEvent : public rt::Event {
public:
    static constexpr const char* BATCH_COMPLETE = "assetLoaderBatchComplete";
    explicit BatchCompleteEvent(std::shared_ptr<AssetLoader> batch, std::string type = BATCH_COMPLETE)
        : rt::Event(std::move(type)), batch_(std::move(batch)) {}
    const std::shared_ptr<AssetLoader>& getLoader() const { return batch_; }
    BatchCompleteEvent clone() const { return BatchCompleteEvent(batch_, type()); }
    std::string toString() const { return "[BatchCompleteEvent type=\"" + type() + "\"]"; }

private:
    std::shared_ptr<AssetLoader> batch_;
};

// A loader's one delivery: its asset (none on failure), URL and raw form.
class AssetLoadedEvent : public rt::Event {
public:
    static constexpr const char* ASSET_LOADED = "assetLoaderAssetLoaded";
    AssetLoadedEvent(Asset asset, std::string url, Asset raw, std::string type = ASSET_LOADED)
        : rt::Event(std::move(type)), asset(std::move(asset)), url(std::move(url)), raw(std::move(raw)) {}
    AssetLoadedEvent clone() const { return AssetLoadedEvent(asset, url, raw, type()); }
    std::string toString() const;

    Asset asset;
    std::string url;
    Asset raw;
};

// Progress of a batch (nobody sends or hears it in the system).
class LoaderProgressEvent : public rt::Event {
public:
    static constexpr const char* PROGRESS = "assetLoaderProgress";
    explicit LoaderProgressEvent(double percentDone = 0, unsigned bytesLoaded = 0, unsigned bytesTotal = 0,
                                 std::string type = PROGRESS)
        : rt::Event(std::move(type)), percent_(percentDone), loaded_(bytesLoaded), total_(bytesTotal) {}
    double getPercentDone() const { return percent_; }
    double getBytesLoaded() const { return loaded_; }
    double getBytesTotal() const { return total_; }
    LoaderProgressEvent clone() const { return LoaderProgressEvent(percent_, loaded_, total_, type()); }
    std::string toString() const;

private:
    double percent_;
    unsigned loaded_, total_;
};

// A loader was disposed (unless silently).
class LoaderDisposedEvent : public rt::Event {
public:
    static constexpr const char* LOADER_DISPOSED = "assetLoaderLoaderDisposed";
    explicit LoaderDisposedEvent(std::string type = LOADER_DISPOSED) : rt::Event(std::move(type)) {}
    LoaderDisposedEvent clone() const { return LoaderDisposedEvent(type()); }
    std::string toString() const { return "[LoaderDisposedEvent type=\"" + type() + "\"]"; }
};
