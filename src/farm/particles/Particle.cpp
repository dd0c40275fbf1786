#include "farm/particles/Particle.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Bitmap.h"
#include "platform/core/MovieClip.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

Particle::Particle(std::shared_ptr<rt::DisplayObject> templ, std::shared_ptr<ParticleParams> params,
                   bool centreRegistered)
    : templ_(std::move(templ)), params_(std::move(params)), centreRegistered_(false) {
    if (!params_) params_ = std::make_shared<ParticleParams>();
    if (auto* bitmap = dynamic_cast<rt::Bitmap*>(templ_.get())) {
        pixels_ = bitmap->bitmapData();
        if (pixels_) {
            width_ = pixels_->width();
            height_ = pixels_->height();
        }
    } else if (templ_) {
        centreRegistered_ = centreRegistered && dynamic_cast<rt::MovieClip*>(templ_.get()) != nullptr;
        width_ = templ_->width();
        height_ = templ_->height();
    }
    if (!std::isfinite(width_)) width_ = 0;
    if (!std::isfinite(height_)) height_ = 0;
}

namespace {

// Stamps a bitmap scaled by (sx, sy) > 0 with its top-left at (tx, ty) over
// the target, with an alpha multiplier, sampling bilinearly. Both surfaces
// hold premultiplied ARGB32. This is the particles' common case; doing it
// by hand saves cairo's per-call set-up, which dominates for small stamps.
void stampScaled(rt::PixelBuffer& dst, const rt::PixelBuffer& src, double sx, double sy, double tx, double ty,
                 double alpha) {
    const int dw = dst.width(), dh = dst.height(), sw = src.width(), shh = src.height();
    const int x0 = std::max(0, static_cast<int>(std::floor(tx))), y0 = std::max(0, static_cast<int>(std::floor(ty)));
    const int x1 = std::min(dw, static_cast<int>(std::ceil(tx + sw * sx))),
              y1 = std::min(dh, static_cast<int>(std::ceil(ty + shh * sy)));
    if (x0 >= x1 || y0 >= y1) return;
    cairo_surface_flush(src.surface());
    const auto* sp = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(src.surface()));
    auto* dp = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dst.surface()));
    const int sstride = cairo_image_surface_get_stride(src.surface()) / 4;
    const int dstride = cairo_image_surface_get_stride(dst.surface()) / 4;
    const int a256 = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    if (!sp || !dp || a256 == 0) return;
    auto texel = [&](int x, int y) -> uint32_t {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(sw) || static_cast<unsigned>(y) >= static_cast<unsigned>(shh))
            return 0;
        return sp[y * sstride + x];
    };
    // Two channels at a time: red and blue in one word, alpha and green in
    // the other, each lane 16 bits wide (w is 0..256).
    auto lerp = [](uint32_t p, uint32_t q, uint32_t w) -> uint32_t {
        const uint32_t rb = (((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        const uint32_t ag = ((((p >> 8) & 0xFF00FF) * (256 - w) + ((q >> 8) & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        return rb | (ag << 8);
    };
    auto scale = [](uint32_t p, uint32_t f) -> uint32_t {  // f is 0..256
        return ((((p & 0xFF00FF) * f) >> 8) & 0xFF00FF) | (((((p >> 8) & 0xFF00FF) * f) >> 8 & 0xFF00FF) << 8);
    };
    const double isx = 1 / sx, isy = 1 / sy;
    // The source column and weight of each target column, worked out once.
    constexpr int kMaxRun = 256;
    int colIx[kMaxRun];
    uint32_t colW[kMaxRun];
    const int run = std::min(x1 - x0, kMaxRun);
    for (int i = 0; i < run; ++i) {
        const double fx = (x0 + i + 0.5 - tx) * isx - 0.5;
        const int ix = static_cast<int>(std::floor(fx));
        colIx[i] = ix;
        colW[i] = static_cast<uint32_t>((fx - ix) * 256);
    }
    for (int y = y0; y < y1; ++y) {
        const double fy = (y + 0.5 - ty) * isy - 0.5;
        const int iy = static_cast<int>(std::floor(fy));
        const uint32_t wy = static_cast<uint32_t>((fy - iy) * 256);
        uint32_t* row = dp + y * dstride + x0;
        for (int i = 0; i < run; ++i) {
            const int ix = colIx[i];
            const uint32_t wx = colW[i];
            const uint32_t p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1),
                           p11 = texel(ix + 1, iy + 1);
            if ((p00 | p10 | p01 | p11) == 0) continue;
            uint32_t out = lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
            if (a256 < 256) out = scale(out, static_cast<uint32_t>(a256));
            row[i] = out + scale(row[i], 256 - (out >> 24));
        }
    }
}

uint32_t scaleLanes(uint32_t p, uint32_t f) {  // f is 0..256
    return ((((p & 0xFF00FF) * f) >> 8) & 0xFF00FF) | (((((p >> 8) & 0xFF00FF) * f) >> 8 & 0xFF00FF) << 8);
}

// Blits a picture (premultiplied) at a whole-pixel position with an alpha.
void blitAt(rt::PixelBuffer& dst, const rt::PixelBuffer& src, int tx, int ty, double alpha) {
    const int a256 = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    if (a256 == 0) return;
    const int x0 = std::max(0, tx), y0 = std::max(0, ty);
    const int x1 = std::min(dst.width(), tx + src.width()), y1 = std::min(dst.height(), ty + src.height());
    if (x0 >= x1 || y0 >= y1) return;
    const auto* sp = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(src.surface()));
    auto* dp = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dst.surface()));
    const int sstride = cairo_image_surface_get_stride(src.surface()) / 4;
    const int dstride = cairo_image_surface_get_stride(dst.surface()) / 4;
    // A clear source pixel leaves the target as it is; over nothing the
    // blend gives the stamp's own pixel.
    const uint32_t a = static_cast<uint32_t>(a256);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* srow = sp + (y - ty) * sstride + (x0 - tx);
        uint32_t* drow = dp + y * dstride + x0;
        for (int i = 0, n = x1 - x0; i < n; ++i) {
            uint32_t p = srow[i];
            if (!p) continue;
            if (a < 256) p = scaleLanes(p, a);
            const uint32_t d = drow[i];
            drow[i] = d ? p + scaleLanes(d, 256 - (p >> 24)) : p;
        }
    }
}

}  // namespace

