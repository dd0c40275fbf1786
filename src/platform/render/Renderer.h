#pragma once
// Draws the display tree with cairo.
//
// Renderer keeps what it learnt about the tree between frames (in each
// object's renderCache slot): versions, device bounds and cached pictures
// of expensive subtrees. Each frame it walks the tree comparing versions,
// collects the device rectangles that changed, and redraws only inside
// them on top of the previous frame. docs/rendering.md has the details.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/DisplayObject.h"
#include "platform/core/Geometry.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

class Stage;

// Counters of the work done, for tests and benchmarks.
struct RenderStats {
    uint64_t frames = 0;           // render() calls
    uint64_t fullRedraws = 0;      // frames redrawn without reusing the last one
    uint64_t objectsDrawn = 0;     // renderContent calls
    uint64_t filterPasses = 0;     // filters applied (one per filter per picture)
    uint64_t filterWork = 0;       // their work in pixel-passes (see setFilterBudget)
    uint64_t filtersDegraded = 0;  // filtered pictures shown stale or unfiltered: budget spent
    uint64_t colourPasses = 0;     // per-pixel colour transforms
    uint64_t objectsCovered = 0;   // subtrees and drawings not drawn: opaque drawings above hide them
    uint64_t cacheHits = 0;        // cached pictures painted instead of drawn
    uint64_t cachesBuilt = 0;      // cached pictures drawn afresh
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the stage into target (the device), with view mapping stage
    // coordinates to device pixels. Returns the device rectangles that
    // changed since the last call (the whole target the first time, or when
    // the target, its size, the view or the stage colour changed).
    std::vector<IRect> render(Stage& stage, PixelBuffer& target, const Matrix& view = {});

    // Forgets everything: the next frame is drawn from scratch.
    void reset();
    // The next frame redraws the whole target but keeps cached pictures.
    void invalidateAll() { forceFull_ = true; }

    // Cached pictures of subtrees (static containers, filtered and colour-
    // transformed objects, cacheAsBitmap) can be switched off, for tests.
    void setCaching(bool on) { caching_ = on; }
    bool caching() const { return caching_; }
    // What opaque drawings cover is not drawn (docs/rendering.md, "Covered
    // drawings"); off, for tests, everything is drawn.
    void setCovering(bool on) { covering_ = on; }

    // A frame's filter work is bounded: past this many pixel-passes (each
    // sweep of a filter over a picture counts the picture's pixels) the
    // frame draws the rest of its filtered objects from their last picture,
    // or unfiltered, and later frames catch up on them. A filtered object
    // that alone costs more never gets its filters. 0 restores the default.
    static constexpr uint64_t kDefaultFilterBudget = 16'000'000;
    void setFilterBudget(uint64_t pixelPasses) { filterBudget_ = pixelPasses ? pixelPasses : kDefaultFilterBudget; }
    uint64_t filterBudget() const { return filterBudget_; }

    // Cached pictures are kept within this many bytes; past it, pictures
    // are drawn each time. 0 restores the default.
    static constexpr uint64_t kDefaultPictureBudget = 256ull << 20;
    void setPictureBudget(uint64_t bytes) { pictureBudget_ = bytes ? bytes : kDefaultPictureBudget; }
    uint64_t pictureBudget() const { return pictureBudget_; }
    // The bytes the cached pictures of this renderer hold now.
    uint64_t pictureBytes() const;

    const RenderStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

    // Internal: the per-renderer state kept on objects.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    bool caching_ = true;
    bool covering_ = true;
    bool forceFull_ = false;
    uint64_t filterBudget_ = kDefaultFilterBudget;
    uint64_t pictureBudget_ = kDefaultPictureBudget;
};

// Draws obj into dst as the runtime's "draw into a bitmap" does: obj's own
// transform, colour transform, alpha and blend mode are ignored; m maps
// obj's local coordinates to dst pixels; ct (if given) colours the whole
// drawing; smoothing smooths scaled bitmaps; clip limits the pixels touched.
void drawDisplayObject(PixelBuffer& dst, const DisplayObject& obj, const Matrix& m,
                       const ColorTransform* ct = nullptr, bool smoothing = false,
                       const IRect* clip = nullptr);

// A picture of the whole stage at scale device pixels per stage pixel
// (scale <= 0 or absurd sizes fall back to 1 with a log line).
std::shared_ptr<PixelBuffer> takeScreenshot(Stage& stage, double scale = 1.0);

}  // namespace rt
