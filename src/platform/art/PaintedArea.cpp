#include "platform/art/PaintedArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {

namespace {

struct Box {
    double x1, y1, x2, y2;  // whole device pixels
    double area() const { return std::max(0.0, x2 - x1) * std::max(0.0, y2 - y1); }
};

// The largest rectangle of fully opaque pixels: row by row, the run of
// opaque pixels ending there in each column is a histogram whose largest
// rectangle a stack of rising bars finds in one sweep.
PaintedArea::Opaque largestOpaque(const unsigned char* data, int w, int h, int stride) {
    PaintedArea::Opaque best;
    int64_t bestArea = 0;
    std::vector<int> height(static_cast<size_t>(w) + 1, 0);  // the last bar stays 0: it empties the stack
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(w) + 1);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        bool any = false;
        for (int x = 0; x < w; ++x) {
            int& hx = height[static_cast<size_t>(x)];
            hx = (row[x] >> 24) == 0xFF ? hx + 1 : 0;
            any |= hx != 0;
        }
        if (!any) continue;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int hx = height[static_cast<size_t>(x)];
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= hx) {
                const int top = stack.back();
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const int bar = height[static_cast<size_t>(top)];
                const int64_t area = static_cast<int64_t>(bar) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y - bar + 1, x - left, bar};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace

PaintedArea PaintedArea::of(cairo_surface_t* raster) {
    PaintedArea a;
    if (!raster || cairo_surface_get_type(raster) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(raster) != CAIRO_FORMAT_ARGB32)
        return a;
    const unsigned char* data = cairo_image_surface_get_data(raster);
    const int w = cairo_image_surface_get_width(raster), h = cairo_image_surface_get_height(raster);
    const int stride = cairo_image_surface_get_stride(raster);
    if (!data || w <= 0 || h <= 0) return a;
    a.width_ = w;
    a.height_ = h;
    std::vector<uint8_t> painted(static_cast<size_t>(w));  // columns of the band with paint
    double kept = 0;
    for (int y0 = 0; y0 < h; y0 += kBandRows) {
        const int y1 = std::min(h, y0 + kBandRows);
        std::fill(painted.begin(), painted.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) painted[static_cast<size_t>(x)] |= (row[x] >> 24) != 0;
        }
        // Runs of painted columns; gaps narrower than kMinGap do not split them.
        int x = 0;
        while (x < w) {
            while (x < w && !painted[static_cast<size_t>(x)]) ++x;
            if (x == w) break;
            Band b{y0, y1, x, x + 1};
            for (int gap = 0; x < w && gap < kMinGap; ++x) {
                if (painted[static_cast<size_t>(x)]) {
                    gap = 0;
                    b.x1 = x + 1;
                } else {
                    ++gap;
                }
            }
            a.bands_.push_back(b);
            kept += static_cast<double>(b.x1 - b.x0 + 2) * (y1 - y0 + 2);
        }
    }
    a.painted_ = kept / (static_cast<double>(w + 2) * (h + 2));
    a.opaque_ = largestOpaque(data, w, h, stride);
    return a;
}

bool PaintedArea::clip(cairo_t* cr, const cairo_matrix_t& m) const {
    if (bands_.empty() || !std::isfinite(m.xx) || !std::isfinite(m.yx) || !std::isfinite(m.xy) ||
        !std::isfinite(m.yy) || !std::isfinite(m.x0) || !std::isfinite(m.y0))
        return false;
    // Only a turned paint: a paint that is only scaled takes pixman's scaling
    // paths, whose rounding depends on whether a box's samples stay inside
    // the raster. (A turn too small to survive pixman's fixed point counts
    // as none.)
    cairo_matrix_t inv = m;
    if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return false;
    constexpr double kTurned = 1e-4;
    if (!(std::fabs(inv.xy) >= kTurned || std::fabs(inv.yx) >= kTurned)) return false;
    // The device box of a raster rectangle: its corners mapped, rounded
    // out and grown by a device pixel.
    auto mapped = [&](double u0, double v0, double u1, double v1) {
        Box b{1e300, 1e300, -1e300, -1e300};
        for (const auto& [u, v] : {std::pair{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}) {
            const double x = m.xx * u + m.xy * v + m.x0, y = m.yx * u + m.yy * v + m.y0;
            b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x), b.y1 = std::min(b.y1, y), b.y2 = std::max(b.y2, y);
        }
        return Box{std::floor(b.x1) - 1, std::floor(b.y1) - 1, std::ceil(b.x2) + 1, std::ceil(b.y2) + 1};
    };
    const Box all = mapped(-1, -1, width_ + 1, height_ + 1);
    if (!(std::fabs(all.x1) < 1e7 && std::fabs(all.y1) < 1e7 && std::fabs(all.x2) < 1e7 && std::fabs(all.y2) < 1e7))
        return false;
    // Cairo places the raster's samples relative to the middle of what it
    // composites: the fixed-point rounding of the sample positions follows
    // it. Kept the same as for the whole paint, every pixel is sampled
    // exactly as it would have been. That is known for a clip of one
    // rectangle (a whole frame, a picture, one changed rectangle), well
    // inside which a cross through the middle reaches every side of what
    // is composited.
    // (Clipped to the whole box first, which changes nothing, the clip is
    // one cairo can list even when there was none.)
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, all.x1, all.y1, all.x2 - all.x1, all.y2 - all.y1);
    cairo_clip(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);  // in device pixels
    cairo_restore(cr);
    const bool one = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
    Box shown{};
    if (one) {
        const cairo_rectangle_t& r = list->rectangles[0];
        shown = {std::max(all.x1, r.x), std::max(all.y1, r.y), std::min(all.x2, r.x + r.width),
                 std::min(all.y2, r.y + r.height)};
    }
    cairo_rectangle_list_destroy(list);
    // Clip rectangles cost a little each: only when a good part goes.
    constexpr double kMinSide = 32, kMostPainted = 0.8;
    if (painted_ > kMostPainted) return false;
    if (!one || shown.x2 - shown.x1 < kMinSide || shown.y2 - shown.y1 < kMinSide) return false;
    // A device box per band: the band grown by a raster pixel each way,
    // the bilinear filter's reach.
    std::vector<Box> boxes;
    boxes.reserve(bands_.size());
    for (const Band& band : bands_) boxes.push_back(mapped(band.x0 - 1, band.y0 - 1, band.x1 + 1, band.y1 + 1));

    const double cx = std::floor((shown.x1 + shown.x2) / 2), cy = std::floor((shown.y1 + shown.y2) / 2);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const Box& b : boxes) cairo_rectangle(cr, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
    cairo_rectangle(cr, cx, shown.y1, 1, shown.y2 - shown.y1);
    cairo_rectangle(cr, shown.x1, cy, shown.x2 - shown.x1, 1);
    cairo_restore(cr);  // the path stays; the matrix comes back
    cairo_clip(cr);
    return true;
}

}  // namespace rt
