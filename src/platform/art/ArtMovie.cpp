/*
 * Turns the bytes of an art movie into live display objects. load() fills one shared data block
 * with symbols and encoded assets, instantiate() builds an object from a symbol index, and a clip
 * gets a timeline that calls instantiate() again for its children, so one create call builds a
 * whole tree. Pictures, drawings and sounds are decoded on first use and cached by asset source.
 * Timelines and class handles share ownership of the block, so instances outlive the movie object.
 * unload() clears the loaded flag in that block, after which lookups, creation and frame building
 * give up.
 */
#include "platform/art/ArtMovie.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/art/ArtText.h"
#include "platform/art/PictureBudget.h"
#include "platform/art/VectorArt.h"
#include "platform/art/format/Container.h"
#include "platform/art/format/Manifest.h"
#include "platform/core/Log.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundDecoder.h"

namespace rt {

namespace {

// Integer property holding the serial of the movie that made the object. Names are unique only
// within one movie, so isInstance() needs this besides the class name.
constexpr const char* kMovieKey = "reel.movie";
// Integer property holding the one-based number of the key last applied to a child; apply()
// compares it to decide whether the child may be left alone.
constexpr const char* kAppliedKey = "reel.key";

// Numbers start at 1, so the default of 0 that getInt() is given for an object without the
// property can never match a movie.
int nextSerial() {
    static int serial = 0;
    return ++serial;
}

// A name missing from the table falls back to Normal instead of failing. The comparison is exact,
// so case matters.
BlendMode blendOf(const std::string& s) {
    static const std::pair<const char*, BlendMode> table[] = {
        {"normal", BlendMode::Normal}, {"layer", BlendMode::Layer}, {"multiply", BlendMode::Multiply},
        {"screen", BlendMode::Screen}, {"add", BlendMode::Add}, {"subtract", BlendMode::Subtract},
        {"lighten", BlendMode::Lighten}, {"darken", BlendMode::Darken}, {"difference", BlendMode::Difference},
        {"overlay", BlendMode::Overlay}, {"hardlight", BlendMode::HardLight}, {"alpha", BlendMode::Alpha},
        {"erase", BlendMode::Erase}, {"invert", BlendMode::Invert}};
    for (auto& [n, m] : table)
        if (s == n) return m;
    return BlendMode::Normal;
}

// Only "glow" and "blur" have branches of their own; any other type becomes a drop shadow.
// "innerShadow" is that same filter with inner forced on, whatever f.inner says.
Filter filterOf(const art::Filter& f) {
    if (f.type == "glow") {
        GlowFilter g;
        g.color = f.color; g.alpha = f.alpha; g.blurX = f.blurX; g.blurY = f.blurY;
        g.strength = f.strength; g.quality = f.quality; g.inner = f.inner; g.knockout = f.knockout;
        return g;
    }
    if (f.type == "blur") {
        BlurFilter b;
        b.blurX = f.blurX; b.blurY = f.blurY; b.quality = f.quality;
        return b;
    }
    DropShadowFilter d;
    d.distance = f.distance; d.angle = f.angle; d.color = f.color; d.alpha = f.alpha;
    d.blurX = f.blurX; d.blurY = f.blurY; d.strength = f.strength; d.quality = f.quality;
    d.inner = f.inner || f.type == "innerShadow"; d.knockout = f.knockout;
    return d;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

class ArtTimeline;

// State shared by the movie, its class handles and its timelines. It refers to timelines and clips
// weakly because timelines own it: a strong reference back would make a cycle that is never freed.
struct ArtMovieData {
    std::string label;
    art::Movie movie;
    art::Entries assets;
    bool loaded = true;
    int serial = nextSerial();
    std::vector<std::weak_ptr<ArtTimeline>> timelines;  // by symbol index
    // Parsed once per asset entry, like pictures.
    struct Drawing {
        std::shared_ptr<SvgDocument> doc;
        std::string error;
    };
    std::map<std::string, Drawing> svgs;
    // Decoded once per asset entry, however many symbols show it; a
    // failure is kept too, with its reason.
    struct Picture {
        std::shared_ptr<PixelBuffer> pixels;
        std::string error;
    };
    std::map<std::string, Picture> pictures;
    // Sounds too, decoded once per asset entry; a refusal is kept with its reason.
    struct DecodedSound {
        std::shared_ptr<const Sound> sound;
        std::string error;
    };
    std::map<std::string, DecodedSound> sounds;
    std::set<size_t> broken;  // symbols whose asset failed, reported once each
    art::Limits limits;
    std::shared_ptr<PictureBudget> budget;  // limits.maxPictureBytes, pictures and rasters together
    std::vector<std::weak_ptr<MovieClip>> clips;
    // List size above which track() next sweeps out dead clips.
    size_t prunedAt = 64;
    // Each stop action is paired with a weak owner, so registering one does not keep the owner
    // alive, and unload() can skip actions whose owner is gone.
    std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> stopHooks;

    // Throws std::out_of_range for an unknown name, so it is for names taken from the movie
    // itself, such as key symbols and the root. Names given by callers go through exportedIndex().
    size_t indexOf(const std::string& name) const { return movie.byName.at(name); }
    // Gate for lookups by name from outside: false after unload, for unknown names and for symbols
    // that are not exported. index is written only on success, so callers must test the result
    // before using it.
    bool exportedIndex(const std::string& name, size_t& index) const {
        if (!loaded) return false;
        auto it = movie.byName.find(name);
        if (it == movie.byName.end() || !movie.symbols[it->second].exported) return false;
        index = it->second;
        return true;
    }
    void reportBroken(size_t index, const std::string& what) {
        // insert() tells whether the index is new, so creating a broken symbol repeatedly logs one
        // line. Two symbols that share a bad asset still get a line each.
        if (broken.insert(index).second)
            Log::line("Art movie " + label + ": symbol \"" + movie.symbols[index].name + "\": " + what);
    }

    std::shared_ptr<SvgDocument> svg(size_t index);
    std::shared_ptr<PixelBuffer> picture(size_t index);
    Picture decodePictureEntry(const std::string& src);
    std::shared_ptr<const Sound> sound(size_t index);
    DecodedSound decodeSoundEntry(const std::string& src);
    std::shared_ptr<ArtTimeline> timeline(size_t index, const std::shared_ptr<ArtMovieData>& self);
    DisplayObjectPtr instantiate(size_t index, const std::shared_ptr<ArtMovieData>& self);
    void track(const MovieClipPtr& clip) {
        clips.push_back(clip);
        // Sweeping on every call would cost time proportional to all clips. Instead the threshold
        // becomes twice the survivors, at least 64: the 65th entry triggers a sweep, and if 40 are
        // alive the next one waits until the list passes 80.
        if (clips.size() > prunedAt) {
            clips.erase(std::remove_if(clips.begin(), clips.end(), [](auto& w) { return w.expired(); }), clips.end());
            prunedAt = std::max<size_t>(64, clips.size() * 2);
        }
    }
};

// The timeline of one clip symbol, shared by all of its instances.
class ArtTimeline final : public Timeline {
public:
    // Resolves names once, so building a frame works with indexes. Keys naming an unknown symbol
    // would throw here through indexOf().
    ArtTimeline(std::shared_ptr<ArtMovieData> data, size_t index) : data_(std::move(data)), index_(index) {
        const art::ClipDef& c = def();
        for (const art::Label& l : c.labels) labels_.push_back({l.name, l.frame});
        for (const art::Layer& l : c.layers) {
            std::vector<size_t> syms;
            // Empty keys get 0 only to keep this list parallel to the layer's keys. That 0 is also
            // a real symbol index, so check isEmpty() before using an entry.
            for (const art::Key& k : l.keys) syms.push_back(k.isEmpty() ? 0 : data_->indexOf(k.symbol));
            keySymbols_.push_back(std::move(syms));
        }
        for (size_t i = 0; i < c.layers.size(); ++i)
            for (size_t j = 0; j < c.layers.size(); ++j)
                if (!c.layers[i].mask.empty() && c.layers[j].name == c.layers[i].mask) maskOf_.push_back({i, j});
    }

    int totalFrames() const override { return def().frames; }
    const std::vector<FrameLabel>& labels() const override { return labels_; }

    // Brings the clip's children in line with the given frame from whatever they are now, so it
    // serves jumps as well as single steps. It first picks the key in force on each layer, then
    // removes, creates, reorders and updates children, and links masks last.
    void constructFrame(MovieClip& clip, int frame) override {
        // Leaves the children as they are once the movie is unloaded, since nothing new could be
        // instantiated then.
        if (!data_->loaded) return;
        const art::ClipDef& c = def();
        struct Want { size_t layer, key; int inst; };
        std::vector<Want> want;
        for (size_t li = 0; li < c.layers.size(); ++li) {
            const auto& keys = c.layers[li].keys;
            // Finds the first key after the frame, and the step back below gives the key in force.
            // With keys at 1, 10 and 20, frame 12 finds 20 and steps back to 10. This relies on
            // keys sorted by frame; a frame before the first key leaves the layer empty.
            auto it = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](int f, const art::Key& k) { return f < k.frame; });
            if (it == keys.begin()) continue;
            --it;
            if (it->isEmpty()) continue;
            want.push_back({li, static_cast<size_t>(it - keys.begin()), it->inst});
        }
        // Children that leave the stage of this frame go; those placed by
        // code (without a placement id) stay.
        std::set<int> wanted;
        for (const Want& w : want) wanted.insert(w.inst);
        std::map<int, DisplayObjectPtr> present;
        // Runs from the top down, so removing a child does not shift the indexes still to be
        // visited.
        for (int i = clip.numChildren() - 1; i >= 0; --i) {
            DisplayObjectPtr ch = clip.getChildAt(i);
            int inst = ch->getInt(kTimelineInstKey, 0);
            if (inst <= 0) continue;
            if (!wanted.count(inst)) clip.removeChildAt(i);
            else present[inst] = ch;
        }
        // Index of the last child placed. Layers are handled in order and each child must end up
        // above the previous one, so later layers are drawn on top.
        int prevIndex = -1;
        std::vector<DisplayObjectPtr> shown(c.layers.size());
        for (const Want& w : want) {
            const art::Layer& layer = c.layers[w.layer];
            const art::Key& k = layer.keys[w.key];
            // A child is reused when its placement id is still wanted, even if another key is now
            // in force. It thus keeps its own state, such as a nested clip's current frame, across
            // keys.
            DisplayObjectPtr ch = present[w.inst];
            bool fresh = false;
            if (!ch) {
                ch = data_->instantiate(keySymbols_[w.layer][w.key], data_);
                // A symbol that yields no object, such as a sound, is skipped, and the layer
                // counts as not shown for masking.
                if (!ch) continue;
                ch->setName(k.name);
                ch->setInt(kTimelineInstKey, w.inst);
                clip.addChildAt(ch, prevIndex + 1);
                fresh = true;
            } else {
                int idx = clip.getChildIndex(ch.get());
                // Moves the child only when it lies too low, which leaves children added by code
                // undisturbed where possible. With B at 0 and A at 1 and the order A, B wanted, A
                // stays, then B moves to 1 and A slides down to 0.
                if (idx <= prevIndex) clip.setChildIndex(ch.get(), prevIndex);
            }
            // Read again rather than computed, because a move shifts the children in between.
            prevIndex = clip.getChildIndex(ch.get());
            shown[w.layer] = ch;
            apply(*ch, w.layer, w.key, frame, fresh);
        }
        // Done after all layers, as a mask layer may come after the layer it masks. If the mask
        // layer shows nothing on this frame, a null mask is set, which drops the one from an
        // earlier frame.
        for (auto [masked, mask] : maskOf_) {
            if (!shown[masked]) continue;
            if (shown[masked]->mask() != shown[mask]) shown[masked]->setMask(shown[mask]);
        }
        // binary_search needs the stops in ascending order.
        if (clip.isPlaying() && std::binary_search(c.stops.begin(), c.stops.end(), frame)) clip.stop();
    }

private:
    // Stays valid after unload, because unload() clears the assets and caches but not the symbol
    // definitions.
    const art::ClipDef& def() const { return data_->movie.symbols[index_].clip; }

