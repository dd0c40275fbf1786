#pragma once
// One requested file of the remote file loader: its id (the key of the item
// table and of the cache), URL and query variables, type code, cache state,
// the callbacks waiting for it and, while it loads, its single-file loader
// and decoder.
#include <any>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assetLoader/Asset.h"
#include "platform/services/Value.h"
#include "tools/RemoteFileLoader/FileCallback.h"

class ClassDomain;
class ContentLoader;
class NimbrelLoader;
namespace rt {
class EventDispatcher;
}

class RemoteFileItem {
public:
    // The variables: an object of name to text (numbers allowed), in order;
    // nullopt when the request has none.
    using Vars = std::optional<rt::Value>;

    RemoteFileItem(std::string uniqueId, unsigned fileType);

    // --- public getters ---
    const std::string& getUniqueId() const { return mUniqueId; }
    unsigned getFileType() const { return mFileType; }
    // Milliseconds of Unix time.
    double getCacheDate() const { return mCacheDate; }
    bool getUseCache() const { return mUseCache; }
    bool getSecure() const { return mSecure; }
    bool getPost() const { return mPost; }
    const Asset& getAsset() const { return mAsset; }
    const Asset& getRaw() const { return mRaw; }
    const std::any& getParam() const { return mParam; }
    bool getAllowRetry() const { return mAllowRetry; }
    const std::string& getURL() const { return mURL; }
    const Vars& getVars() const { return mVars; }
    bool getQuiet() const { return mQuiet; }
    bool getPriority() const { return mPriority; }
    std::uint32_t getSize() const { return mSize; }
    const std::shared_ptr<ClassDomain>& getAppDomain() const { return mAppDomain; }
    bool getDontChangeURL() const { return mDontChangeURL; }

    // --- public setters ---
    // Refused (with a warning in the debug output) for an item read from the
    // cache whose type differs.
    void setFileType(unsigned type);
    // The wish, kept only when the item is read from the cache or its URL is
    // cacheable.
    void setUseCache(bool flag);
    // True also clears the use-cache flag.
    void setSecure(bool flag);
    void setPost(bool flag) { mPost = flag; }
    void setParam(std::any param) { mParam = std::move(param); }
    void setAllowRetry(bool flag) { mAllowRetry = flag; }
    void setQuiet(bool flag) { mQuiet = flag; }
    void setPriority(bool flag) { mPriority = flag; }
    void setSize(std::uint32_t size) { mSize = size; }
    void setAppDomain(std::shared_ptr<ClassDomain> domain) { mAppDomain = std::move(domain); }
    void setDontChangeURL(bool flag) { mDontChangeURL = flag; }

    // --- within the resources package ---
    // The version match (for an item read from the cache), then the URL and
    // variables, then the use-cache flag recomputed.
    void setURL(const std::string& url, Vars vars);
    void setVars(Vars vars) { mVars = std::move(vars); }
    // Appends both, only when callback is set.
    void setCallback(FileCallback callback, std::any param);
    void clearCallbacks();
    std::vector<FileCallback>& callbacks() { return mCallbacks; }
    std::vector<std::any>& params() { return mParams; }
    const std::string& getFileName() const { return mFileName; }
    void setFileName(std::string name) { mFileName = std::move(name); }
    bool getLoadingFromCache() const { return mLoadingFromCache; }
    void setLoadingFromCache(bool flag) { mLoadingFromCache = flag; }
    const std::string& getExt() const { return mExt; }
    void setExt(std::string ext) { mExt = std::move(ext); }
    const std::shared_ptr<NimbrelLoader>& getNimbrelLoader() const { return mNimbrelLoader; }
    void setNimbrelLoader(std::shared_ptr<NimbrelLoader> loader) { mNimbrelLoader = std::move(loader); }
    const std::shared_ptr<ContentLoader>& getDecoder() const { return mLoader; }
    void setDecoder(std::shared_ptr<ContentLoader> decoder) { mLoader = std::move(decoder); }
    // The decoder when asked for it or when there is one, else the
    // single-file loader's loading object, else null.
    std::shared_ptr<rt::EventDispatcher> getLoader(bool decoderOnly = false) const;
    void setAsset(Asset a) { mAsset = std::move(a); }
    void setRaw(Asset r) { mRaw = std::move(r); }
    bool getUsed() const { return mUsed; }
    void setUsed(bool flag) { mUsed = flag; }
    int getFailureReason() const { return mFailureReason; }
    void setFailureReason(int code) { mFailureReason = code; }
    const std::optional<std::filesystem::path>& getFile() const { return mFile; }
    void setFile(std::optional<std::filesystem::path> file) { mFile = std::move(file); }
    void setCacheDate(double ms) { mCacheDate = ms; }
    // Deletes the cache file and forgets it.
    void deleteFile();

    // The "ver" of the variables, else of the URL's query, else "".
    static std::string versionOf(const Vars& vars, const std::string& url);
    // Whether a URL may go into the cache: "http:", "https" or "ftp:/" at its
    // start (any case), or fewer than five characters; never when secure.
    bool cacheableURL(const std::string& url) const;

private:
    void checkVersion(const std::string& url, const Vars& vars);

    std::string mUniqueId;
    std::string mURL;
    Vars mVars;
    std::string mFileName;
    std::string mExt;
    unsigned mFileType;
    bool mLoadingFromCache = false;
    bool mUseCache = false;
    bool mSecure = false;
    bool mPost = false;
    std::any mParam;
    bool mAllowRetry = true;
    std::shared_ptr<ContentLoader> mLoader;
    std::shared_ptr<NimbrelLoader> mNimbrelLoader;
    bool mQuiet = false;
    Asset mAsset;
    Asset mRaw;
    bool mPriority = false;
    std::uint32_t mSize = 0;
    bool mUsed = false;
    std::shared_ptr<ClassDomain> mAppDomain;
    int mFailureReason = 0;
    bool mDontChangeURL = false;
    std::optional<std::filesystem::path> mFile;
    double mCacheDate;
    std::vector<FileCallback> mCallbacks;
    std::vector<std::any> mParams;
};
