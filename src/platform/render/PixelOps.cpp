#include "platform/render/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rt::render {

namespace {

inline uint32_t div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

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

// One box pass over `count` samples spaced `step` bytes apart. The window is
// n samples wide; for an even n it leans left or right (alternate passes
// lean the other way so the result stays centred). Samples outside read as
// `border`.
void boxLine(uint8_t* p, int count, int step, int n, bool leanRight, int border,
             std::vector<uint8_t>& tmp) {
    if (n < 2 || count <= 0) return;
    tmp.resize(count);
    for (int i = 0; i < count; ++i) tmp[i] = p[static_cast<size_t>(i) * step];
    int left = n / 2, right = n - 1 - left;
    if (n % 2 == 0 && leanRight) std::swap(left, right);
    auto at = [&](int k) -> int { return (k < 0 || k >= count) ? border : tmp[k]; };
    int sum = 0;
    for (int k = -left; k <= right; ++k) sum += at(k);
    const int half = n / 2;
    for (int i = 0; i < count; ++i) {
        p[static_cast<size_t>(i) * step] = static_cast<uint8_t>((sum + half) / n);
        sum += at(i + 1 + right) - at(i - left);
    }
}

// Box blur of one or more interleaved byte channels in a w x h plane.
void boxBlur(uint8_t* base, int w, int h, int rowBytes, int pixelBytes, int channels, double sizeX,
             double sizeY, int quality, int border) {
    const int nx = std::max(1, static_cast<int>(std::lround(sizeX)));
    const int ny = std::max(1, static_cast<int>(std::lround(sizeY)));
    std::vector<uint8_t> tmp;
    for (int pass = 0; pass < quality; ++pass) {
        const bool lean = pass % 2 == 1;
        for (int c = 0; c < channels; ++c) {
            if (nx > 1)
                for (int y = 0; y < h; ++y)
                    boxLine(base + static_cast<size_t>(y) * rowBytes + c, w, pixelBytes, nx, lean, border, tmp);
            if (ny > 1)
                for (int x = 0; x < w; ++x)
                    boxLine(base + static_cast<size_t>(x) * pixelBytes + c, h, rowBytes, ny, lean, border, tmp);
        }
    }
}

int clampQuality(int q) { return std::clamp(q, 0, 15); }

struct ShadowParams {
    uint32_t color = 0;
    double alpha = 1, blurX = 0, blurY = 0, strength = 1;
    int quality = 1;
    int dx = 0, dy = 0;
    bool inner = false, knockout = false, hideObject = false;
};

// Drop shadows and glows: the (inverted, for inner) alpha of the picture,
// blurred, moved, strengthened and coloured, then combined with the picture.
void shadow(cairo_surface_t* s, const ShadowParams& sp) {
    View v = viewOf(s);
    if (v.w == 0 || v.h == 0) return;
    cairo_surface_flush(s);
    const int w = v.w, h = v.h;
    const int border = sp.inner ? 255 : 0;
    std::vector<uint8_t> a(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = v.row(y);
        for (int x = 0; x < w; ++x) {
            uint8_t al = static_cast<uint8_t>(r[x] >> 24);
            a[static_cast<size_t>(y) * w + x] = sp.inner ? 255 - al : al;
        }
    }
    boxBlur(a.data(), w, h, w, 1, 1, sp.blurX, sp.blurY, clampQuality(sp.quality), border);

    const double strength = std::max(0.0, sp.strength);
    const double alpha = std::clamp(sp.alpha, 0.0, 1.0);
    // Shadow alpha per blurred value, strengthened and clamped.
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i) {
        double sv = std::min(255.0, i * strength);
        lut[i] = static_cast<uint8_t>(std::lround(sv * alpha));
    }
    const uint32_t cr = (sp.color >> 16) & 0xFF, cg = (sp.color >> 8) & 0xFF, cb = sp.color & 0xFF;
    const uint8_t outside = lut[border];
    for (int y = 0; y < h; ++y) {
        uint32_t* row = v.row(y);
        const int sy = y - sp.dy;
        for (int x = 0; x < w; ++x) {
            const int sx = x - sp.dx;
            const uint32_t sa = (sx < 0 || sy < 0 || sx >= w || sy >= h)
                                    ? outside
                                    : lut[a[static_cast<size_t>(sy) * w + sx]];
            const uint32_t p = row[x];
            const uint32_t pa = p >> 24;
            // Shadow pixel, premultiplied, scaled by k/255.
            auto shadowScaled = [&](uint32_t k) -> uint32_t {
                const uint32_t A = div255(sa * k);
                return (A << 24) | (div255(cr * A) << 16) | (div255(cg * A) << 8) | div255(cb * A);
            };
            auto scale = [](uint32_t px, uint32_t k) -> uint32_t {
                return (div255((px >> 24) * k) << 24) | (div255(((px >> 16) & 0xFF) * k) << 16) |
                       (div255(((px >> 8) & 0xFF) * k) << 8) | div255((px & 0xFF) * k);
            };
            auto add = [](uint32_t p1, uint32_t p2) -> uint32_t {
                uint32_t out = 0;
                for (int sh = 0; sh < 32; sh += 8)
                    out |= std::min<uint32_t>(255, ((p1 >> sh) & 0xFF) + ((p2 >> sh) & 0xFF)) << sh;
                return out;
            };
            uint32_t outPx;
            if (!sp.inner) {
                if (sp.knockout) outPx = shadowScaled(255 - pa);
                else if (sp.hideObject) outPx = shadowScaled(255);
                else outPx = add(p, shadowScaled(255 - pa));  // picture over shadow
            } else {
                if (sp.knockout || sp.hideObject) outPx = shadowScaled(pa);
                else outPx = add(shadowScaled(pa), scale(p, 255 - sa));  // shadow atop picture
            }
            row[x] = outPx;
        }
    }
    cairo_surface_mark_dirty(s);
}

}  // namespace