    // Sets a child's properties from its key, or between its key and the
    // next when the key tweens. A child whose key has not changed since the
    // last frame keeps what code did to it.
    void apply(DisplayObject& ch, size_t li, size_t ki, int frame, bool fresh) {
        const auto& keys = def().layers[li].keys;
        const art::Key& k = keys[ki];
        const art::Key* next = ki + 1 < keys.size() ? &keys[ki + 1] : nullptr;
        // Tweening needs a following key that holds the same placement. If the next key is empty
        // or places something else, the values of this key are held until then.
        bool tweening = k.tween && next && !next->isEmpty() && next->inst == k.inst && frame > k.frame;
        // One-based, so the first key gives 1 and differs from the 0 read from a child that was
        // never stamped.
        int stamp = static_cast<int>(ki) + 1;
        if (!fresh && !tweening && ch.getInt(kAppliedKey, 0) == stamp) return;
        ch.setInt(kAppliedKey, stamp);

        art::Transform xf = k.xf;
        double alpha = k.alpha;
        art::ColorXf cx = k.color;
        std::vector<art::Filter> filters = k.filters;
        if (tweening) {
            // Linear progress before easing: a key at 1, the next at 11 and frame 6 give 5 / 10 =
            // 0.5. The divisor cannot be zero, since the key in force is the last one at or before
            // the frame, so the next lies beyond it.
            double t = art::easeFraction(static_cast<double>(frame - k.frame) / (next->frame - k.frame), k.ease);
            const art::Transform& b = next->xf;
            xf.x = lerp(xf.x, b.x, t);
            xf.y = lerp(xf.y, b.y, t);
            xf.scaleX = lerp(xf.scaleX, b.scaleX, t);
            xf.scaleY = lerp(xf.scaleY, b.scaleY, t);
            xf.rotation = lerp(xf.rotation, b.rotation, t);
            alpha = lerp(alpha, next->alpha, t);
            const art::ColorXf& d = next->color;
            cx = {lerp(cx.rm, d.rm, t), lerp(cx.gm, d.gm, t), lerp(cx.bm, d.bm, t), lerp(cx.am, d.am, t),
                  lerp(cx.ro, d.ro, t), lerp(cx.go, d.go, t), lerp(cx.bo, d.bo, t), lerp(cx.ao, d.ao, t)};
            // Filters are paired by position, so lists of different length hold this key's values,
            // as does a pair of different types. Colour, quality, inner and knockout are not
            // blended and stay those of this key.
            if (filters.size() == next->filters.size()) {
                for (size_t i = 0; i < filters.size(); ++i) {
                    art::Filter& f = filters[i];
                    const art::Filter& g = next->filters[i];
                    if (f.type != g.type) continue;
                    f.distance = lerp(f.distance, g.distance, t);
                    f.angle = lerp(f.angle, g.angle, t);
                    f.blurX = lerp(f.blurX, g.blurX, t);
                    f.blurY = lerp(f.blurY, g.blurY, t);
                    f.strength = lerp(f.strength, g.strength, t);
                    f.alpha = lerp(f.alpha, g.alpha, t);
                }
            }
        }
        double contentScale = 1;
        const art::Symbol& s = data_->movie.symbols[keySymbols_[li][ki]];
        // A bitmap's asset scale is multiplied into the placement scale here. Drawings must not
        // get it again, because instantiate() already hands their scale to VectorArt.
        if (s.kind == art::SymbolKind::Bitmap) contentScale = s.asset.scale;
        ch.setPosition(xf.x, xf.y);
        ch.setScaleX(xf.scaleX * contentScale);
        ch.setScaleY(xf.scaleY * contentScale);
        ch.setRotation(xf.rotation);
        ch.setAlpha(alpha);
        ch.setVisible(k.visible);
        ColorTransform ct;
        ct.redMultiplier = cx.rm; ct.greenMultiplier = cx.gm; ct.blueMultiplier = cx.bm; ct.alphaMultiplier = cx.am;
        ct.redOffset = cx.ro; ct.greenOffset = cx.go; ct.blueOffset = cx.bo; ct.alphaOffset = cx.ao;
        ch.setColorTransform(ct);
        ch.setBlendMode(blendOf(k.blend));
        // The whole list is replaced, so a key without filters clears those left by an earlier
        // key.
        FilterList fl;
        for (const art::Filter& f : filters) fl.push_back(filterOf(f));
        ch.setFilters(std::move(fl));
    }

