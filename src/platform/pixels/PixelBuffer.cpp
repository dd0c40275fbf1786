/*
 * Stores pixels in a cairo ARGB32 image surface as premultiplied 32-bit words, while the pixel
 * calls take and return straight ARGB. Code that touches the memory flushes the surface first, and
 * a change ends in touched(), which tells cairo and takes a new version number. A buffer made
 * without transparency holds alpha at 0xFF, so the writing methods force or preserve it.
 * Rectangles are clipped before the copy and fill loops, which then index rows without further
 * checks.
 */
#include "platform/pixels/PixelBuffer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace rt {

void SurfaceDeleter::operator()(cairo_surface_t* s) const {
    if (s) cairo_surface_destroy(s);
}

void CairoDeleter::operator()(cairo_t* c) const {
    if (c) cairo_destroy(c);
}

// The top byte of rgb is ignored: 0xFF8000 gives red 1.0, green about 0.502 and blue 0, with the
// opacity taken from alpha alone.
void setSourceRgb(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

namespace {

// One counter for all buffers, so that a version never repeats even when a
// new buffer reuses a dead one's address (renderer caches key on it).
std::atomic<uint64_t> gVersion{1};
// Relaxed order is enough, since callers need a unique number and not an ordering of other memory.
uint64_t nextVersion() { return gVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

// Divides by 255 to the nearest whole number without a division, for products of two bytes (up to
// 65025): 127 gives 0 and 128 gives 1.
inline uint32_t div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

}  // namespace

// Scales each colour by alpha: 0x80FF8000 becomes 0x80804000. With alpha 0 the colour is lost, as
// the whole word becomes 0.
uint32_t premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    const uint32_t r = div255(((argb >> 16) & 0xFF) * a);
    const uint32_t g = div255(((argb >> 8) & 0xFF) * a);
    const uint32_t b = div255((argb & 0xFF) * a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0xFF) return p;
    if (a == 0) return 0;
    // Adding a / 2 rounds to nearest: with alpha 128, a stored 64 gives (16320 + 64) / 128 = 128.
    // The cap at 255 catches a colour byte larger than its alpha, which would otherwise spill into
    // the next channel.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

IRect IRect::intersect(const IRect& o) const {
    // In 64 bits: rectangles from callers may reach the ends of int.
    if (empty() || o.empty()) return {};
    const int64_t l = std::max<int64_t>(x, o.x), t = std::max<int64_t>(y, o.y);
    // Right and bottom edges are exclusive, so rectangles that merely touch give an empty result.
    // For x -5, width 10 against x 0, width 8: l = 0, r = min(5, 8) = 5, width 5.
    const int64_t r = std::min<int64_t>(int64_t(x) + width, int64_t(o.x) + o.width);
    const int64_t b = std::min<int64_t>(int64_t(y) + height, int64_t(o.y) + o.height);
    if (r <= l || b <= t) return {};
    return {int(l), int(t), int(r - l), int(b - t)};
}

namespace {
// Clips a copy of srcRect (inside srcBounds) to (dx, dy) (inside dstBounds):
// the source and destination rectangles of equal size that remain.
bool clipCopy(const IRect& srcRect, const IRect& srcBounds, int dx, int dy, const IRect& dstBounds,
              IRect& s, IRect& d) {
    s = srcRect.intersect(srcBounds);
    if (s.empty()) return false;
    // What was cut off the source's left or top moves the landing point by as much, so the
    // remaining pixels land where they would have without clipping.
    const int64_t ox = int64_t(dx) + (s.x - int64_t(srcRect.x));
    const int64_t oy = int64_t(dy) + (s.y - int64_t(srcRect.y));
    // Where the clipped source would land, clipped to the destination.
    const int64_t l = std::max<int64_t>(ox, dstBounds.x), t = std::max<int64_t>(oy, dstBounds.y);
    const int64_t r = std::min<int64_t>(ox + s.width, int64_t(dstBounds.x) + dstBounds.width);
    const int64_t b = std::min<int64_t>(oy + s.height, int64_t(dstBounds.y) + dstBounds.height);
    if (r <= l || b <= t) return false;
    d = {int(l), int(t), int(r - l), int(b - t)};
    // The cut at the destination goes back into the source. A row 10 wide from source x -3 to dx
    // -5 is first cut to x 0, width 7, landing at -2; the destination then leaves x 0, width 5,
    // read from source x 2.
    s = {int(s.x + (l - ox)), int(s.y + (t - oy)), d.width, d.height};
    return true;
}
}  // namespace

static std::string sizeText(int w, int h) {
    return "PixelBuffer: invalid size " + std::to_string(w) + "x" + std::to_string(h);
}

// Expects an ARGB32 image surface without errors; create() and fromSurface() check or convert
// before they call it.
PixelBuffer::PixelBuffer(SurfacePtr s, bool transparent)
    : surface_(std::move(s)), transparent_(transparent), version_(nextVersion()) {
    width_ = cairo_image_surface_get_width(surface_.get());
    height_ = cairo_image_surface_get_height(surface_.get());
    // Cairo counts the stride in bytes; ours is in pixels, because row() steps a uint32_t pointer.
    stride_ = cairo_image_surface_get_stride(surface_.get()) / 4;
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, bool transparent,
                                                 uint32_t fillArgb) {
    // Checked before cairo is asked for memory; a bad size throws PixelError, as a failed
    // allocation does below.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw PixelError(sizeText(width, height));
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw PixelError(std::string("PixelBuffer: cannot allocate ") + std::to_string(width) +
                         "x" + std::to_string(height) + ": " +
                         cairo_status_to_string(cairo_surface_status(s.get())));
    std::shared_ptr<PixelBuffer> pb(new PixelBuffer(std::move(s), transparent));
    // cairo hands out a new surface cleared to 0: a transparent fill would
    // only write the same zeros again.
    if (transparent && (fillArgb >> 24) == 0) pb->touched();
    else pb->fillRect(pb->rect(), fillArgb);
    return pb;
}

std::shared_ptr<PixelBuffer> PixelBuffer::fromSurface(cairo_surface_t* adopted) {
    // Owned from here on, so the surface is released on each throw below and the caller must not
    // destroy it in either case.
    SurfacePtr s(adopted);
    if (!s) throw PixelError("PixelBuffer: null surface");
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw PixelError(std::string("PixelBuffer: surface in error: ") +
                         cairo_status_to_string(cairo_surface_status(s.get())));
    if (cairo_surface_get_type(s.get()) != CAIRO_SURFACE_TYPE_IMAGE)
        throw PixelError("PixelBuffer: not an image surface");
    const int w = cairo_image_surface_get_width(s.get());
    const int h = cairo_image_surface_get_height(s.get());
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) throw PixelError(sizeText(w, h));
    const cairo_format_t fmt = cairo_image_surface_get_format(s.get());
    // RGB24 alone makes an opaque buffer. An ARGB32 surface is adopted without copying its pixels;
    // the rest go through a converted copy.
    const bool opaque = fmt == CAIRO_FORMAT_RGB24;
    if (fmt != CAIRO_FORMAT_ARGB32) {
        SurfacePtr conv(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        if (cairo_surface_status(conv.get()) != CAIRO_STATUS_SUCCESS)
            throw PixelError("PixelBuffer: cannot allocate " + std::to_string(w) + "x" +
                             std::to_string(h));
        cairo_surface_flush(s.get());
        if (opaque) {
            // Same layout; RGB24 leaves the top byte undefined, ours is 0xFF.
            const unsigned char* in = cairo_image_surface_get_data(s.get());
            const int inStride = cairo_image_surface_get_stride(s.get());
            unsigned char* out = cairo_image_surface_get_data(conv.get());
            const int outStride = cairo_image_surface_get_stride(conv.get());
            for (int y = 0; y < h; ++y) {
                const auto* ir = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y) * inStride);
                auto* orow = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
                for (int x = 0; x < w; ++x) orow[x] = ir[x] | 0xFF000000u;
            }
            cairo_surface_mark_dirty(conv.get());
        } else {
            // Other formats are painted onto ARGB32 so every buffer has one layout.
            CairoPtr cr(cairo_create(conv.get()));
            cairo_set_source_surface(cr.get(), s.get(), 0, 0);
            cairo_paint(cr.get());
            // The context holds its own reference to conv, so it is let go before the buffer takes
            // the surface over.
            cr.reset();
            cairo_surface_flush(conv.get());
        }
        s = std::move(conv);
    }
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(std::move(s), !opaque));
}

