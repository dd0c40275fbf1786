#pragma once
// The single-file loaders. Each fetches one file through one of the
// runtime's loading objects (a data loader, a sound, or a display-content
// loader), tells its batch when the file's size is known and when bytes
// arrive, and ends, unless it is closed, with exactly one AssetLoadedEvent:
// the asset and its raw form, or no asset when the load failed. No loader
// throws for a failed load.
//
// NimbrelLoader is the base; its abstract operations throw
// std::logic_error ("createLoader() must be overridden" and so on).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assetLoader/Asset.h"
#include "platform/core/EventDispatcher.h"
#include "platform/services/UrlLoader.h"

class AssetLoader;

// The interface every single-file loader offers (an event source).
class ILoad : public rt::EventDispatcher {
public:
    virtual void createLoader() = 0;
    virtual void getStackTrace() = 0;
    virtual void fileLoaded(rt::Event* event = nullptr) = 0;
    virtual void cleanup() = 0;
    virtual void dispose(bool silent = false) = 0;
    virtual void close() = 0;
    virtual void setSecure(bool flag) = 0;
    virtual void post() = 0;
    virtual void quiet() = 0;
    virtual std::shared_ptr<rt::EventDispatcher> getLoader() const = 0;
    virtual void timeoutError(double ms) = 0;
    virtual void setStatus(int status) = 0;
    virtual bool isReady() const = 0;
    virtual std::uint32_t getLoaded() const = 0;
    virtual std::uint32_t getTotal(bool fresh = false) const = 0;
    virtual void setSize(std::uint32_t size) = 0;
    virtual const std::optional<std::string>& getCRC() const = 0;
    virtual int getBatchID() const = 0;
    virtual double percentDone() = 0;
    virtual unsigned id() const = 0;
    virtual const std::string& url() const = 0;
    virtual std::string fullUrl() const = 0;
    virtual bool showProgress() const = 0;
    virtual bool allowRetries() const = 0;
    virtual void setUrl(const std::string& url) = 0;
    virtual void setShowProgress(bool flag) = 0;
    virtual void setAllowRetries(bool flag) = 0;
};

class NimbrelLoader : public ILoad, public std::enable_shared_from_this<NimbrelLoader> {
public:
    static constexpr int kStatusCreated = 0;
    static constexpr int kStatusLoading = 1;
    static constexpr int kStatusReady = 2;
    static constexpr int kStatusError = 3;
    static constexpr int kStatusComplete = 4;

    // The id the next loader takes; ids count all loaders of the run from 0.
    static unsigned idCount;

    // Logs LDR13 (debug). The batch is held weakly: it keeps the loader from
    // its adding to its removal, the creator may hold it longer.
    NimbrelLoader(rt::UrlRequest request, const std::shared_ptr<AssetLoader>& batch);
    ~NimbrelLoader() override;

    void createLoader() override;
    void getStackTrace() override;
    void fileLoaded(rt::Event* event = nullptr) override;
    void cleanup() override;
    void dispose(bool silent = false) override;
    void close() override;
    void setSecure(bool) override {}
    void post() override;
    void quiet() override { _quiet = true; }
    std::shared_ptr<rt::EventDispatcher> getLoader() const override { return nullptr; }
    void timeoutError(double ms) override;
    void setStatus(int status) override;
    int status() const { return _status; }
    bool isReady() const override { return _status == kStatusReady || _status == kStatusComplete; }
    std::uint32_t getLoaded() const override;
    std::uint32_t getTotal(bool fresh = false) const override;
    void setSize(std::uint32_t size) override;
    const std::optional<std::string>& getCRC() const override { return mCRC; }
    int getBatchID() const override { return _batchId; }
    double percentDone() override;
    unsigned id() const override { return _id; }
    const std::string& url() const override { return _request.url; }
    std::string fullUrl() const override;
    bool showProgress() const override { return _showProgress; }
    bool allowRetries() const override { return _allowRetries; }
    void setUrl(const std::string& url) override { _request.url = url; }
    void setShowProgress(bool flag) override { _showProgress = flag; }
    void setAllowRetries(bool flag) override { _allowRetries = flag; }

    bool isQuiet() const { return _quiet; }
    int httpStatus() const { return _httpStatus; }
    unsigned attempt() const { return _nAttempts; }
    const rt::UrlRequest& request() const { return _request; }
    std::shared_ptr<AssetLoader> batch() const { return _assetLoader.lock(); }
    // Runtime ms of the last sign of life of the load (its start or its
    // last progress notification); a load that has stalled for a whole
    // time-out is failed even after its first bytes.
    std::int64_t lastActivity() const { return _lastActivity; }
    // True while the runtime object is fetching (status loading).
    bool isLoading() const { return _status == kStatusLoading; }

    // "(404) Not Found"; "Could not recognize http status of 999".
    static std::string descriptiveHttpStatus(int code);

protected:
    virtual double runtimeLoaded() const { throw std::logic_error("getLoaded() must be overridden"); }
    virtual double runtimeTotal() const { throw std::logic_error("getTotal() must be overridden"); }
    // The progress query of a loader on a runtime object: pings the load
    // time-out through the batch, then bytes loaded / bytes total.
    double runtimePercentDone();

    // Handlers of the runtime object's notifications.
    void onComplete(rt::Event& event) { fileLoaded(&event); }
    void dispatchProgress(rt::Event& event);
    void httpStatusHandler(rt::Event& event);
    void ioErrorHandler(rt::Event& event);
    void securityErrorHandler(rt::Event& event);
    virtual void httpRespStatusHandler(rt::Event&) {}
    // The LoadImage with its secure flag set logs Error #2124 as info.
    virtual bool isSecureImage() const { return false; }

    void loadFailed(std::string message, const std::string& logId, bool asInfo = false);
    void reload();
    // The completion's common steps around the subclass's asset.
    void completeWith(Asset asset, Asset raw);
    // Status complete, the size becomes the bytes loaded, LDR14 (debug).
    void markComplete();
    // Attaches complete, progress, I/O error, security error and the given
    // status notification of the runtime object.
    void attachHandlers(rt::EventDispatcher& target, const char* statusType);
    void sendAsset(Asset asset, Asset raw);
    void markStarted();

    // Listener bookkeeping on the runtime object.
    void listen(rt::EventDispatcher& target, const std::string& type, void (NimbrelLoader::*handler)(rt::Event&));
    void unlistenAll();

    std::weak_ptr<AssetLoader> _assetLoader;
    int _batchId = 0;
    rt::UrlRequest _request;
    unsigned _id;
    int _httpStatus = 0;
    bool _showProgress = true;
    unsigned _nAttempts = 1;
    bool _allowRetries = false;
    std::optional<std::string> _stackTrace;
    int _status = kStatusCreated;
    std::uint32_t _bytesTotal = 0;
    bool _quiet = false;
    std::uint32_t mSize = 0;
    std::optional<std::string> mCRC;
    std::int64_t _lastActivity = 0;

private:
    std::vector<rt::Subscription> listening_;  // on the runtime objects it loads with
};

// A request of URL and variables (GET unless changed).
rt::UrlRequest makeRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                           const std::string& method = "GET");
