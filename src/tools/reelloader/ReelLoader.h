#pragma once
// ReelLoader: loads one art movie file through the application's remote
// file loader, then answers class lookups by name, so that screens, buttons
// and characters are created from the movie's symbols.
//
//   auto art = std::make_shared<ReelLoader>(app, "hogpile.reel?ver=3",
//       [&](std::shared_ptr<rt::DisplayObject> root) { ... }, nullptr, false, false);
//   ...
//   auto nest = art->getFlipbook("winnerNest");
//
// The request id is the URL up to its query, without a leading web host
// (host parameter "webhost") or, without one, without a leading "ftp://",
// "http://" or "https://". The movie is asked for the disk cache (only an
// absolute web URL is cached).
//
// The completion receives the movie's root clip, or null when the load
// failed. During the completion, and afterwards until dispose when
// autoRelease is false, the lookups answer from the movie; after dispose
// they answer null and false. With autoRelease the loader disposes itself
// right after the completion, and the movie lives on in whatever the
// completion did with it; without, dispose unloads the movie and stops
// everything it plays.
//
// An art movie is data only: nothing in it runs as code, whether it comes
// from a file, the cache, the network or bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mKit/ArtLoader.h"
#include "platform/core/LifeToken.h"
#include "tools/RemoteFileLoader/RemoteFileItem.h"

class mApp;
class Asset;
class ClassDomain;
class ContentLoader;
namespace rt {
class ArtMovie;
class DisplayObject;
class Event;
}  // namespace rt

class ReelLoader : public ArtLoader {
public:
    using Callback = std::function<void(std::shared_ptr<rt::DisplayObject> root)>;
    using Progress = std::function<void(unsigned loaded, unsigned total)>;

    // Places the request at once. currentDomain puts the movie's classes
    // into the program's own class domain, else into a domain of their own.
    // asBytes loads the file as bytes and decodes it here. With queue the
    // movie goes into the file loader's shared batch, which is handed over
    // at once when fetchBatch is set (else it waits for someone else to hand
    // it over); without queue it loads at once in a batch of its own.
    ReelLoader(mApp* app, const std::string& url, Callback callback, Progress progress = nullptr,
               bool autoRelease = true, bool currentDomain = true, bool asBytes = false,
               RemoteFileItem::Vars vars = std::nullopt, bool fetchBatch = true, bool queue = true);
    ~ReelLoader() override;
    ReelLoader(const ReelLoader&) = delete;
    ReelLoader& operator=(const ReelLoader&) = delete;

    // Makes the application's art path (loadArtFile) load through ReelLoader.
    static void install();
    // The id under which a URL is requested and cached.
    static std::string requestId(const std::string& url, const std::string& webHost);

    // --- the art loader's operations ---
    // The URL as requested (with its query, or the cache file's URL).
    const std::string& url() const { return m_url; }
    std::string getUrl() const { return m_url; }
    // The movie's root display object; null without the movie.
    std::shared_ptr<rt::DisplayObject> getContent() const;
    std::shared_ptr<rt::DisplayObject> content() const override { return getContent(); }
    // The class of that name in the movie's class domain, or an empty class.
    // Throws std::logic_error(name + " definition not found in " + url) when
    // the domain names the class but cannot give it.
    SymbolClass getClass(const std::string& name) override;
    // A new instance of getClass(name), or null.
    std::shared_ptr<rt::DisplayObject> getFlipbook(const std::string& name);
    // An art loader is never "ready", even after its movie has loaded.
    bool isReady() const override { return false; }

    bool hasClass(const std::string& name) const;
    void dispose() override;
    // Deprecated: a warning trace, then dispose.
    void release();
    // Closes a running decode, then dispose. A request still running in the
    // file loader is not cancelled: its completion still arrives.
    void stopLoad();
    // The movie's declared stage size; 0 without the movie.
    int width() const;
    int height() const;
    // The loaded movie (its sound classes, for the sound player); null
    // without one.
    std::shared_ptr<rt::ArtMovie> movie() const;

protected:
    // Runs the completion with the root (inside the application's error
    // wrapping): links a root that is itself an application for progress
    // pings first, and disposes afterwards with autoRelease.
    void processFile(std::shared_ptr<rt::DisplayObject> root);

private:
    void fileLoaded(const std::string& id, const Asset& root);
    void dataLoaded(const std::string& id, const Asset& bytes);
    void handleLoad();
    void onProgress(unsigned loaded, unsigned total);
    void guarded(const std::function<void()>& fn);

    std::string m_url;
    std::shared_ptr<ContentLoader> mLoader;
    Callback callBack;
    Progress progCallBack;
    bool autoRelease = true;
    mApp* m_app = nullptr;
    std::shared_ptr<rt::DisplayObject> sw;
    std::string mUniqueId;
    std::shared_ptr<ClassDomain> mAppDomain;

    std::shared_ptr<mApp> linkedRoot_;  // a root application linked for progress pings
    std::vector<rt::Subscription> decodeListeners_;  // on the decoder of the current load
    // Answers after this loader is gone are dropped.
    rt::LifeToken life_;  // watched by callbacks that may come after this is gone
};
