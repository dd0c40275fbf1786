/*
 * Parses SVG with librsvg and paints it with cairo from cached rasters instead of drawing the
 * vectors on each paint. The current matrix picks a raster scale, the document supplies a raster
 * for it, and a raster shown small enough is resampled once more into a copy cached for its
 * placement. Painting, paint reports and hit tests share these caches, whose pixels count against
 * the budget when there is one. contentPaint has to follow the same choices as renderContent, or
 * what it reports would not match what is drawn.
 */
#include "platform/art/VectorArt.h"

#include <cairo.h>

#include <librsvg/rsvg.h>

#include <cmath>

#include "platform/art/PictureBudget.h"

namespace rt {

// Owns one reference to the librsvg handle and drops it with the document.
struct SvgDocument::Handle {
    RsvgHandle* h = nullptr;
    ~Handle() {
        if (h) g_object_unref(h);
    }
};

// Defaulted here because the unique_ptr member can only delete Handle where its type is complete.
SvgDocument::~SvgDocument() = default;

std::shared_ptr<SvgDocument> SvgDocument::parse(const uint8_t* data, size_t size, std::string* error,
                                                std::shared_ptr<PictureBudget> budget, std::string name,
                                                double rasterBase) {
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
    // From here the document owns h, so the size failure below releases it without a call of its
    // own.
    doc->handle_->h = h;
    gdouble w = 0, hgt = 0;
    // This fails when width or height is missing or a percentage. The viewBox then gives the size,
    // one unit to a pixel: "0 0 200 100" makes 200 by 100. With no viewBox either, the check below
    // refuses the file.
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
    doc->budget_ = std::move(budget);
    doc->name_ = std::move(name);
    // The base must be positive and finite, since rasterScaleFor steps from it by powers of two.
    doc->rasterBase_ = std::isfinite(rasterBase) && rasterBase > 0 ? rasterBase : 1.0;
    return doc;
}

// Counts the rasters only, not the placed copies; cached failures have no pixels and add nothing.
uint64_t SvgDocument::cachedPixels() const {
    uint64_t n = 0;
    for (const Cached& c : rasters_)
        if (c.raster.pixels) n += static_cast<uint64_t>(c.raster.pixels->width()) * c.raster.pixels->height();
    return n;
}

// Rounds the shown scale up to the base times a power of two, capped at full, so a changing zoom
// reuses one raster per step. With full 2 and base 1, a shown scale of 0.3 has log2 of about
// -1.74, which rounds up to -1 and gives 0.5.
double SvgDocument::rasterScaleFor(double full, double shown, double base) {
    if (!std::isfinite(shown) || shown <= 0 || !(shown < full)) return full;
    if (!std::isfinite(base) || base <= 0) base = 1;
    return std::min(full, base * std::exp2(std::ceil(std::log2(shown / base))));
}

double SvgDocument::rasterPixelsFor(int viewWidth, int viewHeight) {
    if (viewWidth <= 0 || viewHeight <= 0) return kMaxRasterPixels;
    // Twice the view each way: a drawing partly off the view, or drawn at
    // a fraction of a pixel's offset, keeps its look.
    const double view = 4.0 * viewWidth * viewHeight;
    // An 800 by 600 view asks for 1,920,000 pixels; a 100 by 100 view would ask for 40,000 and is
    // raised to 262,144.
    return std::clamp(view, 512.0 * 512.0, kMaxRasterPixels);
}

// Entries are matched by scale in millionths and by pixel cap. The vector runs from least to most
// recently used: a hit moves to the back, and a full cache drops its front.
SvgDocument::Raster SvgDocument::raster(double scale, double maxPixels) const {
    if (!std::isfinite(scale) || scale <= 0) return {};
    if (!std::isfinite(maxPixels) || maxPixels <= 0 || maxPixels > kMaxRasterPixels) maxPixels = kMaxRasterPixels;
    scale = std::min(scale, 1.0e6);  // far past any cap; keeps the key in range
    long key = std::lround(scale * 1e6);
    const long capKey = std::lround(maxPixels);
    for (size_t i = 0; i < rasters_.size(); ++i) {
        if (rasters_[i].key != key || rasters_[i].capKey != capKey) continue;
        // Copied before the erase, which would invalidate a reference into the vector.
        Cached hit = rasters_[i];
        rasters_.erase(rasters_.begin() + static_cast<long>(i));
        rasters_.push_back(hit);
        return hit.raster;
    }
    // Taken back from the key, so that requests sharing a key mean the same raster. The minimum of
    // 1 keeps a tiny scale from becoming zero.
    double s = std::max(key, 1L) / 1e6;
    double pixels = width_ * s * height_ * s;
    // Both sides shrink by s, hence the square root: 1000 by 500 at scale 2 is 2,000,000 pixels,
    // and a cap of 500,000 halves s to 1.
    if (pixels > maxPixels) s *= std::sqrt(maxPixels / pixels);
    int w = std::max(1, static_cast<int>(std::ceil(width_ * s)));
    int h = std::max(1, static_cast<int>(std::ceil(height_ * s)));
    Raster r;
    // The scale after the cap, not the one asked for; callers must map raster pixels by this
    // value.
    r.scale = s;
    const uint64_t bytes = PictureBudget::bytesFor(w, h);
    // Asked before allocating, so an oversized drawing is reported without its memory ever being
    // taken.
    if (budget_ && !budget_->fits(bytes)) {
        budget_->refuse(name_, bytes);
    } else if (w <= PixelBuffer::kMaxSide && h <= PixelBuffer::kMaxSide) {
        try {
            r.pixels = PixelBuffer::create(w, h, true, 0);
            if (budget_) r.pixels = budget_->adopt(std::move(r.pixels));
        } catch (const PixelError&) {
            r.pixels = nullptr;
        }
    }
    if (r.pixels) {
        CairoPtr cr(cairo_create(r.pixels->surface()));
        // The viewport keeps its fractional size although the buffer is rounded up, so one SVG
        // unit stays exactly s pixels.
        RsvgRectangle viewport{0, 0, width_ * s, height_ * s};
        GError* gerr = nullptr;
        if (!rsvg_handle_render_document(handle_->h, cr.get(), &viewport, &gerr)) {
            if (gerr) g_error_free(gerr);
            // Dropping the pixels also gives their bytes back to the budget.
            r.pixels = nullptr;
        } else {
            cairo_surface_flush(r.pixels->surface());
            r.pixels->markDirty();
            // Reads the pixels directly, so it must come after the flush.
            r.painted = std::make_shared<const PaintedArea>(PaintedArea::of(r.pixels->surface()));
        }
    }
    // A failure is cached too, so that a drawing that cannot be drawn is not
    // tried again on every frame.
    if (rasters_.size() >= kMaxCachedScales) rasters_.erase(rasters_.begin());
    rasters_.push_back({key, capKey, r});
    return r;
}

// Resamples the raster through m into a copy that can be blitted at whole pixels. The offset is
// split into a whole part and a phase: 12.25 gives 12 and 0.25, so the same copy also serves
// 13.25. An empty result makes renderContent paint the raster itself.
SvgDocument::Placed SvgDocument::placed(const Raster& raster, const cairo_matrix_t& m) const {
    if (!raster.pixels) return {};
    const double ox = std::floor(m.x0), oy = std::floor(m.y0);
    // The bound keeps the later casts to int in range.
    if (!std::isfinite(ox) || !std::isfinite(oy) || std::fabs(ox) > 1e8 || std::fabs(oy) > 1e8) return {};
    const double fx = m.x0 - ox, fy = m.y0 - oy;
    constexpr double kPhase = 1e-4;  // of a pixel: no visible difference
    for (size_t i = 0; i < placed_.size(); ++i) {
        const CachedPlacement& c = placed_[i];
        // The raster is held weakly, so a placement does not keep it alive; an expired one locks
        // to null and cannot match. The scale and turn must match exactly, only the phase has a
        // tolerance.
        if (c.raster.lock() != raster.pixels || c.xx != m.xx || c.yx != m.yx || c.xy != m.xy || c.yy != m.yy ||
            std::fabs(c.fx - fx) > kPhase || std::fabs(c.fy - fy) > kPhase)
            continue;
        CachedPlacement hit = c;
        placed_.erase(placed_.begin() + static_cast<long>(i));
        placed_.push_back(hit);
        return {hit.pixels, static_cast<int>(ox) + hit.dx, static_cast<int>(oy) + hit.dy, hit.painted};
    }
    // The raster's rectangle at this phase, with room for the filter's reach.
    const double w = raster.pixels->width(), h = raster.pixels->height();
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        const double x = m.xx * u + m.xy * v + fx, y = m.yx * u + m.yy * v + fy;
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    // Corners from 0.25 to 50.25 give left -2 and a width of 55.
    const int left = static_cast<int>(std::floor(x1)) - 2, top = static_cast<int>(std::floor(y1)) - 2;
    const int pw = static_cast<int>(std::ceil(x2)) + 2 - left, ph = static_cast<int>(std::ceil(y2)) + 2 - top;
    // Never more than the raster itself: it is shown smaller.
    if (static_cast<double>(pw) * ph > w * h + 4 * (w + h) + 64) return {};
    const uint64_t bytes = PictureBudget::bytesFor(pw, ph);
    // Unlike in raster(), nothing is reported here, as the drawing can still be painted from its
    // raster.
    if (budget_ && !budget_->fits(bytes)) return {};
    std::shared_ptr<PixelBuffer> pixels;
    try {
        pixels = PixelBuffer::create(pw, ph, true, 0);
    } catch (const PixelError&) {
        return {};
    }
    if (budget_) pixels = budget_->adopt(std::move(pixels));
    if (!pixels) return {};
    {
        CairoPtr cr(cairo_create(pixels->surface()));
        cairo_matrix_t t = m;
        // Moves the box's corner to the buffer's origin: phase 0.25 with left -2 puts the raster's
        // origin at 2.25.
        t.x0 = fx - left;
        t.y0 = fy - top;
        cairo_set_matrix(cr.get(), &t);
        cairo_set_source_surface(cr.get(), raster.pixels->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
    }
    cairo_surface_flush(pixels->surface());
    pixels->markDirty();
    auto painted = std::make_shared<const PaintedArea>(PaintedArea::of(pixels->surface()));
    if (placed_.size() >= kMaxPlaced) placed_.erase(placed_.begin());
    // left and top are stored relative to the whole part of the offset, which each later hit adds
    // for itself.
    placed_.push_back({raster.pixels, m.xx, m.yx, m.xy, m.yy, fx, fy, pixels, left, top, painted});
    return {pixels, static_cast<int>(ox) + left, static_cast<int>(oy) + top, std::move(painted)};
}

VectorArt::VectorArt(std::shared_ptr<const SvgDocument> doc, double scale, double originX, double originY)
    : doc_(std::move(doc)), scale_(scale), originX_(originX), originY_(originY) {}

// The SVG point (originX_, originY_) lands on (0, 0): a 100 by 50 drawing with origin (50, 25) and
// scale 2 spans from (-100, -50) to (100, 50).
Rect VectorArt::contentBounds() const {
    if (!doc_) return {};
    return {-originX_ * scale_, -originY_ * scale_, doc_->width() * scale_, doc_->height() * scale_};
}

SvgDocument::Raster VectorArt::rasterFor(double rasterScale, double maxPixels) const {
    // Remembered so that hitContent can ask for the raster last painted.
    lastRasterScale_ = rasterScale;
    lastMaxPixels_ = maxPixels;
    return doc_->raster(rasterScale, maxPixels);
}

SvgDocument::Raster VectorArt::rasterShown(const RenderContext& ctx, const cairo_matrix_t& m) const {
    const double ds = ctx.deviceScale > 0 ? ctx.deviceScale : 1.0;
    // Buffer pixels per SVG unit as drawn: the drawing's own scale under
    // everything that places it (a symbol shown at 1 % needs 1 % of them).
    const double shown = scale_ * std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    // Full is the drawing's scale at the device scale, so enlarging it further on stage does not
    // make a finer raster.
    SvgDocument::Raster r = rasterFor(SvgDocument::rasterScaleFor(scale_ * ds, shown, doc_->rasterBase() * ds),
                                      SvgDocument::rasterPixelsFor(ctx.viewWidth, ctx.viewHeight));
    return r;
}

void VectorArt::renderContent(RenderContext& ctx) const {
    if (!doc_ || !ctx.cr) return;
    cairo_t* cr = ctx.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Takes the matrix before the translate and scale below, because rasterShown multiplies by
    // scale_ itself.
    SvgDocument::Raster r = rasterShown(ctx, m);
    if (!r.pixels) return;
    cairo_save(cr);
    cairo_translate(cr, -originX_ * scale_, -originY_ * scale_);
    // Raster pixels to content units: with scale_ 2 and a raster at 0.5, each pixel covers 4
    // units.
    cairo_scale(cr, scale_ / r.scale, scale_ / r.scale);
    cairo_get_matrix(cr, &m);
    SvgDocument::Placed p;
    if (std::min(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy)) < SvgDocument::kResampleBelow)
        p = doc_->placed(r, m);
    if (p.pixels) {
        // The copy is already in device pixels, so it goes down untransformed and unfiltered.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, p.pixels->surface(), p.x, p.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    } else {
        // Turned, every pixel of the box is sampled: the renderer asks for
        // the paint to stay where the raster has some.
        if (ctx.clipToPainted && r.painted) r.painted->clip(cr, m);
        cairo_set_source_surface(cr, r.pixels->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

// Sets exact only when the paint copies pixels to whole device positions; otherwise the result
// stays at its defaults.
ContentPaint VectorArt::contentPaint(const RenderContext& ctx, const Matrix& toDevice) const {
    ContentPaint out;
    if (!doc_) return out;
    cairo_matrix_t m;
    cairo_matrix_init(&m, toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.tx, toDevice.ty);
    SvgDocument::Raster r = rasterShown(ctx, m);
    if (!r.pixels) return out;
    // The matrix renderContent paints by, as cairo_translate and cairo_scale make it.
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, -originX_ * scale_, -originY_ * scale_);
    // cairo_matrix_multiply applies its first operand first, so t must precede m to match
    // cairo_translate.
    cairo_matrix_multiply(&m, &t, &m);
    cairo_matrix_init_scale(&t, scale_ / r.scale, scale_ / r.scale);
    cairo_matrix_multiply(&m, &t, &m);
    int x = 0, y = 0;
    const PaintedArea* area = nullptr;
    if (std::min(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy)) < SvgDocument::kResampleBelow) {
        SvgDocument::Placed p = doc_->placed(r, m);
        // Without a copy renderContent filters the raster, so nothing exact can be promised.
        if (!p.pixels) return out;
        x = p.x, y = p.y, area = p.painted.get();
    } else {
        // The raster itself, exact only unscaled on whole pixels.
        if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) ||
            m.y0 != std::floor(m.y0) || std::fabs(m.x0) > 1e8 || std::fabs(m.y0) > 1e8)
            return out;
        x = static_cast<int>(m.x0), y = static_cast<int>(m.y0), area = r.painted.get();
    }
    out.exact = true;
    // The opaque rectangle is in the picture's own pixels; adding x and y moves it to the device.
    if (area && area->opaque().w > 0 && area->opaque().h > 0)
        out.opaque = {x + area->opaque().x, y + area->opaque().y, area->opaque().w, area->opaque().h};
    return out;
}

bool VectorArt::hitContent(double x, double y) const {
    Rect b = contentBounds();
    if (!b.contains(x, y)) return false;
    if (!doc_) return true;
    // Before the first paint there is no remembered scale, so the drawing's own scale is used.
    SvgDocument::Raster r = lastRasterScale_ > 0 ? doc_->raster(lastRasterScale_, lastMaxPixels_)
                                                 : rasterFor(scale_, SvgDocument::kMaxRasterPixels);
    // With no raster to look at, the whole bounds count as hit.
    if (!r.pixels) return true;
    const double k = r.scale;
    // Undoes the scale and origin, then goes to raster pixels: x 20 with scale_ 2, origin 50 and k
    // 0.5 gives (10 + 50) * 0.5 = 30.
    int px = static_cast<int>(std::floor((x / scale_ + originX_) * k));
    int py = static_cast<int>(std::floor((y / scale_ + originY_) * k));
    return (r.pixels->getPixel32(px, py) >> 24) != 0;
}

}  // namespace rt
