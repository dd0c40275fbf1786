/*
 * Draws a shared pixel buffer through cairo and tells the renderer which device pixels it covers.
 * Each setter invalidates the object, so a changed buffer, filter or snapping mode counts as new
 * content. renderContent and contentPaint both round the origin, and their snapping rules have to
 * agree, or the reported rectangle would differ from the drawn one. Without a buffer the bounds
 * are empty and nothing is drawn.
 */
#include "platform/core/Bitmap.h"

#include <cairo.h>

#include <cmath>

namespace rt {

Bitmap::Bitmap(std::shared_ptr<PixelBuffer> data, PixelSnapping snap, bool smoothing)
    : data_(std::move(data)), snapping_(snap), smoothing_(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<PixelBuffer> d) { data_ = std::move(d); invalidate(); }
void Bitmap::setSmoothing(bool s) { smoothing_ = s; invalidate(); }
void Bitmap::setPixelSnapping(PixelSnapping s) { snapping_ = s; invalidate(); }

Rect Bitmap::contentBounds() const {
    if (!data_) return {};
    return {0, 0, static_cast<double>(data_->width()), static_cast<double>(data_->height())};
}

void Bitmap::renderContent(RenderContext& ctx) const {
    if (!data_) return;
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    if (snapping_ != PixelSnapping::Never) {
        // Snap the origin to whole device pixels when the transform is a pure
        // translation (Auto) or always, so bitmaps stay crisp.
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        bool unscaled = std::fabs(m.xx - ctx.deviceScale) < 1e-6 && std::fabs(m.yy - ctx.deviceScale) < 1e-6 &&
                        m.xy == 0 && m.yx == 0;
        if (snapping_ == PixelSnapping::Always || unscaled) {
            m.x0 = std::round(m.x0);
            m.y0 = std::round(m.y0);
            cairo_set_matrix(cr, &m);
        }
    }
    cairo_set_source_surface(cr, data_->surface(), 0, 0);
    // The filter belongs to the pattern that cairo_set_source_surface has just made, so it has to
    // be set after that call.
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
    cairo_fill(cr);
    cairo_restore(cr);
}

ContentPaint Bitmap::contentPaint(const RenderContext& ctx, const Matrix& m) const {
    ContentPaint p;
    if (!data_ || m.a != 1 || m.d != 1 || m.b != 0 || m.c != 0) return p;
    // Snapped as renderContent snaps it.
    const bool snapped = snapping_ == PixelSnapping::Always ||
                         (snapping_ == PixelSnapping::Auto && std::fabs(1 - ctx.deviceScale) < 1e-6);
    const double x = snapped ? std::round(m.tx) : m.tx, y = snapped ? std::round(m.ty) : m.ty;
    // A fractional origin, such as 10.4 with snapping Never, returns the default paint, while
    // Always rounds it to 10 and goes on. The 1e8 limit keeps the int casts below in range and
    // also stops infinities; NaN fails the floor comparison.
    if (x != std::floor(x) || y != std::floor(y) || std::fabs(x) > 1e8 || std::fabs(y) > 1e8) return p;
    p.exact = true;
    if (!data_->transparent())
        p.opaque = {static_cast<int>(x), static_cast<int>(y), data_->width(), data_->height()};
    return p;
}

bool Bitmap::hitContent(double x, double y) const { return contentBounds().contains(x, y); }

}  // namespace rt
