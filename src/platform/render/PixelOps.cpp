#include "platform/render/PixelOps.h"

#include "platform/render/BoxBlur.h"
#include "platform/render/ShadowPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rt::render {

namespace {

inline uint32_t div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

// std::lround without the library call: halves away from zero. Exact: a
// double less than 2^52 minus its integer part is representable.
inline long roundHalfAway(double v) {
    if (!(std::fabs(v) < 4.0e15)) return std::lround(v);
    const long t = static_cast<long>(v);  // toward zero
    const double f = v - static_cast<double>(t);
    return t + (f >= 0.5) - (f <= -0.5);
}

// Un-premultiplying divides by alpha: (c * 255 + a / 2) / a, done as a
// multiply by 2^24 / a rounded up, which is exact for every dividend below
// 2^16 (the largest is 255 * 255 + 127).
struct Reciprocals {
    uint32_t of[256] = {};
    constexpr Reciprocals() {
        for (uint32_t a = 1; a < 256; ++a) of[a] = ((1u << 24) + a - 1) / a;
    }
};
constexpr Reciprocals kReciprocals;

// value -> clamp(round(value * mul + add)), as ColorTransform::clampChannel.
void channelTable(uint8_t* out, double mul, double add) {
    for (int i = 0; i < 256; ++i) out[i] = static_cast<uint8_t>(std::clamp(roundHalfAway(i * mul + add), 0L, 255L));
}

struct View {
    uint8_t* data = nullptr;
    int w = 0, h = 0, stride = 0;  // stride in bytes
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride); }
};

View viewOf(cairo_surface_t* s) {
    View v;
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return v;
    v.data = cairo_image_surface_get_data(s);
    v.w = cairo_image_surface_get_width(s);
    v.h = cairo_image_surface_get_height(s);
    v.stride = cairo_image_surface_get_stride(s);
    if (!v.data) v.w = v.h = 0;
    return v;
}

int clampQuality(int q) { return std::clamp(q, 0, 15); }

// Filter sizes beyond these are not useful and would only make huge pictures.
double clampBlur(double b) { return std::isfinite(b) ? std::clamp(b, 0.0, 255.0) : 0.0; }
double clampDistance(double d) { return std::isfinite(d) ? std::clamp(d, -1000.0, 1000.0) : 0.0; }

// The blur a filter asks for at `scale` device pixels per stage pixel.
BlurPlan blurOf(const Filter& f, double scale) {
    return std::visit([scale](const auto& x) {
        return planBlur(boxSize(clampBlur(x.blurX) * scale), boxSize(clampBlur(x.blurY) * scale),
                        clampQuality(x.quality));
    }, f);
}

struct ShadowParams {
    uint32_t color = 0;
    double alpha = 1, strength = 1;
    BlurPlan blur;
    int dx = 0, dy = 0;
    bool inner = false, knockout = false, hideObject = false;
};

// How far one plane's blur spreads a sample, in samples, along x and y.
int blurSpread(int n, int passes) { return passes * ((n + 1) / 2); }

