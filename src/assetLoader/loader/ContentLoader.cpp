/*
 * Fetches a file or takes bytes in hand, tells by the content whether it is a picture or an art
 * movie, and adds the result as a child. Both load and loadBytes first unload what was there and
 * then lead to decode, which ends in a COMPLETE or an IO_ERROR event. The inner data loader's
 * status, progress and errors are sent on as this object's own events. A shared pointer must hold
 * the object, since loading calls shared_from_this.
 */
#include "assetLoader/loader/ContentLoader.h"

#include "platform/art/ArtMovie.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Runtime.h"
#include "platform/pixels/PixelBuffer.h"

ContentLoader::ContentLoader() = default;

ContentLoader::~ContentLoader() { close(); }

bool ContentLoader::loading() const { return (urlLoader_ && urlLoader_->loading()) || decoding_; }

void ContentLoader::close() {
    // Outdates what is still under way: forwarded events and a posted decode compare their saved
    // number with this one and give up.
    ++generation_;
    decoding_ = false;
    if (urlLoader_) {
        urlLoader_->close();
        urlLoader_.reset();
    }
}

void ContentLoader::unload() {
    close();
    removeChildren();
    content_.reset();
    movie_.reset();
    bytesLoaded_ = bytesTotal_ = 0;
}

void ContentLoader::unloadAndStop() {
    // A plain unload leaves the movie's classes in the domain. Taking them out has to come first,
    // because unload clears movie_.
    if (movie_) {
        if (domain_) domain_->removeMovie(movie_.get());
        movie_->unload();
    }
    unload();
}

int ContentLoader::movieWidth() const { return movie_ ? static_cast<int>(movie_->width()) : 0; }
int ContentLoader::movieHeight() const { return movie_ ? static_cast<int>(movie_->height()) : 0; }

void ContentLoader::fail(const std::string& type, const std::string& text) {
    rt::TextEvent e(type, text);
    dispatchEvent(e);
}

void ContentLoader::load(const rt::UrlRequest& request, const LoaderContext& context) {
    unload();
    context_ = context;
    url_ = request.url;
    urlLoader_ = std::make_unique<rt::UrlLoader>();
    urlLoader_->dataFormat = rt::DataFormat::Binary;
    auto* ul = urlLoader_.get();
    // Read after unload, whose close raised the number; a value taken earlier would reject each
    // event of this load.
    const auto gen = generation_;
    auto forward = [this, gen](rt::Event& e, auto&& make) {
        if (gen != generation_) return;
        // A count of 1 below means that a listener dropped the last other pointer. Posting keep
        // then puts the destructor off to a later turn, outside the data loader's dispatch.
        auto keep = std::static_pointer_cast<ContentLoader>(shared_from_this());
        make(e);
        // The data loader that is dispatching is ours: end with it after its dispatch.
        if (keep.use_count() == 1)
            if (auto* r = rt::Runtime::currentOrNull()) r->post([keep] {});
    };
    ul->addEventListener(rt::ev::HTTP_STATUS, [this, forward](rt::Event& e) {
        forward(e, [this](rt::Event& ev) {
            auto& s = static_cast<rt::HttpStatusEvent&>(ev);
            rt::HttpStatusEvent out(rt::ev::HTTP_STATUS, s.status);
            out.responseUrl = s.responseUrl;
            out.redirected = s.redirected;
            dispatchEvent(out);
        });
    });
    ul->addEventListener(rt::ev::PROGRESS, [this, forward](rt::Event& e) {
        forward(e, [this](rt::Event& ev) {
            auto& p = static_cast<rt::ProgressEvent&>(ev);
            bytesLoaded_ = static_cast<std::uint64_t>(p.bytesLoaded);
            bytesTotal_ = static_cast<std::uint64_t>(p.bytesTotal);
            rt::ProgressEvent out(rt::ev::PROGRESS, p.bytesLoaded, p.bytesTotal);
            dispatchEvent(out);
        });
    });
    ul->addEventListener(rt::ev::IO_ERROR, [this, forward](rt::Event& e) {
        forward(e, [this](rt::Event& ev) { fail(rt::ev::IO_ERROR, static_cast<rt::TextEvent&>(ev).text); });
    });
    ul->addEventListener(rt::ev::SECURITY_ERROR, [this, forward](rt::Event& e) {
        forward(e, [this](rt::Event& ev) { fail(rt::ev::SECURITY_ERROR, static_cast<rt::TextEvent&>(ev).text); });
    });
    ul->addEventListener(rt::ev::COMPLETE, [this, forward](rt::Event& e) {
        forward(e, [this](rt::Event&) {
            const rt::ByteArray& b = urlLoader_->bytes();
            bytesLoaded_ = bytesTotal_ = b.length();
            decode(b.data(), b.length());
        });
    });
    rt::UrlRequest r = request;
    ul->load(r);
}

void ContentLoader::loadBytes(const rt::ByteArray& bytes, const LoaderContext& context) {
    unload();
    context_ = context;
    url_.clear();
    decoding_ = true;
    // The caller's bytes may change or go away before the posted decode runs, so it works on its
    // own copy.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes.bytes());
    bytesLoaded_ = bytesTotal_ = copy->size();
    const auto gen = generation_;
    std::weak_ptr<rt::DisplayObject> weak = shared_from_this();
    // The runtime decodes bytes asynchronously: the answer comes on a later turn.
    rt::Runtime::current().post([weak, gen, copy] {
        auto self = std::static_pointer_cast<ContentLoader>(weak.lock());
        if (!self || self->generation_ != gen) return;
        self->decoding_ = false;
        self->decode(copy->data(), copy->size());
    });
}

void ContentLoader::decode(const std::uint8_t* data, std::size_t size) {
    // Whatever does not look like a picture is tried as an art movie, so a file of neither kind
    // fails in the second branch, with the same error number.
    if (rt::looksLikePicture(data, size)) {
        std::string error;
        auto pixels = rt::decodePicture(data, size, &error);
        if (!pixels) {
            fail(rt::ev::IO_ERROR, "Error #2124: Loaded file is an unknown type. " + error);
            return;
        }
        content_ = std::make_shared<rt::Bitmap>(pixels);
    } else {
        std::string error;
        auto movie = rt::ArtMovie::load(data, size, url_.empty() ? std::string("bytes") : url_, &error);
        if (!movie) {
            fail(rt::ev::IO_ERROR, "Error #2124: Loaded file is an unknown type. " + error);
            return;
        }
        movie_ = movie;
        // Without a domain in the context the classes go to the program's own, where they can hide
        // those of earlier movies.
        domain_ = context_.classDomain ? context_.classDomain : ClassDomain::program();
        domain_->addMovie(movie_);
        rt::DisplayObjectPtr root = movie_->createRoot();
        // A movie that gives no root still yields an empty clip, so content_ is not null at
        // COMPLETE.
        if (!root) root = std::make_shared<rt::MovieClip>();
        content_ = root;
    }
    addChild(content_);
    // Sent last, so that listeners find the content set and already a child.
    rt::Event done(rt::ev::COMPLETE);
    dispatchEvent(done);
}
