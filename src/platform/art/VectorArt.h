#pragma once
// An SVG drawing from an art movie. The document is parsed once per asset
// entry and shared by every symbol and instance that shows it; it is
// rasterised into cached pixel buffers at the resolution it is shown at
// (never above the edition's scale times the device scale, never much
// larger than the view), which each instance paints.
#include <cairo.h>

#include <vector>
#include <memory>
#include <string>

#include "platform/art/PaintedArea.h"
#include "platform/core/DisplayObject.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

class PictureBudget;

// A parsed SVG document with its raster cache.
class SvgDocument {
public:
    // Parses bytes; null with *error for a broken document or one without a
    // usable size. External references are never followed. With a budget,
    // every raster counts in it (a raster that does not fit is not drawn,
    // and the budget hears of it under `name`).
    // `rasterBase` is the resolution the movie's drawings are made for (its
    // edition scale): rasters are taken at it divided by powers of two.
    static std::shared_ptr<SvgDocument> parse(const uint8_t* data, size_t size, std::string* error,
                                              std::shared_ptr<PictureBudget> budget = nullptr,
                                              std::string name = {}, double rasterBase = 1);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Rasters larger than this many pixels are drawn at a lower resolution
    // (and shown scaled up), so that no drawing can take unbounded memory.
    static constexpr double kMaxRasterPixels = 16.0 * 1024 * 1024;
    // How many scales are kept per document; the least recently used goes.
    static constexpr size_t kMaxCachedScales = 3;

    struct Raster {
        std::shared_ptr<PixelBuffer> pixels;  // null when it cannot be drawn
        double scale = 1;                     // buffer pixels per SVG unit
        // Where the pixels have paint, found as they are drawn.
        std::shared_ptr<const PaintedArea> painted;
    };

    double width() const { return width_; }    // in the SVG's own units
    double height() const { return height_; }
    double rasterBase() const { return rasterBase_; }
    // The document drawn at `scale` (buffer pixels per SVG unit), cached,
    // with at most maxPixels pixels (kMaxRasterPixels at most).
    Raster raster(double scale, double maxPixels = kMaxRasterPixels) const;
    size_t cachedRasters() const { return rasters_.size(); }
    // Pixels held by the cached rasters together.
    uint64_t cachedPixels() const;

    // The raster scale for a drawing shown at `shown` buffer pixels per SVG
    // unit whose full resolution is `full`: the first step at or above what
    // is shown on the ladder `base` / 2^k (so that nearby sizes share a
    // raster), never above full resolution. A base at the edition's scale
    // puts an edition's cards, shown at a fixed fraction of their drawing,
    // just under a step in every edition: painted by a plain bilinear
    // scale, not resampled.
    static double rasterScaleFor(double full, double shown, double base = 1);
    // The pixel cap of a raster shown in a view of that many device pixels
    // (0: unknown): a drawing can show no more than about the view holds.
    static double rasterPixelsFor(int viewWidth, int viewHeight);

    // A raster resampled for one placement: `toDevice` maps raster pixels to
    // device pixels. Shown below three quarters of its size, a raster goes
    // through cairo's convolution filter, costly on every paint; the same
    // linear part and sub-pixel phase give the same pixels at any
    // whole-pixel shift, so they are kept (a few, in the budget) and
    // painted as they are. Null pixels: paint the raster itself.
    struct Placed {
        std::shared_ptr<PixelBuffer> pixels;
        int x = 0, y = 0;  // its corner, in device pixels
        std::shared_ptr<const PaintedArea> painted;  // where its pixels have paint
    };
    Placed placed(const Raster& raster, const cairo_matrix_t& toDevice) const;
    // Below this scale a raster is resampled through placed().
    static constexpr double kResampleBelow = 0.75;
    static constexpr size_t kMaxPlaced = 2;
    size_t cachedPlacements() const { return placed_.size(); }

private:
    SvgDocument() = default;
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::shared_ptr<PictureBudget> budget_;
    std::string name_;
    double width_ = 0, height_ = 0;
    double rasterBase_ = 1;
    struct Cached {
        long key;     // requested scale in millionths
        long capKey;  // pixel cap asked for
        Raster raster;
    };
    mutable std::vector<Cached> rasters_;  // most recently used last
    struct CachedPlacement {
        std::weak_ptr<PixelBuffer> raster;  // resampled from
        double xx, yx, xy, yy, fx, fy;      // linear part and sub-pixel phase
        std::shared_ptr<PixelBuffer> pixels;
        int dx, dy;                         // corner from the whole-pixel origin
        std::shared_ptr<const PaintedArea> painted;
    };
    mutable std::vector<CachedPlacement> placed_;  // most recently used last
};

class VectorArt : public DisplayObject {
public:
    // scale: drawing units per SVG unit; origin: registration point in SVG units.
    VectorArt(std::shared_ptr<const SvgDocument> doc, double scale, double originX, double originY);

    const std::shared_ptr<const SvgDocument>& document() const { return doc_; }
    double artScale() const { return scale_; }

    Rect contentBounds() const override;
    void renderContent(RenderContext& ctx) const override;
    // Exact when its raster is shown unscaled on whole pixels, or through a
    // resampled placement; opaque over the raster's largest opaque rectangle.
    ContentPaint contentPaint(const RenderContext& ctx, const Matrix& toDevice) const override;
    // Hit where the drawing has paint (alpha above zero), by its last raster.
    bool hitContent(double x, double y) const override;

private:
    SvgDocument::Raster rasterFor(double rasterScale, double maxPixels) const;
    // The raster renderContent paints with `m` (local to device) as the matrix.
    SvgDocument::Raster rasterShown(const RenderContext& ctx, const cairo_matrix_t& m) const;

    std::shared_ptr<const SvgDocument> doc_;
    double scale_, originX_, originY_;
    // The raster last drawn, for hit tests; asked of the document again
    // (its cache) rather than held, so the budget sees what the document keeps.
    mutable double lastRasterScale_ = 0, lastMaxPixels_ = 0;
};

}  // namespace rt