    std::shared_ptr<ArtMovieData> data_;
    size_t index_;
    std::vector<FrameLabel> labels_;
    std::vector<std::vector<size_t>> keySymbols_;
    std::vector<std::pair<size_t, size_t>> maskOf_;  // (masked layer, mask layer)
};

// A failed parse is cached as well, as a null document with its reason, so a bad drawing is not
// parsed again for each instance. The budget is handed over so that rasters count against the same
// limit as pictures.
std::shared_ptr<SvgDocument> ArtMovieData::svg(size_t index) {
    const std::string& src = movie.symbols[index].asset.src;
    auto it = svgs.find(src);
    if (it == svgs.end()) {
        Drawing d;
        auto a = assets.find(src);
        if (a == assets.end()) d.error = "missing asset";
        else d.doc = SvgDocument::parse(a->second.data(), a->second.size(), &d.error, budget, src, movie.scale);
        it = svgs.emplace(src, std::move(d)).first;
    }
    if (!it->second.doc) reportBroken(index, it->second.error);
    return it->second.doc;
}

ArtMovieData::Picture ArtMovieData::decodePictureEntry(const std::string& src) {
    Picture p;
    auto a = assets.find(src);
    if (a == assets.end()) {
        p.error = "missing asset";
        return p;
    }
    // The header says how big the picture is: the budget is checked before
    // anything is decoded.
    int w = 0, h = 0;
    if (!pictureSize(a->second.data(), a->second.size(), w, h, &p.error)) return p;
    const uint64_t bytes = PictureBudget::bytesFor(w, h);
    if (!budget->fits(bytes)) {
        p.error = "its " + std::to_string(bytes) + " decoded bytes would pass the movie's budget for pictures";
        return p;
    }
    // Decoding can still fail after a good header. The fallback text below makes sure that a null
    // picture comes with a reason for the log.
    p.pixels = budget->adopt(decodePicture(a->second.data(), a->second.size(), &p.error));
    if (!p.pixels && p.error.empty()) p.error = "broken picture";
    return p;
}

std::shared_ptr<const Sound> ArtMovieData::sound(size_t index) {
    const std::string& src = movie.symbols[index].asset.src;
    auto it = sounds.find(src);
    if (it == sounds.end()) it = sounds.emplace(src, decodeSoundEntry(src)).first;
    if (!it->second.sound) reportBroken(index, it->second.error);
    return it->second.sound;
}

ArtMovieData::DecodedSound ArtMovieData::decodeSoundEntry(const std::string& src) {
    std::shared_ptr<const Sound> decoded;
    auto a = assets.find(src);
    SoundHeader header;
    std::string why;
    // Checks run from cheap to costly: presence, header, size cap, then the actual decoding. A
    // sound exactly at the cap is accepted.
    if (a == assets.end()) {
        why = "sound " + src + " is missing";
    } else if (!probeSoundBytes(a->second, header, &why)) {
        why = "sound " + src + ": " + why;
    } else if (header.decodedBytes() > limits.maxSoundBytes) {
        // The header is enough to know: such a sound is never decoded.
        why = "sound " + src + ": its " + std::to_string(header.decodedBytes()) +
              " decoded bytes would pass the cap of " + std::to_string(limits.maxSoundBytes) +
              " bytes for one sound; not decoded";
    } else {
        decoded = Sound::fromBytes(a->second.data(), a->second.size());
        if (!decoded) why = "sound " + src + " does not decode";
    }
    return {decoded, decoded ? std::string() : why};
}

std::shared_ptr<PixelBuffer> ArtMovieData::picture(size_t index) {
    const std::string& src = movie.symbols[index].asset.src;
    auto it = pictures.find(src);
    if (it == pictures.end()) it = pictures.emplace(src, decodePictureEntry(src)).first;
    if (!it->second.pixels) reportBroken(index, it->second.error);
    return it->second.pixels;
}

// Instances of a symbol share one timeline while at least one of them holds it. Once the last is
// gone the weak entry expires, and the next instance builds it anew.
std::shared_ptr<ArtTimeline> ArtMovieData::timeline(size_t index, const std::shared_ptr<ArtMovieData>& self) {
    if (timelines.size() != movie.symbols.size()) timelines.resize(movie.symbols.size());
    if (auto t = timelines[index].lock()) return t;
    auto t = std::make_shared<ArtTimeline>(self, index);
    timelines[index] = t;
    return t;
}

// self must be the shared pointer to this same object: it is passed on to new timelines, which
// keep the data alive through it.
DisplayObjectPtr ArtMovieData::instantiate(size_t index, const std::shared_ptr<ArtMovieData>& self) {
    if (!loaded || index >= movie.symbols.size()) return nullptr;
    const art::Symbol& s = movie.symbols[index];
    DisplayObjectPtr obj;
    switch (s.kind) {
    case art::SymbolKind::Clip: {
        auto clip = std::make_shared<MovieClip>();
        if (s.exported) clip->setClassName(s.name);
        clip->setInt(kMovieKey, serial);
        // Stopped before the timeline is attached. A clip of one frame has nothing to play, so it
        // is stopped whatever its autoplay flag says.
        if (!s.clip.autoplay || s.clip.frames <= 1) clip->stop();
        track(clip);
        // Builds frame 1 with every child; nesting is bounded by the load checks.
        clip->setTimeline(timeline(index, self));
        return clip;
    }
    case art::SymbolKind::Drawing:
        // A drawing or bitmap whose asset failed still yields an object, built on a null document
        // or null pixels. The parent keeps its child and the failure shows in the log.
        obj = std::make_shared<VectorArt>(svg(index), s.asset.scale, s.asset.originX, s.asset.originY);
        break;
    case art::SymbolKind::Bitmap:
        obj = std::make_shared<Bitmap>(picture(index), PixelSnapping::Auto, s.asset.smoothing);
        break;
    case art::SymbolKind::Text:
        obj = createArtTextField(s.text);
        break;
    case art::SymbolKind::Sound:
        return nullptr;
    }
    if (!obj) return nullptr;
    // Only exported symbols get a class name, so children from unexported ones are not matched by
    // name in isInstance().
    if (s.exported) obj->setClassName(s.name);
    obj->setInt(kMovieKey, serial);
    return obj;
}

// ---------------------------------------------------------------- ArtClass

DisplayObjectPtr ArtClass::create() const {
    if (!data_->loaded) return nullptr;
    return data_->instantiate(index_, data_);
}

bool ArtClass::isInstance(const DisplayObject& o) const {
    return o.getInt(kMovieKey, 0) == data_->serial && o.className() == name_;
}

// ---------------------------------------------------------------- ArtMovie

std::shared_ptr<ArtMovie> ArtMovie::load(const uint8_t* data, size_t size, const std::string& label,
                                         std::string* error, const art::Limits& limits) {
    art::LoadedMovie lm;
    std::string err;
    bool ok = false;
    try {
        ok = art::readMovie(data, size, limits, lm, &err);
    } catch (const std::exception& e) {
        // Out of memory within the limits, most likely: fail like any broken file.
        err = std::string("cannot be read: ") + e.what();
    }
    if (!ok) {
        Log::line("Art movie " + label + ": " + err);
        if (error) *error = err;
        return nullptr;
    }
    auto d = std::make_shared<ArtMovieData>();
    d->label = label;
    d->movie = std::move(lm.movie);
    d->assets = std::move(lm.assets);
    d->limits = limits;
    // Pictures report a refusal per symbol themselves; rasters, drawn later
    // for whoever shows them, are reported here once per drawing.
    d->budget = PictureBudget::create(limits.maxPictureBytes, [label](const std::string& src, uint64_t bytes) {
        Log::line("Art movie " + label + ": drawing " + src + ": a raster of " + std::to_string(bytes) +
                  " bytes would pass the movie's budget for pictures; not drawn");
    });
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<ArtMovie>(new ArtMovie(std::move(d)));
}

ArtMovie::~ArtMovie() = default;

const std::string& ArtMovie::label() const { return data_->label; }
double ArtMovie::width() const { return data_->movie.width; }
double ArtMovie::height() const { return data_->movie.height; }
double ArtMovie::frameRate() const { return data_->movie.fps; }
const std::string& ArtMovie::edition() const { return data_->movie.edition; }
double ArtMovie::editionScale() const { return data_->movie.scale; }
const std::string& ArtMovie::rootClass() const { return data_->movie.root; }

bool ArtMovie::hasDefinition(const std::string& name) const {
    size_t i;
    return data_->exportedIndex(name, i);
}

std::shared_ptr<const ArtClass> ArtMovie::getClass(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i)) return nullptr;
    // The handle shares the data block, so it still creates instances after the ArtMovie itself is
    // dropped without unloading.
    return std::make_shared<ArtClass>(data_, i, name, data_->movie.symbols[i].kind);
}