void applyColorTransform(cairo_surface_t* s, const ColorTransform& ct) {
    View v = viewOf(s);
    if (v.w == 0 || v.h == 0) return;
    cairo_surface_flush(s);
    // Lookup tables per channel: value -> transformed value.
    uint8_t lr[256], lg[256], lb[256], la[256];
    for (int i = 0; i < 256; ++i) {
        lr[i] = ColorTransform::clampChannel(i * ct.redMultiplier + ct.redOffset);
        lg[i] = ColorTransform::clampChannel(i * ct.greenMultiplier + ct.greenOffset);
        lb[i] = ColorTransform::clampChannel(i * ct.blueMultiplier + ct.blueOffset);
        la[i] = ColorTransform::clampChannel(i * ct.alphaMultiplier + ct.alphaOffset);
    }
    for (int y = 0; y < v.h; ++y) {
        uint32_t* row = v.row(y);
        for (int x = 0; x < v.w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 0) continue;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 255) {
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            const uint32_t A = la[a];
            row[x] = (A << 24) | (div255(lr[r] * A) << 16) | (div255(lg[g] * A) << 8) | div255(lb[b] * A);
        }
    }
    cairo_surface_mark_dirty(s);
}

int filterReach(const FilterList& filters, double scale) {
    double reach = 0;
    for (const Filter& f : filters) {
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const int q = std::max(1, clampQuality(x.quality));
            double r = q * (std::max(x.blurX, x.blurY) * scale / 2.0 + 1);
            if constexpr (std::is_same_v<T, DropShadowFilter>) {
                if (!x.inner) r += std::fabs(x.distance) * scale;
            }
            if constexpr (!std::is_same_v<T, BlurFilter>) {
                if (x.inner) r = 0;  // inner effects stay inside the picture
            }
            reach += r;  // filters stack: each one works on the previous result
        }, f);
    }
    return static_cast<int>(std::ceil(reach)) + (filters.empty() ? 0 : 1);
}

void applyFilter(cairo_surface_t* s, const Filter& f, double scale) {
    if (!s || !(scale > 0) || !std::isfinite(scale)) return;
    if (auto* b = std::get_if<BlurFilter>(&f)) {
        View v = viewOf(s);
        if (v.w == 0 || v.h == 0) return;
        cairo_surface_flush(s);
        boxBlur(v.data, v.w, v.h, v.stride, 4, 4, std::max(0.0, b->blurX) * scale,
                std::max(0.0, b->blurY) * scale, clampQuality(b->quality), 0);
        cairo_surface_mark_dirty(s);
        return;
    }
    ShadowParams sp;
    if (auto* d = std::get_if<DropShadowFilter>(&f)) {
        sp.color = d->color;
        sp.alpha = d->alpha;
        sp.blurX = std::max(0.0, d->blurX) * scale;
        sp.blurY = std::max(0.0, d->blurY) * scale;
        sp.strength = d->strength;
        sp.quality = d->quality;
        const double ang = d->angle * M_PI / 180.0;
        sp.dx = static_cast<int>(std::lround(std::cos(ang) * d->distance * scale));
        sp.dy = static_cast<int>(std::lround(std::sin(ang) * d->distance * scale));
        sp.inner = d->inner;
        sp.knockout = d->knockout;
        sp.hideObject = d->hideObject;
    } else if (auto* g = std::get_if<GlowFilter>(&f)) {
        sp.color = g->color;
        sp.alpha = g->alpha;
        sp.blurX = std::max(0.0, g->blurX) * scale;
        sp.blurY = std::max(0.0, g->blurY) * scale;
        sp.strength = g->strength;
        sp.quality = g->quality;
        sp.inner = g->inner;
        sp.knockout = g->knockout;
    }
    shadow(s, sp);
}

}  // namespace rt::render
