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
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
    cairo_fill(cr);
    cairo_restore(cr);
}

bool Bitmap::hitContent(double x, double y) const { return contentBounds().contains(x, y); }

}  // namespace rt
