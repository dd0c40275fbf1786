/*
 * Stamps one template into a target bitmap with the matrix and tint its parameters give, choosing
 * the way that fits the stamp. Given a cache, drawInto first asks place, which rejects the stamp,
 * hands back a ready picture to blit, or leaves it to be drawn. The drawn path resamples upright
 * bitmaps, sends turned or mirrored ones through cairo, and gives tinted bitmaps and other objects
 * to the renderer. Direct memory writes and cairo work on the same pixels, so dirty and flush
 * calls stand between them.
 */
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
    // The other methods dereference params_ without a test, so a null argument is replaced by
    // defaults here.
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

void Particle::drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, double offsetX, double offsetY) {
    drawInto(cr, bitmap, stamp::Target::of(bitmap), offsetX, offsetY, nullptr);
}

// Decides without drawing, so a caller can gather many pictures and lay them down together. The
// output at is filled in only for Stamp::Picture.
Particle::Stamp Particle::place(const stamp::Target& memory, double offsetX, double offsetY, StampCache& cache,
                                StampPlacement& at) {
    if (!templ_) return Stamp::None;
    // A colour callback is the owner's code: it runs once, as the stamp is
    // drawn.
    if (!pixels_ || params_->colorTransformCB) return Stamp::Drawn;
    ParticleParams& p = *params_;
    const rt::Matrix m = p.buildMatrix(width_, height_, offsetX, offsetY, centreRegistered_);
    if (!m.invertible() || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return Stamp::None;
    // Cache pictures are scaled copies, so a matrix with rotation, skew or mirroring cannot use
    // one.
    if (!(m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0)) return Stamp::Drawn;
    const std::optional<rt::ColorTransform> ct = p.buildColorTrans();
    if (ct && ct->affectsColour()) return Stamp::Drawn;
    return placePicture(memory, m, ct ? ct->alphaMultiplier : 1.0, cache, at) ? Stamp::Picture : Stamp::Drawn;
}

bool Particle::placePicture(const stamp::Target& memory, const rt::Matrix& m, double alpha, StampCache& cache,
                            StampPlacement& at) {
    // The picture of the last frame while the scale stays on its step (a
    // spark that does not grow keeps one picture all its life), put at the
    // nearest whole pixel.
    const int qx = StampCache::step(m.a), qy = StampCache::step(m.d);
    // The picture is fetched again when either scale moves to another step or the bitmap's version
    // changes; otherwise the one held from the last stamp is reused.
    if (!stamp_ || qx != stampQx_ || qy != stampQy_ || stampVersion_ != pixels_->version()) {
        stamp_ = cache.scaled(pixels_, m.a, m.d);
        stampQx_ = qx;
        stampQy_ = qy;
        stampVersion_ = pixels_->version();
    }
    if (!stamp_) return false;
    // The alpha becomes a whole number from 0 to 256, so 0.5 gives 128. If a position does not fit
    // an int, the placement gets an empty box and the result is still true: the stamp is settled,
    // with nothing to blit.
    int x = 0, y = 0, a256 = 0;
    // A stamp a billion pixels away touches nothing.
    if (stamp::nearest(m.tx, x) && stamp::nearest(m.ty, y) && stamp::nearest(std::clamp(alpha, 0.0, 1.0) * 256, a256))
        at = stamp_->place(memory, x, y, static_cast<uint32_t>(a256));
    else
        at = StampPlacement{stamp_.get(), 0, 0, 0, {}};
    return true;
}

rt::IRect Particle::drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, const stamp::Target& memory, double offsetX,
                             double offsetY, StampCache* cache) {
    if (cache) {
        StampPlacement at;
        switch (place(memory, offsetX, offsetY, *cache, at)) {
            case Stamp::None:
                return {};
            case Stamp::Picture:
                at.picture->blit(memory, at, at.box.y, static_cast<int>(at.box.bottom()));
                return at.box;
            case Stamp::Drawn:
                break;
        }
    }
    if (!templ_) return {};
    ParticleParams& p = *params_;
    const rt::Matrix m = p.buildMatrix(width_, height_, offsetX, offsetY, centreRegistered_);
    if (!m.invertible() || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return {};
    const std::optional<rt::ColorTransform> ct = p.buildColorTrans();
    const double alpha = ct ? ct->alphaMultiplier : 1.0;
    const bool unturned = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    // What the stamp may touch: its mapped box, a pixel wider for smoothing.
    const rt::Rect box = m.mapRect({0, 0, std::max(width_, 1.0), std::max(height_, 1.0)});
    // One spare pixel on the left and more on the right cover rounding and smoothing. A box at x
    // 10.4 and 5.2 wide gives a start of 9 and a width of 9, so pixels 9 to 17, before clipping to
    // the bitmap.
    const rt::IRect touched =
        rt::IRect{static_cast<int>(std::floor(box.x)) - 1, static_cast<int>(std::floor(box.y)) - 1,
                  static_cast<int>(std::ceil(box.width)) + 3, static_cast<int>(std::ceil(box.height)) + 3}
            .intersect(bitmap.rect());
    if (pixels_ && unturned && (!ct || !ct->affectsColour())) {
        // Unturned: the cache's picture (the colour callback's stamps come
        // here), else, off the pictures' steps, resampled in place.
        if (StampPlacement at; cache && placePicture(memory, m, alpha, *cache, at)) {
            at.picture->blit(memory, at, at.box.y, static_cast<int>(at.box.bottom()));
            return at.box;
        }
        stamp::resampleOver(memory, *pixels_, m.a, m.d, m.tx, m.ty, alpha);
        return touched;
    }
    // Earlier stamps may have written the memory directly, and cairo must be told before it draws
    // on that surface again.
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

// Passes no cache, so an upright bitmap is resampled in place rather than blitted from a picture.
void Particle::drawOffscreen(rt::PixelBuffer& bitmap, double offsetX, double offsetY) {
    cairo_t* cr = cairo_create(bitmap.surface());
    drawInto(cr, bitmap, offsetX, offsetY);
    cairo_destroy(cr);
    bitmap.markDirty();
}

// A scale of 0.2 or more on an axis passes at any size. From 0.01 up to 0.2 the stamp must still
// cover a pixel: at scale 0.05 a 50 wide template (2.5 pixels) lives and a 10 wide one (0.5) is
// dead. Below 0.01 it is dead.
bool Particle::isDead(const std::optional<rt::Rect>& deadRect) const {
    if (!templ_) return true;  // nothing to stamp
    const ParticleParams& p = *params_;
    // Comparisons written so that a NaN scale or position counts as dead.
    if (!(p.scaleX >= 0.2) && (!(p.scaleX >= 0.01) || !(width_ * p.scaleX >= 1))) return true;
    if (!(p.scaleY >= 0.2) && (!(p.scaleY >= 0.01) || !(height_ * p.scaleY >= 1))) return true;
    if (deadRect && !deadRect->contains(p.x, p.y)) return true;
    return p.isDead();
}
