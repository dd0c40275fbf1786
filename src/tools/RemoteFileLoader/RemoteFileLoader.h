#pragma once
// RemoteFileLoader: the one gateway through which the program fetches files
// at run time (remote http, https and ftp URLs, or local files). A caller
// names a file by an id and a URL with query variables; the loader keeps
// one RemoteFileItem per id, loads it in a batch of the batch asset loader
// and delivers it, converted by its file type, to every callback of the id,
// the last registered first. Requests for an id that is still loading join
// the load already running. Requests may use the disk cache (the folder
// "appLocalFiles/" of the application's cache folder, with its index in the
// local store "<app id>.applocalcache"); downloads into the cache pass a
// CRC-32 or size check first.
//
// Delivered values by type: none/binary the bytes; text the text; XML the
// parsed document (null when it does not parse); sound the sound object;
// image the bitmap; video the URL (or the cache file's path) as text; reel
// the movie's root display object; JSON the decoded value (an empty object
// when it does not decode). A secure image or movie comes as the
// display-content loader that shows it. A failed load delivers an empty
// Asset and keeps a failure code; nothing throws for a failed load.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/AppFileLoader.h"
#include "platform/services/Value.h"
#include "tools/RemoteFileLoader/FileCallback.h"
#include "tools/RemoteFileLoader/RemoteFileItem.h"
#include "mKit/DisposeIFace.h"

class mApp;
class AssetLoader;
class LoaderManager;
class ContentLoader;
class LogAsEvent;
namespace rt {
class EventDispatcher;
class SharedObject;
class Event;
}  // namespace rt

class RemoteFileLoader : public AppFileLoader, public DisposeIFace {
public:
    // --- file types ---
    static constexpr unsigned kFileTypeNone = 0;
    static constexpr unsigned kFileTypeText = 1;
    static constexpr unsigned kFileTypeXML = 2;
    static constexpr unsigned kFileTypeSound = 3;
    static constexpr unsigned kFileTypeImage = 4;
    static constexpr unsigned kFileTypeVideo = 5;
    static constexpr unsigned kFileTypeREEL = 6;
    static constexpr unsigned kFileTypeJSON = 7;
    static constexpr unsigned kFileTypeBinary = 8;

    // --- failure codes ---
    static constexpr int kFailNone = 0;
    static constexpr int kFailBadCRC = 1;
    static constexpr int kFailCache = 2;
    static constexpr int kFailDownload = 3;
    static constexpr int kFailBadFileSize = 4;

    // --- the cache ---
    static constexpr unsigned kVersion = 2;
    static constexpr const char* kCacheDir = "appLocalFiles/";
    static constexpr double kDefaultCacheAge = 5184000000.0;  // 60 days

    using Vars = RemoteFileItem::Vars;
    using ItemPtr = std::shared_ptr<RemoteFileItem>;
    // What performs a load: the item's decoder, else the single-file
    // loader's runtime object (for a sound, the sound itself); null for a video.
    using LoadingObject = std::shared_ptr<rt::EventDispatcher>;
    using ProgressFn = std::function<void(unsigned loaded, unsigned total)>;
    using CompleteFn = std::function<void()>;

    // The current context's single instance, constructed with app on the
    // first call; a later call returns it unchanged, except that an
    // instance without an application takes the given one.
    static std::shared_ptr<RemoteFileLoader> create(mApp* app);
    // Makes mApp::m_fileLoader use create().
    static void installAsAppFileLoader();
    // The application's file loader as this class (null without an
    // application, or when its loader is of another class).
    static std::shared_ptr<RemoteFileLoader> of(const mApp* app);

    // Only through create(); a second construction throws std::logic_error.
    explicit RemoteFileLoader(mApp* app);
    ~RemoteFileLoader() override;
    RemoteFileLoader(const RemoteFileLoader&) = delete;
    RemoteFileLoader& operator=(const RemoteFileLoader&) = delete;

    // --- requests ---
    // The item of that id (taken from the item table when there is one),
    // with the URL and variables set; not requested yet.
    ItemPtr createItem(const std::string& id, const std::string& url, Vars vars);
    // Adds the item to the shared batch without starting it. Throws
    // std::invalid_argument for an item of type 0.
    void queueItem(const ItemPtr& item, FileCallback callback = nullptr, std::any param = {});
    // Hands the waiting batch to the batch manager; its batch id, or 0 (and
    // complete called at once) when none was waiting.
    int getBatch(ProgressFn progress = nullptr, CompleteFn complete = nullptr);
    // Loads the item at once in a batch of its own. Throws
    // std::invalid_argument for an item of type 0.
    LoadingObject getItemNow(const ItemPtr& item, FileCallback callback = nullptr, std::any param = {},
                             ProgressFn progress = nullptr);
    // Makes the item and loads it at once in a batch of its own (type 0
    // loads as binary).
    LoadingObject addItem(const std::string& id, const std::string& version, const std::string& url, Vars vars,
                          FileCallback callback = nullptr, bool useCache = false, unsigned fileType = kFileTypeNone,
                          bool secure = false, std::any param = {}, bool post = false, bool allowRetry = true);
    // Abandons the running load of that id; its callbacks are dropped.
    void close(const std::string& id) override;
    // Cancels a batch and abandons its running loads.
    void cancelBatch(int batchId);

    // --- questions ---
    std::string getItemURL(const ItemPtr& item) const;
    std::string getURL(const std::string& id) const override;
    Asset getRawData(const std::string& id) const;
    int getFailureReason(const std::string& id) const;

    // --- the cache ---
    // True when the id has an item that passes the cache check (with the
    // version when given); marks it used.
    bool itemIsCached(const std::string& id, std::optional<std::string> version = std::nullopt) override;
    // Stores the age in ms and returns the previous one (no entry expires).
    double setCacheAge(double age);
    void purgeAll();
    void purge(const std::string& id, bool save = true);
    void purgeMultiple(const std::string& prefix);
    void purgeBeginUnused(const std::string& prefix);
    void purgeFinishUnused();
    // The native path of the entry's file when the entry and its file exist.
    std::optional<std::string> getLocalPath(const std::string& id) const override;
    // The cache files folder.
    static std::filesystem::path cacheFolder();

    // Whether a local file exists: "file:" URLs, other paths relative to the
    // install folder.
    static bool fileExists(const std::string& path);

    // --- error reports (nothing in the game calls this) ---
    // Keeps the game name and the extra fields and sends one report for
    // every severe or warning entry of the loader's log channel.
    void setLogging(const std::string& game, std::optional<rt::Value> extra = std::nullopt);
    // The maker's web host that reports go to ("http://host:port"); empty
    // (the default) sends none.
    static void setReportHost(std::string host);

    // --- debug failure injection (only with the application's grant) ---
    void failPrefix(const std::string& pattern);
    void failSuffix(const std::string& pattern);
    void failContains(const std::string& pattern);

    void dispose() override {}

    // The file name an id's cache file gets: a hash of the id-derived name,
    // so no id can name a file outside the cache folder.
    static std::string cacheFileName(const std::string& id, const std::string& ext);
    // The type code of a lower-case extension.
    static unsigned fileTypeOfExt(const std::string& ext);


protected:
    // A progress ping from a linked application: pushes the time-out back.
    void ProgressMade();

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> d;
};