std::vector<std::string> ArtMovie::definitionNames() const {
    std::vector<std::string> out;
    if (!data_->loaded) return out;
    for (const art::Symbol& s : data_->movie.symbols)
        if (s.exported) out.push_back(s.name);
    return out;
}

// Reads definitions only; no object is built and no asset decoded.
std::optional<ArtSymbolInfo> ArtMovie::describe(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i)) return std::nullopt;
    const art::Symbol& s = data_->movie.symbols[i];
    ArtSymbolInfo info;
    info.kind = s.kind;
    if (s.kind != art::SymbolKind::Clip) return info;
    info.role = s.clip.role;
    info.frames = s.clip.frames;
    for (const art::Label& l : s.clip.labels) info.labels.push_back({l.name, l.frame});
    std::map<std::string, size_t> seen;
    for (const art::Layer& l : s.clip.layers)
        for (const art::Key& k : l.keys) {
            if (k.isEmpty() || k.name.empty()) continue;
            auto it = seen.find(k.name);
            // A name placed by several keys is listed once, with the kind and role of the first
            // key met, going layer by layer. Only the frame is lowered: met at 10 on one layer and
            // at 3 on a later one, it reports 3.
            if (it != seen.end()) {
                auto& c = info.children[it->second];
                c.firstFrame = std::min(c.firstFrame, k.frame);
                continue;
            }
            seen[k.name] = info.children.size();
            const art::Symbol* placed = data_->movie.find(k.symbol);
            info.children.push_back({k.name, placed->kind, k.frame,
                                     placed->kind == art::SymbolKind::Clip ? placed->clip.role : art::ClipRole::Plain});
        }
    return info;
}