// Neither checks y nor flushes: callers do both. The pointer is writable even though the method is
// const.
uint32_t* PixelBuffer::row(int y) const {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_.get())) +
           static_cast<size_t>(y) * stride_;
}

// Needed after each direct write: cairo may otherwise keep using what it knew of the old pixels,
// and caches keyed on the version would miss the change.
void PixelBuffer::touched() {
    cairo_surface_mark_dirty(surface_.get());
    version_ = nextVersion();
}

void PixelBuffer::markDirty() {
    // Drawing by hand may have left alpha below 0xFF on an opaque buffer.
    if (!transparent_) {
        // Visits the whole buffer, a cost that transparent buffers avoid. A word 0x40201008
        // becomes 0xFF201008.
        cairo_surface_flush(surface_.get());
        for (int y = 0; y < height_; ++y) {
            uint32_t* r = row(y);
            for (int x = 0; x < width_; ++x) {
                // Composite over black, which for premultiplied data is just
                // setting alpha: keeps the visible colour.
                r[x] |= 0xFF000000u;
            }
        }
    }
    touched();
}

uint32_t PixelBuffer::getPixel32(int x, int y) const {
    // Outside the buffer reads as 0, the same as a fully transparent pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(surface_.get());
    // At low alpha the colour read back can differ from the one set: 0x01640000 is stored with red
    // 100 * 1 / 255, rounded to 0, and reads as 0x01000000.
    return unpremultiply(row(y)[x]);
}