// Drop shadows and glows: the (inverted, for inner) alpha of the picture,
// blurred, moved, strengthened and coloured, then combined with the picture.
// Only the drawn part of the picture and as far as the blur spreads it are
// worked on: past that every pixel is transparent and its shadow value is
// the border's, which leaves it unchanged in every mode.
void shadow(cairo_surface_t* s, const ShadowParams& sp) {
    View v = viewOf(s);
    if (v.w == 0 || v.h == 0) return;
    cairo_surface_flush(s);
    const int w = v.w, h = v.h;
    const int border = sp.inner ? 255 : 0;
    // The picture's alpha (inverted for inner), and the drawn part: the
    // bounds of the pixels with some alpha. The blur works on a part of it.
    static std::vector<uint8_t> plane;  // scratch, reused from shadow to shadow
    plane.resize(static_cast<size_t>(w) * h);
    const DrawnBounds drawn = takeAlpha(v.data, v.stride, w, h, sp.inner, plane.data());
    int bx0 = drawn.x0, bx1 = drawn.x1, by0 = drawn.y0, by1 = drawn.y1;
    // An infinite strength makes even the empty alpha show (0 times it is
    // no number): then the whole picture changes.
    if (!sp.inner && !std::isfinite(sp.strength) && sp.strength > 0) {
        bx0 = by0 = 0;
        bx1 = w - 1;
        by1 = h - 1;
    }
    if (bx1 < 0) return;  // nothing drawn: no shadow, nothing to combine with
    // The plane the blur works on. A blur on a shrunk plane depends on where
    // the blocks fall, so it keeps the whole picture.
    const bool whole = sp.blur.kx != 1 || sp.blur.ky != 1;
    const int sx = sp.blur.none() ? 0 : blurSpread(sp.blur.nx, sp.blur.passes);
    const int sy = sp.blur.none() ? 0 : blurSpread(sp.blur.ny, sp.blur.passes);
    const int px0 = whole ? 0 : std::max(0, bx0 - sx), px1 = whole ? w : std::min(w, bx1 + 1 + sx);
    const int py0 = whole ? 0 : std::max(0, by0 - sy), py1 = whole ? h : std::min(h, by1 + 1 + sy);
    const int pw = px1 - px0, ph = py1 - py0;
    uint8_t* a = plane.data() + static_cast<size_t>(py0) * w + px0;  // rows w bytes apart
    blurPlane(a, pw, ph, 1, w, sp.blur, border);

    const double strength = std::max(0.0, sp.strength);
    const double alpha = std::isfinite(sp.alpha) ? std::clamp(sp.alpha, 0.0, 1.0) : 0.0;
    // Shadow alpha per blurred value, strengthened and clamped. The product
    // lies in 0..255 (an infinite strength at 0 is no number, which min
    // takes as 255), where rounding half away from zero is adding one when
    // the fraction reaches a half.
    auto shadeOf = [&](int i) {
        const double v = std::min(255.0, i * strength) * alpha;
        const int whole = static_cast<int>(v);
        return static_cast<uint32_t>(whole + (v - whole >= 0.5));
    };
    // The shadow's premultiplied pixel for each blurred value. From the
    // first value whose strengthened alpha reaches 255 on, all are alike.
    const uint32_t cr = (sp.color >> 16) & 0xFF, cg = (sp.color >> 8) & 0xFF, cb = sp.color & 0xFF;
    auto pixelOf = [&](uint32_t A) {
        return (A << 24) | (div255(cr * A) << 16) | (div255(cg * A) << 8) | div255(cb * A);
    };
    uint32_t shadowPx[256];
    int i = 0;
    for (; i < 256 && !(i * strength >= 255.0); ++i) shadowPx[i] = pixelOf(shadeOf(i));
    if (i < 256) std::fill(shadowPx + i, shadowPx + 256, pixelOf(shadeOf(i)));
    const uint32_t outside = shadowPx[border];
    int clearBelow = 0;  // blurred values that give no shadow at all
    while (clearBelow < 256 && shadowPx[clearBelow] == 0) ++clearBelow;
    const ShadowMode mode = !sp.inner ? (sp.knockout ? ShadowMode::Knockout
                                         : sp.hideObject ? ShadowMode::Alone : ShadowMode::Under)
                                      : (sp.knockout || sp.hideObject ? ShadowMode::Inside : ShadowMode::Atop);
    // What can change: the drawn part and the blurred plane where it moved to.
    const int ux0 = std::max(0, std::min(bx0, px0 + sp.dx)), ux1 = std::min(w, std::max(bx1 + 1, px1 + sp.dx));
    const int uy0 = std::max(0, std::min(by0, py0 + sp.dy)), uy1 = std::min(h, std::max(by1 + 1, py1 + sp.dy));
    if (ux0 >= ux1 || uy0 >= uy1) {
        cairo_surface_mark_dirty(s);
        return;
    }
    // Shadow columns x0..x1 of the changing span read the plane.
    const int x0 = std::clamp(px0 + sp.dx, ux0, ux1), x1 = std::clamp(px1 + sp.dx, x0, ux1);
    for (int y = uy0; y < uy1; ++y) {
        // The shadow row under this one, shifted, with `outside` past the plane.
        uint32_t* row = v.row(y);
        const int ay = y - sp.dy - py0;
        if (ay < 0 || ay >= ph) {
            composeShadow(mode, row + ux0, ux1 - ux0, nullptr, shadowPx, clearBelow, outside);
            continue;
        }
        const uint8_t* values = a + static_cast<size_t>(ay) * w + (x0 - px0 - sp.dx);
        composeShadow(mode, row + ux0, x0 - ux0, nullptr, shadowPx, clearBelow, outside);
        composeShadow(mode, row + x0, x1 - x0, values, shadowPx, clearBelow, outside);
        composeShadow(mode, row + x1, ux1 - x1, nullptr, shadowPx, clearBelow, outside);
    }
    cairo_surface_mark_dirty(s);
}

}  // namespace

