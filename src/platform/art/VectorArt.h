#pragma once
// An SVG drawing from an art movie. The document is parsed once per symbol
// and shared by every instance; it is rasterised once per scale (the
// edition's scale times the device scale) into a cached pixel buffer, which
// each instance paints.
#include <vector>
#include <memory>
#include <string>

#include "platform/core/DisplayObject.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

// A parsed SVG document with its raster cache.
class SvgDocument {
public:
    // Parses bytes; null with *error for a broken document or one without a
    // usable size. External references are never followed.
    static std::shared_ptr<SvgDocument> parse(const uint8_t* data, size_t size, std::string* error);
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
    };

    double width() const { return width_; }    // in the SVG's own units
    double height() const { return height_; }
    // The document drawn at `scale` (buffer pixels per SVG unit), cached.
    Raster raster(double scale) const;
    size_t cachedRasters() const { return rasters_.size(); }

private:
    SvgDocument() = default;
    struct Handle;
    std::unique_ptr<Handle> handle_;
    double width_ = 0, height_ = 0;
    struct Cached {
        long key;  // requested scale in 1/1000
        Raster raster;
    };
    mutable std::vector<Cached> rasters_;  // most recently used last
};

class VectorArt : public DisplayObject {
public:
    // scale: drawing units per SVG unit; origin: registration point in SVG units.
    VectorArt(std::shared_ptr<const SvgDocument> doc, double scale, double originX, double originY);

    const std::shared_ptr<const SvgDocument>& document() const { return doc_; }
    double artScale() const { return scale_; }

    Rect contentBounds() const override;
    void renderContent(RenderContext& ctx) const override;
    // Hit where the drawing has paint (alpha above zero), by its last raster.
    bool hitContent(double x, double y) const override;

private:
    std::shared_ptr<const SvgDocument> doc_;
    double scale_, originX_, originY_;
    mutable SvgDocument::Raster lastRaster_;
};

}  // namespace rt