uint32_t PixelBuffer::getPixel(int x, int y) const { return getPixel32(x, y) & 0x00FFFFFFu; }

void PixelBuffer::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!transparent_) argb |= 0xFF000000u;
    cairo_surface_flush(surface_.get());
    row(y)[x] = premultiply(argb);
    touched();
}

void PixelBuffer::setPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Keeps the pixel's alpha, so setting a colour on a fully transparent pixel leaves it 0:
    // premultiplying by alpha 0 wipes the colour.
    const uint32_t a = transparent_ ? (getPixel32(x, y) & 0xFF000000u) : 0xFF000000u;
    setPixel32(x, y, a | (rgb & 0x00FFFFFFu));
}

// Replaces pixels and does not blend, so a transparent fill erases. A rectangle wholly outside
// changes nothing, not even the version.
void PixelBuffer::fillRect(IRect r, uint32_t argb) {
    const IRect c = r.intersect(rect());
    if (c.empty()) return;
    if (!transparent_) argb |= 0xFF000000u;
    const uint32_t p = premultiply(argb);
    cairo_surface_flush(surface_.get());
    for (int y = c.y; y < c.bottom(); ++y) std::fill_n(row(y) + c.x, c.width, p);
    touched();
}

void PixelBuffer::copyPixels(const PixelBuffer& src, IRect srcRect, int dx, int dy,
                             bool mergeAlpha) {
    IRect s, d;
    if (!clipCopy(srcRect, src.rect(), dx, dy, rect(), s, d)) return;

    cairo_surface_flush(src.surface_.get());
    cairo_surface_flush(surface_.get());
    // Same buffer: take the source block out first so overlap is harmless.
    std::vector<uint32_t> tmp;
    const uint32_t* sp = nullptr;
    size_t sstride = 0;
    // The copy is packed, so its stride is the block's width and not the buffer's.
    if (&src == this) {
        tmp.resize(static_cast<size_t>(s.width) * s.height);
        for (int y = 0; y < s.height; ++y)
            std::memcpy(&tmp[static_cast<size_t>(y) * s.width], row(s.y + y) + s.x,
                        sizeof(uint32_t) * s.width);
        sp = tmp.data();
        sstride = s.width;
    } else {
        sp = src.row(s.y) + s.x;
        sstride = src.stride_;
    }
    for (int y = 0; y < d.height; ++y) {
        const uint32_t* in = sp + y * sstride;
        uint32_t* out = row(d.y + y) + d.x;
        if (!mergeAlpha) {
            // Stored words can be copied as they are when this buffer can hold alpha or the source
            // has none to lose.
            if (transparent_ || !src.transparent_) {
                std::memcpy(out, in, sizeof(uint32_t) * d.width);
            } else {
                // Into an opaque buffer: the colour, at full alpha.
                for (int x = 0; x < d.width; ++x) out[x] = unpremultiply(in[x]) | 0xFF000000u;
            }
        } else {
            for (int x = 0; x < d.width; ++x) {
                const uint32_t sv = in[x];
                const uint32_t sa = sv >> 24;
                if (sa == 0xFF) { out[x] = sv; continue; }
                if (sa == 0) continue;
                // Source over destination on premultiplied words: each byte, alpha included, is s
                // + d * (255 - sa) / 255. 0x80800000 over 0xFF0000FF has inv 127 and gives
                // 0xFF80007F; over alpha 0xFF the result stays at 0xFF.
                const uint32_t inv = 255 - sa;
                const uint32_t dv = out[x];
                uint32_t res = 0;
                for (int sh = 0; sh < 32; sh += 8) {
                    const uint32_t c = ((sv >> sh) & 0xFF) + div255(((dv >> sh) & 0xFF) * inv);
                    // The cap matters for a source colour byte above its alpha, where the sum
                    // could pass 255 and carry into the next channel.
                    res |= std::min<uint32_t>(c, 255) << sh;
                }
                out[x] = res;
            }
        }
    }
    touched();
}

