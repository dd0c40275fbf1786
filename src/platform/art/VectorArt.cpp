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

std::shared_ptr<PixelBuffer> SvgDocument::raster(double scale) const {
    if (!std::isfinite(scale) || scale <= 0) return nullptr;
    long key = std::lround(scale * 1000);
    if (auto it = rasters_.find(key); it != rasters_.end()) return it->second;
    double s = key / 1000.0;
    int w = static_cast<int>(std::ceil(width_ * s));
    int h = static_cast<int>(std::ceil(height_ * s));
    std::shared_ptr<PixelBuffer> buf;
    if (w >= 1 && h >= 1 && w <= PixelBuffer::kMaxSide && h <= PixelBuffer::kMaxSide) {
        try {
            buf = PixelBuffer::create(w, h, true, 0);
        } catch (const PixelError&) {
            buf = nullptr;
        }
    }
    if (buf) {
        CairoPtr cr(cairo_create(buf->surface()));
        RsvgRectangle viewport{0, 0, width_ * s, height_ * s};
        GError* gerr = nullptr;
        if (!rsvg_handle_render_document(handle_->h, cr.get(), &viewport, &gerr)) {
            if (gerr) g_error_free(gerr);
            buf = nullptr;
        } else {
            cairo_surface_flush(buf->surface());
            buf->markDirty();
        }
    }
    // A failure is cached too, so that a drawing that cannot be drawn is not
    // tried again on every frame.
    rasters_[key] = buf;
    return buf;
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
    double rs = scale_ * ds;
    auto buf = doc_->raster(rs);
    lastRaster_ = buf;
    lastRasterScale_ = rs;
    if (!buf) return;
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    cairo_translate(cr, -originX_ * scale_, -originY_ * scale_);
    double k = std::lround(rs * 1000) / 1000.0;
    cairo_scale(cr, scale_ / k, scale_ / k);
    cairo_set_source_surface(cr, buf->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool VectorArt::hitContent(double x, double y) const {
    Rect b = contentBounds();
    if (!b.contains(x, y)) return false;
    if (!lastRaster_) {
        lastRasterScale_ = scale_;
        lastRaster_ = doc_ ? doc_->raster(scale_) : nullptr;
        if (!lastRaster_) return true;
    }
    double k = std::lround(lastRasterScale_ * 1000) / 1000.0;
    int px = static_cast<int>(std::floor((x / scale_ + originX_) * k));
    int py = static_cast<int>(std::floor((y / scale_ + originY_) * k));
    return (lastRaster_->getPixel32(px, py) >> 24) != 0;
}

}  // namespace rt
