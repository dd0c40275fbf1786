#pragma once
// The display-content loader: loads a picture (PNG, JPEG) or an art movie
// (.reel) from a URL or from bytes and shows it as its one child. It is a
// display object, so a secure request can be handed out as the container
// that shows its content.
//
// Events, on the loader itself, always from the loop (never inside load()
// or loadBytes()): httpStatus (rt::HttpStatusEvent, the plain status),
// progress (rt::ProgressEvent), complete, ioError and securityError
// (rt::TextEvent, the text starting with the runtime's error number;
// "Error #2124: Loaded file is an unknown type." for bytes that are
// neither a picture nor a movie).
//
// Nothing loaded is run as code: a movie is data (symbols, frames, sounds).
#include <cstdint>
#include <memory>
#include <string>

#include "assetLoader/loader/ClassDomain.h"
#include "platform/core/Container.h"
#include "platform/services/ByteArray.h"
#include "platform/services/UrlLoader.h"

namespace rt {
class ArtMovie;
}

// How the content is loaded. The domains let the runtime choose when null.
struct LoaderContext {
    std::shared_ptr<ClassDomain> classDomain;  // null: the program's own
    bool checkPolicyFile = false;
    bool allowCodeImport = false;  // kept for callers; a movie holds no code
    std::shared_ptr<void> securityDomain;
};

class ContentLoader : public rt::Container {
public:
    ContentLoader();
    ~ContentLoader() override;

    void load(const rt::UrlRequest& request, const LoaderContext& context = {});
    void loadBytes(const rt::ByteArray& bytes, const LoaderContext& context = {});
    // Stops a running load; no event of it arrives afterwards.
    void close();
    // Removes the content; unloadAndStop also stops the movie (its timelines
    // and sounds) and takes its classes out of the class domain.
    void unload();
    void unloadAndStop();

    // The picture's bitmap or the movie's root; null until complete.
    rt::DisplayObjectPtr content() const { return content_; }
    // The movie, for a movie; null otherwise.
    std::shared_ptr<rt::ArtMovie> movie() const { return movie_; }
    // The domain that received the movie's classes (null until complete).
    std::shared_ptr<ClassDomain> classDomain() const { return domain_; }
    // The movie's declared stage size (0 for a picture or before complete).
    int movieWidth() const;
    int movieHeight() const;

    std::uint64_t bytesLoaded() const { return bytesLoaded_; }
    std::uint64_t bytesTotal() const { return bytesTotal_; }
    const std::string& url() const { return url_; }
    bool loading() const;

private:
    void decode(const std::uint8_t* data, std::size_t size);
    void fail(const std::string& type, const std::string& text);

    std::unique_ptr<rt::UrlLoader> urlLoader_;
    std::uint64_t generation_ = 0;
    LoaderContext context_;
    std::shared_ptr<ClassDomain> domain_;
    std::shared_ptr<rt::ArtMovie> movie_;
    rt::DisplayObjectPtr content_;
    std::string url_;
    std::uint64_t bytesLoaded_ = 0, bytesTotal_ = 0;
    bool decoding_ = false;
};