static int channelShift(int ch) {
    switch (ch) {
        case channel::RED: return 16;
        case channel::GREEN: return 8;
        case channel::BLUE: return 0;
        case channel::ALPHA: return 24;
        // Also the answer for several channels combined in one value; copyChannel then does
        // nothing.
        default: return -1;
    }
}

void PixelBuffer::copyChannel(const PixelBuffer& src, IRect srcRect, int dx, int dy,
                              int srcChannel, int dstChannel) {
    const int ss = channelShift(srcChannel), ds = channelShift(dstChannel);
    if (ss < 0 || ds < 0) return;
    // Alpha of an opaque buffer has to stay 0xFF, so the copy is dropped as a whole.
    if (ds == 24 && !transparent_) return;
    IRect s, d;
    if (!clipCopy(srcRect, src.rect(), dx, dy, rect(), s, d)) return;

    cairo_surface_flush(src.surface_.get());
    cairo_surface_flush(surface_.get());
    // Channels are unpremultiplied values, so work on those.
    std::vector<uint32_t> values(static_cast<size_t>(d.width) * d.height);
    // The values are all gathered before the first write, so source and destination may be the
    // same buffer with overlapping rectangles.
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            values[static_cast<size_t>(y) * d.width + x] =
                (unpremultiply(src.row(s.y + y)[s.x + x]) >> ss) & 0xFF;
    const uint32_t keep = ~(0xFFu << ds);
    for (int y = 0; y < d.height; ++y) {
        uint32_t* out = row(d.y + y) + d.x;
        for (int x = 0; x < d.width; ++x) {
            const uint32_t v = values[static_cast<size_t>(y) * d.width + x];
            // For red, keep is 0xFF00FFFF: a straight 0xFF112233 with v 0x20 becomes 0xFF202233.
            // Writing alpha rescales the stored colours to match, and writing alpha 0 clears them.
            out[x] = premultiply((unpremultiply(out[x]) & keep) | (v << ds));
        }
    }
    touched();
}

// Pixels pushed past an edge are lost, and the strip left behind keeps its old content: with dx 3,
// columns 0 to 2 do not change.
void PixelBuffer::scroll(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    copyPixels(*this, rect(), dx, dy, false);
}

IRect PixelBuffer::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
    cairo_surface_flush(surface_.get());
    // Starts inside out, so the first hit sets all four sides and a maxX still at -1 means there
    // was none.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    // Colour bits outside the mask are dropped, since they could never equal the masked pixel.
    // With findColor false the hits are the pixels that do not match.
    const uint32_t want = color & mask;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* r = row(y);
        for (int x = 0; x < width_; ++x) {
            const bool hit = ((unpremultiply(r[x]) & mask) == want) == findColor;
            if (!hit) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    if (maxX < 0) return {};
    // Both ends count: hits at (2, 1) and (5, 4) give x 2, y 1, width 4, height 4.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

std::shared_ptr<PixelBuffer> PixelBuffer::clone() const {
    auto c = create(width_, height_, transparent_, 0);
    cairo_surface_flush(surface_.get());
    for (int y = 0; y < height_; ++y)
        std::memcpy(c->row(y), row(y), sizeof(uint32_t) * width_);
    c->touched();
    return c;
}

namespace {
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    // Cairo delivers the file in pieces, so each one is added after the last.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::vector<uint8_t> PixelBuffer::encodePng() const {
    std::vector<uint8_t> out;
    cairo_surface_flush(surface_.get());
    if (cairo_surface_write_to_png_stream(surface_.get(), appendPng, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    return out;
}

bool PixelBuffer::savePng(const std::string& path) const {
    cairo_surface_flush(surface_.get());
    return cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace rt