namespace {

// The colour transform of `in`'s pixels written to `out`, which may be `in`.
void colourPixels(const View& in, const View& out, const ColorTransform& ct) {
    // Lookup tables per channel: value -> transformed value.
    uint8_t lr[256], lg[256], lb[256], la[256];
    channelTable(lr, ct.redMultiplier, ct.redOffset);
    channelTable(lg, ct.greenMultiplier, ct.greenOffset);
    channelTable(lb, ct.blueMultiplier, ct.blueOffset);
    channelTable(la, ct.alphaMultiplier, ct.alphaOffset);
    // Opaque pixels, most of a drawing, need no division: their channels
    // go through the tables and are premultiplied by one alpha, so each
    // channel's result is a table of its own.
    const uint32_t opaqueA = la[255];
    uint32_t opR[256], opG[256], opB[256];
    for (uint32_t i = 0; i < 256; ++i) {
        opR[i] = (opaqueA << 24) | (div255(lr[i] * opaqueA) << 16);
        opG[i] = div255(lg[i] * opaqueA) << 8;
        opB[i] = div255(lb[i] * opaqueA);
    }
    const auto& inv = kReciprocals.of;
    // Flat art repeats its pixels: a run of one value is worked out once.
    uint32_t lastIn = 0, lastOut = 0;
    const bool inPlace = in.data == out.data;
    const int w = in.w, h = in.h;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = in.row(y);
        uint32_t* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                // Empty pixels stay as they are; they come in runs (most of
                // the box of a turned or rounded drawing), stepped over four
                // at a time and copied in one go.
                int end = x + 1;
                while (end + 4 <= w && ((src[end] | src[end + 1] | src[end + 2] | src[end + 3]) >> 24) == 0) end += 4;
                while (end < w && (src[end] >> 24) == 0) ++end;
                if (!inPlace) std::memcpy(row + x, src + x, static_cast<size_t>(end - x) * sizeof(uint32_t));
                x = end - 1;
                continue;
            }
            if (a == 255) {
                row[x] = opR[(p >> 16) & 0xFF] | opG[(p >> 8) & 0xFF] | opB[p & 0xFF];
                continue;
            }
            if (p == lastIn) {
                row[x] = lastOut;
                continue;
            }
            const uint64_t m = inv[a];
            const uint32_t r = std::min<uint32_t>(255, static_cast<uint32_t>(((((p >> 16) & 0xFF) * 255 + a / 2) * m) >> 24));
            const uint32_t g = std::min<uint32_t>(255, static_cast<uint32_t>(((((p >> 8) & 0xFF) * 255 + a / 2) * m) >> 24));
            const uint32_t b = std::min<uint32_t>(255, static_cast<uint32_t>((((p & 0xFF) * 255 + a / 2) * m) >> 24));
            const uint32_t A = la[a];
            lastIn = p;
            lastOut = (A << 24) | (div255(lr[r] * A) << 16) | (div255(lg[g] * A) << 8) | div255(lb[b] * A);
            row[x] = lastOut;
        }
    }
}

}  // namespace