DisplayObjectPtr ArtMovie::create(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i)) return nullptr;
    return data_->instantiate(i, data_);
}

MovieClipPtr ArtMovie::createClip(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i) || data_->movie.symbols[i].kind != art::SymbolKind::Clip) return nullptr;
    return std::static_pointer_cast<MovieClip>(data_->instantiate(i, data_));
}

MovieClipPtr ArtMovie::createRoot() const {
    if (!data_->loaded || data_->movie.root.empty()) return nullptr;
    // Uses indexOf(), so the root symbol need not be exported.
    auto obj = data_->instantiate(data_->indexOf(data_->movie.root), data_);
    return std::static_pointer_cast<MovieClip>(obj);
}

std::shared_ptr<PixelBuffer> ArtMovie::createBitmapData(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i) || data_->movie.symbols[i].kind != art::SymbolKind::Bitmap) return nullptr;
    auto pic = data_->picture(i);
    // Cloned because the cached pixels are shared with every bitmap showing this picture; drawing
    // into them would change all of those.
    return pic ? pic->clone() : nullptr;
}

std::shared_ptr<Bitmap> ArtMovie::createBitmap(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i) || data_->movie.symbols[i].kind != art::SymbolKind::Bitmap) return nullptr;
    return std::static_pointer_cast<Bitmap>(data_->instantiate(i, data_));
}

