/*
 * Keeps the address, flags and waiting callbacks of one requested file consistent while the loader
 * works on it. A new URL first has its "ver" compared with the old one; a mismatch stops the item
 * from counting as read from the cache, and the use-cache wish is then tested against the new URL.
 * Callbacks and their parameters sit in two parallel lists that grow and empty together.
 */
#include "tools/RemoteFileLoader/RemoteFileItem.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "assetLoader/loader/ContentLoader.h"
#include "assetLoader/loader/NimbrelLoader.h"
#include "platform/core/Log.h"
#include "platform/services/AppFolders.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/miscutil/URLFixer.h"

namespace {
double unixMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

RemoteFileItem::RemoteFileItem(std::string uniqueId, unsigned fileType)
    : mUniqueId(std::move(uniqueId)), mFileType(fileType), mCacheDate(unixMs()) {}

void RemoteFileItem::setFileType(unsigned type) {
    if (mLoadingFromCache && type != mFileType) {
        rt::debugLine("WARNING you cannot override the file type of a cached file in RemoteFileLoader.");
        return;
    }
    mFileType = type;
}

bool RemoteFileItem::cacheableURL(const std::string& url) const {
    if (mSecure) return false;
    // An empty or very short URL passes, so a wish set before the URL survives until setURL tests
    // it again.
    if (url.size() < 5) return true;
    std::string head = url.substr(0, 5);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head == "http:" || head == "https" || head == "ftp:/";
}

// A wish dropped here stays dropped: setURL passes mUseCache back in, so a later cacheable URL
// does not revive it.
void RemoteFileItem::setUseCache(bool flag) { mUseCache = flag && (mLoadingFromCache || cacheableURL(mURL)); }

void RemoteFileItem::setSecure(bool flag) {
    mSecure = flag;
    if (flag) mUseCache = false;
}

std::string RemoteFileItem::versionOf(const Vars& vars, const std::string& url) {
    if (vars && vars->isObject())
        if (const rt::Value* v = vars->get("ver"); v && !v->isNull()) return URLFixer::valueText(*v);
    const auto q = url.find('?');
    if (q == std::string::npos) return {};
    // The query goes into a scratch object, so "a.png?ver=2" yields "2" while the caller's
    // variables stay as they were.
    rt::Value fromUrl = rt::Value::object();
    try {
        URLFixer::fixURL(url, fromUrl);
    } catch (...) {
        return {};
    }
    if (const rt::Value* v = fromUrl.get("ver")) return URLFixer::valueText(*v);
    return {};
}

void RemoteFileItem::checkVersion(const std::string& url, const Vars& vars) {
    if (!mLoadingFromCache) return;
    const std::string had = versionOf(mVars, mURL);
    const std::string need = versionOf(vars, url);
    if (had != need) {
        rt::debugLine("====== checkversion failed on " + mUniqueId + " had: " + had + " need: " + need);
        mLoadingFromCache = false;
    }
}

void RemoteFileItem::setURL(const std::string& url, Vars vars) {
    // Must run before the assignments, because it reads the old version from mVars and mURL.
    checkVersion(url, vars);
    mVars = std::move(vars);
    mURL = url;
    setUseCache(mUseCache);
}

void RemoteFileItem::setCallback(FileCallback callback, std::any param) {
    // A null callback drops its param too, which keeps the lists equally long for code that pops
    // both together.
    if (!callback) return;
    mCallbacks.push_back(std::move(callback));
    mParams.push_back(std::move(param));
}

void RemoteFileItem::clearCallbacks() {
    mCallbacks.clear();
    mParams.clear();
}

std::shared_ptr<rt::EventDispatcher> RemoteFileItem::getLoader(bool decoderOnly) const {
    if (decoderOnly || mLoader) return mLoader;
    if (mNimbrelLoader) return mNimbrelLoader->getLoader();
    return nullptr;
}

void RemoteFileItem::deleteFile() {
    if (mFile) rt::files::remove(*mFile);
    mFile.reset();
}