std::shared_ptr<rt::PixelBuffer> StampCache::scaled(const std::shared_ptr<rt::PixelBuffer>& source, double sx,
                                                    double sy) {
    const int qx = step(sx), qy = step(sy);
    if (qx < 1 || qy < 1 || qx > kMaxScale * kSteps || qy > kMaxScale * kSteps) return nullptr;
    auto& entry = entries_[Key{source.get(), qx, qy}];
    if (!entry.picture || entry.source.lock() != source || entry.version != source->version()) {
        const double ex = double(qx) / kSteps, ey = double(qy) / kSteps;
        const int w = std::max(1, static_cast<int>(std::ceil(source->width() * ex)));
        const int h = std::max(1, static_cast<int>(std::ceil(source->height() * ey)));
        entry.picture = rt::PixelBuffer::create(w, h, true, 0);
        cairo_surface_flush(entry.picture->surface());
        stampScaled(*entry.picture, *source, ex, ey, 0, 0, 1);
        entry.picture->markDirty();
        cairo_surface_flush(entry.picture->surface());
        entry.source = source;
        entry.version = source->version();
    }
    return entry.picture;
}

void Particle::drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, double offsetX, double offsetY) {
    drawInto(cr, bitmap, offsetX, offsetY, nullptr);
}

rt::IRect Particle::drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, double offsetX, double offsetY, StampCache* cache) {
    if (!templ_) return {};
    ParticleParams& p = *params_;
    const rt::Matrix m = p.buildMatrix(width_, height_, offsetX, offsetY, centreRegistered_);
    if (!m.invertible() || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return {};
    // What the stamp may touch: its mapped box, a pixel wider for smoothing.
    const rt::Rect box = m.mapRect({0, 0, std::max(width_, 1.0), std::max(height_, 1.0)});
    const rt::IRect touched =
        rt::IRect{static_cast<int>(std::floor(box.x)) - 1, static_cast<int>(std::floor(box.y)) - 1,
                  static_cast<int>(std::ceil(box.width)) + 3, static_cast<int>(std::ceil(box.height)) + 3}
            .intersect(bitmap.rect());
    const std::optional<rt::ColorTransform> ct = p.buildColorTrans();
    const double alpha = ct ? ct->alphaMultiplier : 1.0;
    if (pixels_ && (!ct || !ct->affectsColour()) && m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Unturned: a picture scaled once per scale step, put at the nearest
        // whole pixel; else resampled in place.
        if (cache) {
            // The picture of the last frame while the scale stays on its
            // step (a spark that does not grow keeps one picture all its life).
            const int qx = StampCache::step(m.a), qy = StampCache::step(m.d);
            if (!stamp_ || qx != stampQx_ || qy != stampQy_ || stampVersion_ != pixels_->version()) {
                stamp_ = cache->scaled(pixels_, m.a, m.d);
                stampQx_ = qx;
                stampQy_ = qy;
                stampVersion_ = pixels_->version();
            }
            if (stamp_) {
                blitAt(bitmap, *stamp_, static_cast<int>(std::lround(m.tx)), static_cast<int>(std::lround(m.ty)),
                       alpha);
                return touched;
            }
        }
        stampScaled(bitmap, *pixels_, m.a, m.d, m.tx, m.ty, alpha);
        return touched;
    }
    cairo_surface_mark_dirty(bitmap.surface());
    if (pixels_ && (!ct || !ct->affectsColour())) {
        // A bitmap with at most an alpha, turned or mirrored: through cairo.
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_set_matrix(cr, &cm);
        cairo_set_source_surface(cr, pixels_->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
        cairo_surface_flush(bitmap.surface());
        return touched;
    }
    cairo_surface_flush(bitmap.surface());
    rt::drawDisplayObject(bitmap, *templ_, m, ct ? &*ct : nullptr, true);
    return touched;
}

void Particle::drawOffscreen(rt::PixelBuffer& bitmap, double offsetX, double offsetY) {
    cairo_t* cr = cairo_create(bitmap.surface());
    drawInto(cr, bitmap, offsetX, offsetY);
    cairo_destroy(cr);
    bitmap.markDirty();
}

bool Particle::isDead(const std::optional<rt::Rect>& deadRect) const {
    if (!templ_) return true;  // nothing to stamp
    const ParticleParams& p = *params_;
    // Comparisons written so that a NaN scale or position counts as dead.
    if (!(p.scaleX >= 0.2) && (!(p.scaleX >= 0.01) || !(width_ * p.scaleX >= 1))) return true;
    if (!(p.scaleY >= 0.2) && (!(p.scaleY >= 0.01) || !(height_ * p.scaleY >= 1))) return true;
    if (deadRect && !deadRect->contains(p.x, p.y)) return true;
    return p.isDead();
}
