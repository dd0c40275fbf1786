#pragma once
// AssetLoader: one batch of single-file loaders. It runs them in a
// probe-then-load order (a normal batch one at a time, a priority batch all
// at once), reports the batch's progress in bytes, hands each file to its
// own callback and sends its completion event when its last loader has
// left. The manager (LoaderManager) creates, starts and tracks batches.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assetLoader/Asset.h"
#include "platform/core/EventDispatcher.h"
#include "platform/services/UrlLoader.h"

class mApp;
class LoaderManager;
class NimbrelLoader;

class AssetLoader : public rt::EventDispatcher, public std::enable_shared_from_this<AssetLoader> {
public:
    static constexpr const char* LOG_PREFIX = "LDR";
    static constexpr const char* WARNING_CANT_RECOGNIZE_FILE_TYPE = "LDR00";
    static constexpr const char* WARNING_CANT_RECOGNIZE_LOADER_TYPE = "LDR01";
    static constexpr const char* WARNING_FILE_NOT_FOUND = "LDR02";
    static constexpr const char* WARNING_FILE_CANT_LOAD = "LDR03";
    static constexpr const char* WARNING_CLASS_NOT_FOUND = "LDR04";
    static constexpr const char* WARNING_SECURITY_BREACH = "LDR05";
    static constexpr const char* WARNING_PARSE_ERROR = "LDR06";
    static constexpr const char* WARNING_LOAD_TIMEOUT = "LDR07";
    static constexpr const char* WARNING_EMPTY_URL = "LDR08";
    static constexpr const char* WARNING_LOADCLASS_MUST_LOAD_A_REEL = "LDR09";
    static constexpr const char* WARNING_BAD_KEY = "LDR10";
    static constexpr const char* WARNING_LOADER_ISSUE = "LDR11";
    static constexpr const char* INFO_FILE_CLOSED = "LDR12";
    static constexpr const char* DEBUG_FILE_REQUESTED = "LDR13";
    static constexpr const char* DEBUG_FILE_LOADED = "LDR14";
    static constexpr const char* DEBUG_BATCH_COMPLETE = "LDR15";

    static constexpr const char* LOADER_TYPE_REEL = "reel";
    static constexpr const char* LOADER_TYPE_IMAGE = "image";
    static constexpr const char* LOADER_TYPE_SOUND = "sound";
    static constexpr const char* LOADER_TYPE_DATA = "data";
    static constexpr const char* LOADER_TYPE_JSON = "json";
    static constexpr const char* LOADER_TYPE_XML = "xml";
    static constexpr const char* LOADER_TYPE_BINARY = "binary";
    static constexpr const char* LOADER_TYPE_VARIABLES = "variables";

    using LoaderPtr = std::shared_ptr<NimbrelLoader>;
    // Per-file callback: (asset, raw); extra arguments are bound by the caller.
    using Callback = std::function<void(const Asset& asset, const Asset& raw)>;
    using ProgressFn = std::function<void(unsigned loaded, unsigned total)>;
    using CompleteFn = std::function<void()>;
    using Vars = std::optional<rt::UrlVariables>;

    // By the manager's createBatch only.
    AssetLoader(mApp* app, LoaderManager* manager, int batchId);
    ~AssetLoader() override;

    // --- class-wide ---
    static bool stringHasValue(const std::optional<std::string>& text) { return text && !text->empty(); }
    // The URL up to its first "?"; an empty URL logs LDR08 and gives nothing.
    static std::optional<std::string> stripCGI(const std::string& url);
    // The type name of a suffix with its dot (any case), or nothing.
    static std::optional<std::string> loaderType(const std::string& suffix);
    // A new instance of a class of the program's own class domain, or null.
    static std::shared_ptr<rt::DisplayObject> getClassInstance(const std::string& className);

    // --- used by the manager ---
    void setCallbacks(ProgressFn progress = nullptr, CompleteFn complete = nullptr);
    void getBatch();
    const CompleteFn& getCompleteCB() const { return mCompleteCB; }
    void timeoutError(double ms);
    int getBatchID() const { return mBatchID; }
    void setPriority(bool flag) { mPriority = flag; }
    bool priority() const { return mPriority; }
    void cancel() { mCancel = true; }
    bool cancelled() const { return mCancel; }

    // --- used by the loaders ---
    void loaderReady(NimbrelLoader* loader, bool silent = false);
    void removeAssetLoader(NimbrelLoader* loader);
    void dispatchProgress();
    void ProgressMade();
    bool isBatchReady() const { return mReadyCount == mLoadersTotal; }

    // --- loading ---
    LoaderPtr loadUsing(LoaderPtr loader, Callback callback = nullptr);
    LoaderPtr load(const std::string& url, const Vars& vars, const std::string& type = LOADER_TYPE_DATA,
                   Callback callback = nullptr);
    LoaderPtr loadFile(const std::string& url, const Vars& vars, Callback callback = nullptr);
    LoaderPtr urlRequest(const std::string& url, const Vars& vars = std::nullopt, const std::string& method = "",
                         Callback callback = nullptr);
    LoaderPtr urlJsonRequest(const std::string& url, const Vars& vars = std::nullopt, const std::string& method = "",
                             Callback callback = nullptr);
    // A new instance of the movie's class (as a display asset), or the class.
    LoaderPtr loadClass(const std::string& url, const std::string& className, Callback callback = nullptr);
    LoaderPtr loadClassDefinition(const std::string& url, const std::string& className, Callback callback);
    // The first loader (unprobed, then ready) whose URL without its query
    // matches, and which is a LoadClass when classOnly.
    LoaderPtr getLoader(const std::string& url, bool classOnly = false) const;
    void close(const std::string& url);
    // Idle: on the second frame event from now; else at the completion.
    void whenDone(std::function<void()> callback);

    // --- state ---
    double percentDone() const { return mPercentDone; }
    bool idle() const { return mLoadersTotal == 0; }
    unsigned loadersRemaining() const { return mLoadersRemaining; }
    unsigned loadersTotal() const { return mLoadersTotal; }
    unsigned readyCount() const { return mReadyCount; }
    const std::vector<LoaderPtr>& unprobedLoaders() const { return mLoaders; }
    const std::vector<LoaderPtr>& readyLoaders() const { return mReadyLoaders; }
    // Every loader of the batch (unprobed, then ready).
    std::vector<LoaderPtr> allLoaders() const;
    mApp* app() const { return mTheApp; }

private:
    void addAssetLoader(const LoaderPtr& loader);
    void startNextLoader();
    // The first loader of the set, or every one in a priority batch.
    void startLoaders(const std::vector<LoaderPtr>& set);
    void deliverClass(const Asset& asset, const Asset& raw, const std::string& className, bool definition,
                      const Callback& callback, const std::string& url);
    void sendComplete();
    LoaderPtr loadClassWith(const std::string& url, const std::string& className, bool definition,
                            Callback callback);

    unsigned mLoadersRemaining = 0;
    unsigned mLoadersTotal = 0;
    unsigned mReadyCount = 0;
    double mPercentDone = std::nan("");
    std::uint32_t mBytesLoaded = 0;
    std::uint32_t mBytesTotal = 0;
    std::uint64_t mBytesFinished = 0;
    mApp* mTheApp;
    ProgressFn mProgressCB;
    CompleteFn mCompleteCB;
    LoaderManager* mManager;
    bool mPriority = false;
    int mBatchID;
    bool mCancel = false;
    std::vector<LoaderPtr> mLoaders;       // unprobed
    std::vector<LoaderPtr> mReadyLoaders;  // ready
};