void applyColorTransform(cairo_surface_t* s, const ColorTransform& ct) {
    View v = viewOf(s);
    if (v.w == 0 || v.h == 0) return;
    cairo_surface_flush(s);
    colourPixels(v, v, ct);
    cairo_surface_mark_dirty(s);
}

void copyColorTransformed(cairo_surface_t* src, cairo_surface_t* dst, const ColorTransform& ct) {
    View in = viewOf(src), out = viewOf(dst);
    if (in.w == 0 || in.h == 0 || in.w != out.w || in.h != out.h) return;
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    colourPixels(in, out, ct);
    cairo_surface_mark_dirty(dst);
}

int filterReach(const FilterList& filters, double scale) {
    double reach = 0;
    for (const Filter& f : filters) {
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const int q = std::max(1, clampQuality(x.quality));
            const double n = std::max(clampBlur(x.blurX), clampBlur(x.blurY)) * scale;
            // Past three passes the blur runs as three wider ones (see equivalentBox).
            double r = q <= kMaxPasses ? q * (n / 2.0 + 1) : kMaxPasses * (equivalentBox(boxSize(n), q) / 2.0 + 1);
            if constexpr (std::is_same_v<T, DropShadowFilter>) {
                if (!x.inner) r += std::fabs(clampDistance(x.distance)) * scale;
            }
            if constexpr (!std::is_same_v<T, BlurFilter>) {
                if (x.inner) r = 0;  // inner effects stay inside the picture
            }
            reach += r;  // filters stack: each one works on the previous result
        }, f);
    }
    return static_cast<int>(std::ceil(reach)) + (filters.empty() ? 0 : 1);
}

bool usableScale(double scale) { return scale > 0 && std::isfinite(scale); }

uint64_t filterWork(const Filter& f, int w, int h, double scale) {
    if (w <= 0 || h <= 0 || !usableScale(scale)) return 0;
    const uint64_t blur = blurOf(f, scale).work(w, h);
    if (std::holds_alternative<BlurFilter>(f)) return blur;
    return blur + 2ull * w * h;  // a shadow also takes the alpha out and composes it back
}

uint64_t applyFilter(cairo_surface_t* s, const Filter& f, double scale) {
    if (!s || !usableScale(scale)) return 0;
    View v = viewOf(s);
    if (v.w == 0 || v.h == 0) return 0;
    if (std::holds_alternative<BlurFilter>(f)) {
        cairo_surface_flush(s);
        // Premultiplied channels blur alike; a linear filter keeps each
        // colour channel at or below its alpha.
        blurPlane(v.data, v.w, v.h, 4, v.stride, blurOf(f, scale), 0);
        cairo_surface_mark_dirty(s);
        return filterWork(f, v.w, v.h, scale);
    }
    // A glow is a drop shadow that stays under the object and never hides it.
    auto common = [&](const auto& x) {
        ShadowParams sp;
        sp.color = x.color;
        sp.alpha = x.alpha;
        sp.blur = blurOf(f, scale);
        sp.strength = x.strength;
        sp.inner = x.inner;
        sp.knockout = x.knockout;
        return sp;
    };
    ShadowParams sp;
    if (auto* d = std::get_if<DropShadowFilter>(&f)) {
        sp = common(*d);
        const double ang = std::isfinite(d->angle) ? d->angle * M_PI / 180.0 : 0.0;
        sp.dx = static_cast<int>(std::lround(std::cos(ang) * clampDistance(d->distance) * scale));
        sp.dy = static_cast<int>(std::lround(std::sin(ang) * clampDistance(d->distance) * scale));
        sp.hideObject = d->hideObject;
    } else if (auto* g = std::get_if<GlowFilter>(&f)) {
        sp = common(*g);
    }
    shadow(s, sp);
    return filterWork(f, v.w, v.h, scale);
}

}  // namespace rt::render
