#include "platform/art/VectorArt.h"

#include <librsvg/rsvg.h>

#include <cmath>

namespace rt {

struct SvgDocument::Handle {
    RsvgHandle* h = nullptr;
    ~Handle() {
        if (h) g_object_unref(h);
    }
};

SvgDocument::~SvgDocument() = default;

std::shared_ptr<SvgDocument> SvgDocument::parse(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](std::string e) -> std::shared_ptr<SvgDocument> {
        if (error) *error = std::move(e);
        return nullptr;
    };
    if (!data || size == 0) return fail("empty SVG");
    GError* gerr = nullptr;
    // Bytes only, no base file: librsvg then refuses every external reference.
    RsvgHandle* h = rsvg_handle_new_from_data(data, size, &gerr);
    if (!h) {
        std::string msg = gerr ? gerr->message : "unknown error";
        if (gerr) g_error_free(gerr);
        return fail("broken SVG: " + msg);
    }
    std::shared_ptr<SvgDocument> doc(new SvgDocument());
    doc->handle_ = std::make_unique<Handle>();
    doc->handle_->h = h;
    gdouble w = 0, hgt = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
        gboolean hasW, hasH, hasVb;
        RsvgLength lw, lh;
        RsvgRectangle vb;
        rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
        if (hasVb) {
            w = vb.width;
            hgt = vb.height;
        }
    }
    if (!std::isfinite(w) || !std::isfinite(hgt) || w <= 0 || hgt <= 0 || w > 1e5 || hgt > 1e5)
        return fail("SVG without a usable size");
    doc->width_ = w;
    doc->height_ = hgt;
    return doc;
}

SvgDocument::Raster SvgDocument::raster(double scale) const {
    if (!std::isfinite(scale) || scale <= 0) return {};
    long key = std::lround(scale * 1000);
    for (size_t i = 0; i < rasters_.size(); ++i) {
        if (rasters_[i].key != key) continue;
        Cached hit = rasters_[i];
        rasters_.erase(rasters_.begin() + static_cast<long>(i));
        rasters_.push_back(hit);
        return hit.raster;
    }
    double s = std::max(key, 1L) / 1000.0;
    double pixels = width_ * s * height_ * s;
    if (pixels > kMaxRasterPixels) s *= std::sqrt(kMaxRasterPixels / pixels);
    int w = std::max(1, static_cast<int>(std::ceil(width_ * s)));
    int h = std::max(1, static_cast<int>(std::ceil(height_ * s)));
    Raster r;
    r.scale = s;
    if (w <= PixelBuffer::kMaxSide && h <= PixelBuffer::kMaxSide) {
        try {
            r.pixels = PixelBuffer::create(w, h, true, 0);
        } catch (const PixelError&) {
            r.pixels = nullptr;
        }
    }
    if (r.pixels) {
        CairoPtr cr(cairo_create(r.pixels->surface()));
        RsvgRectangle viewport{0, 0, width_ * s, height_ * s};
        GError* gerr = nullptr;
        if (!rsvg_handle_render_document(handle_->h, cr.get(), &viewport, &gerr)) {
            if (gerr) g_error_free(gerr);
            r.pixels = nullptr;
        } else {
            cairo_surface_flush(r.pixels->surface());
            r.pixels->markDirty();
        }
    }
    // A failure is cached too, so that a drawing that cannot be drawn is not
    // tried again on every frame.
    if (rasters_.size() >= kMaxCachedScales) rasters_.erase(rasters_.begin());
    rasters_.push_back({key, r});
    return r;
}

VectorArt::VectorArt(std::shared_ptr<const SvgDocument> doc, double scale, double originX, double originY)
    : doc_(std::move(doc)), scale_(scale), originX_(originX), originY_(originY) {}

Rect VectorArt::contentBounds() const {
    if (!doc_) return {};
    return {-originX_ * scale_, -originY_ * scale_, doc_->width() * scale_, doc_->height() * scale_};
}

void VectorArt::renderContent(RenderContext& ctx) const {
    if (!doc_ || !ctx.cr) return;
    double ds = ctx.deviceScale > 0 ? ctx.deviceScale : 1.0;
    SvgDocument::Raster r = doc_->raster(scale_ * ds);
    lastRaster_ = r;
    if (!r.pixels) return;
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    cairo_translate(cr, -originX_ * scale_, -originY_ * scale_);
    cairo_scale(cr, scale_ / r.scale, scale_ / r.scale);
    cairo_set_source_surface(cr, r.pixels->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool VectorArt::hitContent(double x, double y) const {
    Rect b = contentBounds();
    if (!b.contains(x, y)) return false;
    if (!lastRaster_.pixels && doc_) lastRaster_ = doc_->raster(scale_);
    if (!lastRaster_.pixels) return true;
    const double k = lastRaster_.scale;
    int px = static_cast<int>(std::floor((x / scale_ + originX_) * k));
    int py = static_cast<int>(std::floor((y / scale_ + originY_) * k));
    return (lastRaster_.pixels->getPixel32(px, py) >> 24) != 0;
}

}  // namespace rt
