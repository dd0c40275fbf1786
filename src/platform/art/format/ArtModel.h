#pragma once
// The data model of an art movie (".reel"): what the compiler writes and the
// loader reads. Pure data, no display objects: both the build tool and the
// runtime use it. An art file carries no code, only these records and the
// asset bytes they name.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt::art {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kManifestName = "movie.xml";

// Caps that keep a hostile or broken file from exhausting memory or time.
// Every reader checks against them before allocating.
// The decoded samples one sound of a movie may make: ten minutes of 44.1 kHz
// stereo at 16 bits (five minutes of it as float), longer than any music
// loop. Decoding keeps at most two channels of 16-bit samples.
inline constexpr uint64_t kMaxDecodedSoundBytes = 44100ull * 2 * sizeof(int16_t) * 10 * 60;

struct Limits {
    uint64_t maxEntries = 8192;                 // zip entries
    uint64_t maxEntryBytes = 64ull << 20;       // one uncompressed entry
    uint64_t maxTotalBytes = 256ull << 20;      // all uncompressed entries together
    uint64_t maxManifestBytes = 16ull << 20;
    size_t maxSymbols = 65536;
    int maxFrames = 100000;                     // frames of one clip
    size_t maxLayers = 1024;                    // layers of one clip
    size_t maxKeys = 1u << 20;                  // keys of all clips together
    size_t maxFilters = 16;                     // filters on one placement
    int maxDepth = 32;                          // symbols placing symbols, nested
    double maxInstanceTree = 100000;            // display objects one symbol may build at once
    double maxCoordinate = 1.0e6;               // |x|, |y|, widths, heights
    double maxScale = 1.0e4;
    // Decoded pictures of one movie together (4 bytes a pixel): a small
    // compressed picture may claim a large size, so the budget is kept on
    // what decoding makes, not on the file.
    uint64_t maxPictureBytes = 1ull << 30;
    // One sound's decoded samples, checked on its header before decoding.
    uint64_t maxSoundBytes = kMaxDecodedSoundBytes;
};

enum class SymbolKind { Clip, Drawing, Text, Bitmap, Sound };
const char* kindName(SymbolKind k);

// What a clip is for; the loader builds all of them as clips, the compiler
// and the listing use the role for checks and display.
enum class ClipRole { Plain, Button, Holder };
const char* roleName(ClipRole r);

// The state children a button clip may carry (each also with "_mc" behind).
inline constexpr const char* kButtonStates[] = {"nor", "ovr", "sel", "dis",
                                                "norOn", "ovrOn", "selOn", "disOn"};
// True when name is one of the states, with or without "_mc".
bool isButtonStateName(const std::string& name);

// Blend modes by their names in the manifest.
bool isKnownBlend(const std::string& name);
// Filter kinds by their names in the manifest.
bool isKnownFilter(const std::string& name);

struct Transform {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;  // rotation in degrees
    bool operator==(const Transform&) const = default;
};

// Multipliers and offsets, as the display runtime's colour transform.
struct ColorXf {
    double rm = 1, gm = 1, bm = 1, am = 1;
    double ro = 0, go = 0, bo = 0, ao = 0;
    bool isIdentity() const {
        return rm == 1 && gm == 1 && bm == 1 && am == 1 && ro == 0 && go == 0 && bo == 0 && ao == 0;
    }
    bool operator==(const ColorXf&) const = default;
};

struct Filter {
    std::string type = "dropShadow";  // dropShadow, innerShadow, glow, blur
    double distance = 4, angle = 45;  // shadows; angle in degrees
    double blurX = 4, blurY = 4;
    double strength = 1;
    uint32_t color = 0x000000;
    double alpha = 1;
    int quality = 1;
    bool inner = false, knockout = false;
    bool operator==(const Filter&) const = default;
};

// One keyframe of a layer. A key either places one child (symbol >= 0) or is
// empty (the layer shows nothing from this frame on). Consecutive keys with
// the same `inst` keep the same child object; the next key's values are
// reached by interpolation when `tween` is set.
struct Key {
    int frame = 1;          // first frame of the key, from 1
    std::string symbol;     // symbol name; empty for an empty key
    std::string name;       // instance name (free text), may be empty
    int inst = 0;           // identity of the child within its clip, > 0
    Transform xf;
    double alpha = 1;
    ColorXf color;
    std::string blend = "normal";
    std::vector<Filter> filters;
    bool visible = true;
    bool tween = false;     // interpolate towards the next key of the same inst
    double ease = 0;        // -100 (ease in) .. 100 (ease out)
    bool isEmpty() const { return symbol.empty(); }
};

struct Layer {
    std::string name;
    std::vector<Key> keys;  // ascending frames
    std::string mask;       // name of the layer whose child masks this one's
    bool isMask = false;    // its child is used as a mask, not drawn
};

struct Label {
    std::string name;
    int frame = 1;
};

struct ClipDef {
    int frames = 1;
    ClipRole role = ClipRole::Plain;
    bool autoplay = true;           // starts playing when created (if frames > 1)
    std::vector<int> stops;         // frames where the playhead stops when reached
    std::vector<Label> labels;      // ascending frames
    std::vector<Layer> layers;      // bottom first
};

struct TextDef {
    double x = 0, y = 0, width = 100, height = 20;  // rectangle in local coordinates
    std::string font = "Liberation Sans";
    double size = 12;
    uint32_t color = 0x000000;
    bool bold = false, italic = false;
    std::string align = "left";     // left, center, right, justify
    double leading = 0;
    bool multiline = false, wordWrap = false, input = false, selectable = false;
    bool html = false;              // default text is html text
    int maxChars = 0;
    std::string text;               // default text
    std::string regKey;             // registration key of the string-table component
};

struct AssetDef {
    std::string src;                // entry name in the container
    double scale = 1;               // drawings: scale applied to the SVG's own units
    double originX = 0, originY = 0;  // drawings: registration point in SVG units
    bool smoothing = true;          // bitmaps
};

struct Symbol {
    std::string name;               // unique within the movie
    bool exported = false;          // visible by class name
    SymbolKind kind = SymbolKind::Clip;
    int line = 0;                   // manifest line, for messages
    ClipDef clip;                   // kind Clip
    TextDef text;                   // kind Text
    AssetDef asset;                 // Drawing, Bitmap, Sound
};

struct Movie {
    int version = kFormatVersion;
    double width = 760, height = 540, fps = 24;
    std::string root;               // root symbol name, may be empty
    std::string edition = "standard";
    double scale = 1;               // of this edition against the authored sources
    std::vector<Symbol> symbols;    // in manifest order
    std::unordered_map<std::string, size_t> byName;

    const Symbol* find(const std::string& name) const;
    void reindex();                 // rebuilds byName (later duplicates lose)
};

// Checks the movie for internal consistency: unique names, references that
// exist and have the right kind, ascending keys and labels, frames in range,
// masks that exist, no symbol that (indirectly) places itself, nesting within
// the limits, assets present (when `assets` is given). Returns an empty string
// when the movie is sound, else the first problem found, naming the symbol.
std::string validate(const Movie& movie, const Limits& limits,
                     const std::map<std::string, std::vector<uint8_t>>* assets = nullptr);

// Depth of symbol nesting below `name` (a drawing is 1, a clip placing a
// drawing 2). Assumes a validated, acyclic movie.
int nestingDepth(const Movie& movie, const std::string& name);

// Eases a linear fraction t in [0,1] by `ease` in -100..100.
double easeFraction(double t, double ease);

}  // namespace rt::art
