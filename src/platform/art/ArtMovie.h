#pragma once
// An art movie loaded from bytes: its own class space of symbols, created
// by class name. Two movies never share names: every lookup goes through
// the movie that holds the symbol.
//
//   auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), "hogpile.reel");
//   if (movie) { auto dlg = movie->createClip("winnerNest"); ... }
//
// A name that the movie does not export gives null, never an error. A
// broken file gives a null movie, one line in the log and the reason.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/art/format/ArtModel.h"
#include "platform/core/Bitmap.h"
#include "platform/core/MovieClip.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

class ArtMovie;
struct ArtMovieData;
class Sound;
class SoundChannel;
struct SoundTransform;

// One exported symbol of a movie: what code holds to create instances and
// to test what a shown object is.
class ArtClass {
public:
    const std::string& name() const { return name_; }
    art::SymbolKind kind() const { return kind_; }
    bool isClip() const { return kind_ == art::SymbolKind::Clip; }
    // A new instance built on its first frame with all its named children
    // (clips, drawings, text fields, bitmaps); null for sounds and after the
    // movie was unloaded.
    DisplayObjectPtr create() const;
    // True when o was created from this symbol of this very movie.
    bool isInstance(const DisplayObject& o) const;

    ArtClass(std::shared_ptr<ArtMovieData> data, size_t index, std::string name, art::SymbolKind kind)
        : data_(std::move(data)), index_(index), name_(std::move(name)), kind_(kind) {}

private:
    std::shared_ptr<ArtMovieData> data_;
    size_t index_;
    std::string name_;
    art::SymbolKind kind_;
};

// What an exported symbol holds, read from the movie without building it:
// for contract tests of the clip classes and for tools.
struct ArtSymbolInfo {
    art::SymbolKind kind = art::SymbolKind::Clip;
    art::ClipRole role = art::ClipRole::Plain;
    int frames = 1;
    std::vector<FrameLabel> labels;
    struct Child {
        std::string name;
        art::SymbolKind kind;
        int firstFrame;  // where it first appears
        art::ClipRole role = art::ClipRole::Plain;  // of a clip child: button, holder or plain
    };
    std::vector<Child> children;  // named timeline children, in first appearance order
};

class ArtMovie {
public:
    // Reads a movie. `label` (its file name or URL) goes into messages. On
    // failure: null, one log line "Art movie <label>: <reason>", and the
    // reason in *error.
    static std::shared_ptr<ArtMovie> load(const uint8_t* data, size_t size, const std::string& label,
                                          std::string* error = nullptr, const art::Limits& limits = {});
    ~ArtMovie();
    ArtMovie(const ArtMovie&) = delete;
    ArtMovie& operator=(const ArtMovie&) = delete;

    const std::string& label() const;
    // The authored stage of this edition.
    double width() const;
    double height() const;
    double frameRate() const;
    const std::string& edition() const;
    double editionScale() const;
    const std::string& rootClass() const;

    // Whether the movie exports the name (false after unload).
    bool hasDefinition(const std::string& name) const;
    // The class of an exported name, or null.
    std::shared_ptr<const ArtClass> getClass(const std::string& name) const;
    // Every exported name, in the movie's order.
    std::vector<std::string> definitionNames() const;
    // Kind, frames, labels and named children of an exported symbol; empty
    // for a name not exported.
    std::optional<ArtSymbolInfo> describe(const std::string& name) const;

    // A new instance of an exported symbol (any kind but sound), or null.
    DisplayObjectPtr create(const std::string& name) const;
    // A new clip instance, or null when the name is not an exported clip.
    MovieClipPtr createClip(const std::string& name) const;
    // A new instance of the root symbol, or null when there is none.
    MovieClipPtr createRoot() const;
    // Bitmap classes: a new pixel buffer holding the picture (each call its
    // own copy, to draw into), or a bitmap object showing the shared picture.
    std::shared_ptr<PixelBuffer> createBitmapData(const std::string& name) const;
    std::shared_ptr<Bitmap> createBitmap(const std::string& name) const;
    // Sound classes: the encoded bytes (WAV or OGG) of an exported sound.
    std::shared_ptr<const std::vector<uint8_t>> soundBytes(const std::string& name) const;
    // A new sound object of an exported sound; null for other names. The
    // samples are decoded once per asset entry and shared by every sound
    // made from it. A sound whose header promises more than
    // limits.maxSoundBytes of samples is refused (a log line) undecoded.
    std::shared_ptr<Sound> createSound(const std::string& name) const;
    // Plays an exported sound; the channel is stopped when the movie is
    // unloaded. Null as Sound::play gives null, or for other names.
    std::shared_ptr<SoundChannel> playSound(const std::string& name, double startMs = 0, int loops = 0,
                                            const SoundTransform* transform = nullptr);

    // Stops every timeline of this movie's instances and every sound begun
    // through it; afterwards lookups answer null and false. Instances stay
    // where they are, frozen. Dropping the movie without unloading leaves
    // its instances playing (they keep what they need).
    void unload();
    bool isLoaded() const;

    // Registers a stop action for something playing on behalf of this movie
    // (the sound player registers its channels); unload runs them.
    void addStopHook(std::weak_ptr<void> owner, std::function<void()> stop);

    // Instances of this movie's clips still alive (for unload and tests).
    size_t liveClipCount() const;
    // Bytes of decoded pictures and drawing rasters the movie's budget
    // (limits.maxPictureBytes) counts now, and that budget.
    uint64_t pictureBytes() const;
    uint64_t pictureBudget() const;

private:
    // The decoded sound behind an exported sound symbol, shared; null when
    // there is none or it was refused.
    std::shared_ptr<const Sound> decodedSound(const std::string& name) const;

    explicit ArtMovie(std::shared_ptr<ArtMovieData> d) : data_(std::move(d)) {}
    std::shared_ptr<ArtMovieData> data_;
};

using ArtMoviePtr = std::shared_ptr<ArtMovie>;

// The integer property under which a child placed by a timeline carries its
// placement id; children without it were added by code and are left alone.
inline constexpr const char* kTimelineInstKey = "reel.inst";

}  // namespace rt