std::shared_ptr<const Sound> ArtMovie::decodedSound(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i) || data_->movie.symbols[i].kind != art::SymbolKind::Sound) return nullptr;
    return data_->sound(i);
}

std::shared_ptr<const std::vector<uint8_t>> ArtMovie::soundBytes(const std::string& name) const {
    size_t i;
    if (!data_->exportedIndex(name, i) || data_->movie.symbols[i].kind != art::SymbolKind::Sound) return nullptr;
    auto a = data_->assets.find(data_->movie.symbols[i].asset.src);
    if (a == data_->assets.end()) return nullptr;
    // Copies the bytes, so the caller's buffer survives unload(), which clears the assets.
    return std::make_shared<const std::vector<uint8_t>>(a->second);
}

void ArtMovie::unload() {
    ArtMovieData& d = *data_;
    if (!d.loaded) return;
    // Set before anything is stopped, so code run by the stop actions below already sees an
    // unloaded movie. It also makes a second call return at once.
    d.loaded = false;
    for (auto& w : d.clips)
        if (auto c = w.lock()) c->stop();
    d.clips.clear();
    // Taken out of the shared list first, so an action that calls back into the movie cannot
    // change the list being walked.
    auto hooks = std::move(d.stopHooks);
    d.stopHooks.clear();
    for (auto& [owner, stop] : hooks)
        if (!owner.expired() && stop) guarded("art movie unload", stop);
    // Frees the encoded bytes and the cache's own references. Pictures or sounds still held by
    // live instances last as long as those do.
    d.assets.clear();
    d.svgs.clear();
    d.pictures.clear();
    d.sounds.clear();
}

bool ArtMovie::isLoaded() const { return data_->loaded; }

void ArtMovie::addStopHook(std::weak_ptr<void> owner, std::function<void()> stop) {
    // Something registered too late is stopped right away, since unload() has already run its list
    // and will not do so again.
    if (!data_->loaded) {
        if (stop) guarded("art movie unload", stop);
        return;
    }
    auto& hooks = data_->stopHooks;
    // Dropping dead owners at each registration keeps the list from growing over a long session of
    // short sounds.
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](auto& h) { return h.first.expired(); }), hooks.end());
    hooks.emplace_back(std::move(owner), std::move(stop));
}

uint64_t ArtMovie::pictureBytes() const { return data_->budget->used(); }
uint64_t ArtMovie::pictureBudget() const { return data_->budget->limit(); }

size_t ArtMovie::liveClipCount() const {
    size_t n = 0;
    // The sweep in track() removes only expired entries, so it does not affect this count.
    for (auto& w : data_->clips) n += !w.expired();
    return n;
}

}  // namespace rt
