#include "platform/render/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Box blur of 8-bit samples in place: w x h pixels of `channels`
// interleaved bytes, rows `stride` bytes apart. Each pass averages n samples
// along x, then along y; for an even n the window leans left or up, and the
// other way on alternate passes, so the result stays centred. Samples
// outside read as `border`.
class PlaneBlur {
public:
    void run(uint8_t* p, int w, int h, int channels, int stride, int nx, int ny, int passes, int border) {
        for (int pass = 0; pass < passes; ++pass) {
            const bool lean = pass % 2 == 1;
            if (nx > 1) {
                int y = 0;
                if (channels == 1)
                    for (; y + 4 <= h; y += 4) rows4(p + static_cast<size_t>(y) * stride, stride, w, nx, lean, border);
                for (; y < h; ++y)
                    channels == 4 ? row<4>(p + static_cast<size_t>(y) * stride, w, nx, lean, border)
                                  : row<1>(p + static_cast<size_t>(y) * stride, w, nx, lean, border);
            }
            // Down the columns every byte of a row is its own sample line.
            if (ny > 1) columns(p, w * channels, h, stride, ny, lean, border);
        }
    }

private:
    static void window(int n, bool lean, int& left, int& right) {
        left = n / 2;
        right = n - 1 - left;
        if (n % 2 == 0 && lean) std::swap(left, right);
    }

    template <int C>
    void row(uint8_t* r, int w, int n, bool lean, int border) {
        int left, right;
        window(n, lean, left, right);
        padded_.resize(static_cast<size_t>(w + n) * C);
        const auto start = padded_.begin() + static_cast<size_t>(left) * C;
        std::fill(padded_.begin(), start, static_cast<uint8_t>(border));
        const auto end = std::copy(r, r + static_cast<size_t>(w) * C, start);
        std::fill(end, padded_.end(), static_cast<uint8_t>(border));
        const uint32_t mul = ((1u << 16) + n / 2) / n;
        uint32_t sum[C] = {};
        const uint8_t* q = padded_.data();
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < C; ++c) sum[c] += q[k * C + c];
        for (int i = 0; i < w; ++i) {
            for (int c = 0; c < C; ++c) {
                r[i * C + c] = static_cast<uint8_t>(std::min<uint32_t>(255, (sum[c] * mul + (1u << 15)) >> 16));
                sum[c] += q[(i + n) * C + c];
                sum[c] -= q[i * C + c];
            }
        }
    }

    // Four single-channel rows at once, each as row<1> does it: their
    // running sums do not wait on one another, so they advance side by side.
    void rows4(uint8_t* p, int stride, int w, int n, bool lean, int border) {
        int left, right;
        window(n, lean, left, right);
        const size_t len = static_cast<size_t>(w + n);
        padded_.resize(len * 4);
        for (int k = 0; k < 4; ++k) {
            const uint8_t* src = p + static_cast<size_t>(k) * stride;
            uint8_t* q = padded_.data() + k * len;
            std::fill(q, q + left, static_cast<uint8_t>(border));
            std::copy(src, src + w, q + left);
            std::fill(q + left + w, q + len, static_cast<uint8_t>(border));
        }
        const uint32_t mul = ((1u << 16) + n / 2) / n;
        auto out = [mul](uint32_t sum) {
            return static_cast<uint8_t>(std::min<uint32_t>(255, (sum * mul + (1u << 15)) >> 16));
        };
        const uint8_t *q0 = padded_.data(), *q1 = q0 + len, *q2 = q1 + len, *q3 = q2 + len;
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 0; k < n; ++k) {
            s0 += q0[k];
            s1 += q1[k];
            s2 += q2[k];
            s3 += q3[k];
        }
        uint8_t *r0 = p, *r1 = r0 + stride, *r2 = r1 + stride, *r3 = r2 + stride;
        for (int i = 0; i < w; ++i) {
            r0[i] = out(s0);
            r1[i] = out(s1);
            r2[i] = out(s2);
            r3[i] = out(s3);
            s0 += q0[i + n] - q0[i];
            s1 += q1[i + n] - q1[i];
            s2 += q2[i + n] - q2[i];
            s3 += q3[i + n] - q3[i];
        }
    }

    // Down the columns. Each output row needs the rows from `left` above to
    // `right` below as they were: the rows above it are already written, so
    // the last left + 1 of them are kept, as they were, in a ring.
    void columns(uint8_t* p, int bytes, int h, int stride, int n, bool lean, int border) {
        int left, right;
        window(n, lean, left, right);
        const int ring = left + 1;
        copy_.resize(static_cast<size_t>(bytes) * ring);
        sums_.assign(bytes, 0);
        const uint32_t mul = ((1u << 16) + n / 2) / n;
        auto rowAt = [&](int y) -> const uint8_t* {
            return (y < 0 || y >= h) ? nullptr : p + static_cast<size_t>(y) * stride;
        };
        uint32_t* sums = sums_.data();
        for (int k = -left; k <= right; ++k) {
            const uint8_t* src = rowAt(k);
            if (src)
                for (int x = 0; x < bytes; ++x) sums[x] += src[x];
            else
                for (int x = 0; x < bytes; ++x) sums[x] += border;
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* out = p + static_cast<size_t>(y) * stride;
            uint8_t* kept = copy_.data() + static_cast<size_t>(y % ring) * bytes;
            std::copy(out, out + bytes, kept);
            for (int x = 0; x < bytes; ++x)
                out[x] = static_cast<uint8_t>(std::min<uint32_t>(255, (sums[x] * mul + (1u << 15)) >> 16));
            // Row y + 1 + right is not written yet; row y - left is in the
            // ring (its slot is taken only by row y + 1).
            const uint8_t* add = rowAt(y + 1 + right);
            const uint8_t* sub = y - left >= 0 ? copy_.data() + static_cast<size_t>((y - left) % ring) * bytes : nullptr;
            if (add && sub) {
                for (int x = 0; x < bytes; ++x) sums[x] += add[x] - sub[x];
            } else if (add) {
                for (int x = 0; x < bytes; ++x) sums[x] += add[x] - border;
            } else if (sub) {
                for (int x = 0; x < bytes; ++x) sums[x] += border - sub[x];
            }
        }
    }

    std::vector<uint8_t> padded_, copy_;
    std::vector<uint32_t> sums_;
};

int boxSize(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

int clampQuality(int q) { return std::clamp(q, 0, 15); }

// Past three passes a repeated box blur is already close to a gaussian:
// more passes only widen it. They are run as three passes of the box that
// spreads as far (the same variance), at a fifth of the work for quality 15.
constexpr int kMaxPasses = 3;
int equivalentBox(int n, int passes) {
    if (passes <= kMaxPasses) return n;
    const double variance = passes * (static_cast<double>(n) * n - 1) / kMaxPasses + 1;
    return std::max(1, static_cast<int>(std::lround(std::sqrt(variance))));
}

// Boxes wider than this blur a picture shrunk by a whole factor first: the
// result of so wide a blur is smooth, so it is enlarged again with no
// visible loss, and the work no longer grows with the blur.
constexpr int kMaxBox = 64;

// Averages blocks of kx x ky samples (outside the picture: border).
std::vector<uint8_t> shrink(const uint8_t* p, int w, int h, int channels, int stride, int kx, int ky,
                            int border, int& sw, int& sh) {
    sw = (w + kx - 1) / kx;
    sh = (h + ky - 1) / ky;
    std::vector<uint8_t> out(static_cast<size_t>(sw) * sh * channels);
    std::vector<uint32_t> sums(static_cast<size_t>(sw) * channels);
    const uint32_t block = static_cast<uint32_t>(kx * ky);
    for (int by = 0; by < sh; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = by * ky; y < (by + 1) * ky; ++y) {
            if (y >= h) {
                for (auto& v : sums) v += static_cast<uint32_t>(border * kx);
                continue;
            }
            const uint8_t* row = p + static_cast<size_t>(y) * stride;
            for (int bx = 0; bx < sw; ++bx) {
                uint32_t* sum = sums.data() + static_cast<size_t>(bx) * channels;
                const int x0 = bx * kx, x1 = std::min(w, x0 + kx);
                for (const uint8_t* q = row + static_cast<size_t>(x0) * channels;
                     q < row + static_cast<size_t>(x1) * channels; q += channels)
                    for (int c = 0; c < channels; ++c) sum[c] += q[c];
                if (x1 - x0 < kx)
                    for (int c = 0; c < channels; ++c) sum[c] += static_cast<uint32_t>(border * (kx - (x1 - x0)));
            }
        }
        uint8_t* o = out.data() + static_cast<size_t>(by) * sw * channels;
        for (size_t i = 0; i < sums.size(); ++i) o[i] = static_cast<uint8_t>((sums[i] + block / 2) / block);
    }
    return out;
}

// Enlarges the small plane back over the picture, bilinearly.
void enlarge(const std::vector<uint8_t>& small, int sw, int sh, uint8_t* p, int w, int h, int channels,
             int stride, int kx, int ky) {
    std::vector<int> x0(w);
    std::vector<uint16_t> tx(w);  // weight of the right sample, in 1/256
    for (int x = 0; x < w; ++x) {
        const double f = std::max(0.0, (x + 0.5) / kx - 0.5);
        x0[x] = std::min(sw - 1, static_cast<int>(f));
        tx[x] = x0[x] + 1 < sw ? static_cast<uint16_t>(std::lround((f - x0[x]) * 256)) : 0;
    }
    // The two small rows an output row falls between, mixed once per row:
    // the same sums as mixing each output pixel's four samples, in fewer steps.
    std::vector<uint32_t> mixed(static_cast<size_t>(sw) * channels);
    for (int y = 0; y < h; ++y) {
        const double f = std::max(0.0, (y + 0.5) / ky - 0.5);
        const int y0 = std::min(sh - 1, static_cast<int>(f));
        const int y1 = std::min(sh - 1, y0 + 1);
        const uint32_t ty = static_cast<uint32_t>(std::lround((f - y0) * 256));
        const uint8_t* r0 = small.data() + static_cast<size_t>(y0) * sw * channels;
        const uint8_t* r1 = small.data() + static_cast<size_t>(y1) * sw * channels;
        for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = r0[i] * (256u - ty) + r1[i] * ty;
        uint8_t* out = p + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            const size_t a = static_cast<size_t>(x0[x]) * channels;
            const size_t b = tx[x] ? a + channels : a;
            const uint32_t right = tx[x], left = 256u - right;
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t>(x) * channels + c] =
                    static_cast<uint8_t>((mixed[a + c] * left + mixed[b + c] * right + 32768u) >> 16);
        }
    }
}

// How a plane's blur runs: the box sizes and passes after the equivalences
// above, and the whole factor the plane is shrunk by first (1: not shrunk).
struct BlurPlan {
    int nx = 1, ny = 1, passes = 0, kx = 1, ky = 1;
    bool none() const { return passes <= 0 || (nx <= 1 && ny <= 1); }
    // The box sizes on the shrunk plane.
    int smallX() const { return kx == 1 ? nx : boxSize(double(nx) / kx); }
    int smallY() const { return ky == 1 ? ny : boxSize(double(ny) / ky); }
    // Pixel-passes: every sweep over the plane counts its pixels.
    uint64_t work(int w, int h) const {
        if (none() || w <= 0 || h <= 0) return 0;
        const uint64_t sw = static_cast<uint64_t>((w + kx - 1) / kx), sh = static_cast<uint64_t>((h + ky - 1) / ky);
        const uint64_t sweeps = static_cast<uint64_t>(passes) * ((smallX() > 1) + (smallY() > 1));
        const uint64_t resample = kx == 1 && ky == 1 ? 0 : 2ull * w * h;  // shrink, then enlarge
        return sw * sh * sweeps + resample;
    }
};

BlurPlan planBlur(int nx, int ny, int passes) {
    BlurPlan p;
    if (passes <= 0 || (nx <= 1 && ny <= 1)) return p;
    p.nx = equivalentBox(nx, passes);
    p.ny = equivalentBox(ny, passes);
    p.passes = std::min(passes, kMaxPasses);
    p.kx = p.nx > kMaxBox ? (p.nx + kMaxBox - 1) / kMaxBox : 1;
    p.ky = p.ny > kMaxBox ? (p.ny + kMaxBox - 1) / kMaxBox : 1;
    return p;
}

// The blur of one plane as the filters ask for it, at bounded cost.
void blurPlane(uint8_t* p, int w, int h, int channels, int stride, const BlurPlan& plan, int border) {
    if (plan.none()) return;
    static PlaneBlur scratch;  // its buffers serve every blur of the frame
    if (plan.kx == 1 && plan.ky == 1) {
        scratch.run(p, w, h, channels, stride, plan.nx, plan.ny, plan.passes, border);
        return;
    }
    int sw = 0, sh = 0;
    auto small = shrink(p, w, h, channels, stride, plan.kx, plan.ky, border, sw, sh);
    scratch.run(small.data(), sw, sh, channels, sw * channels, plan.smallX(), plan.smallY(), plan.passes, border);
    enlarge(small, sw, sh, p, w, h, channels, stride, plan.kx, plan.ky);
}

// A premultiplied pixel times k / 255, two channels at a time.
inline uint32_t scalePx(uint32_t px, uint32_t k) {
    uint32_t rb = (px & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((px >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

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
    // The drawn part: the bounds of the pixels with some alpha.
    int bx0 = w, bx1 = -1, by0 = h, by1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = v.row(y);
        uint32_t any = 0;  // a plain sweep first: most empty rows end here
        for (int x = 0; x < w; ++x) any |= r[x];
        if ((any >> 24) == 0) continue;
        by0 = std::min(by0, y);
        by1 = y;
        // Only a pixel past the bounds found so far moves them.
        int x = 0;
        while (x < bx0 && (r[x] >> 24) == 0) ++x;
        bx0 = x;
        const int stopRight = std::max(bx1, bx0 - 1);
        int last = w - 1;
        while (last > stopRight && (r[last] >> 24) == 0) --last;
        if (last > stopRight) bx1 = last;
    }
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
    static std::vector<uint8_t> plane;  // scratch, reused from shadow to shadow
    plane.resize(static_cast<size_t>(pw) * ph);
    uint8_t* a = plane.data();
    for (int y = 0; y < ph; ++y) {
        const uint32_t* r = v.row(py0 + y) + px0;
        uint8_t* o = a + static_cast<size_t>(y) * pw;
        if (sp.inner)
            for (int x = 0; x < pw; ++x) o[x] = static_cast<uint8_t>(255 - (r[x] >> 24));
        else
            for (int x = 0; x < pw; ++x) o[x] = static_cast<uint8_t>(r[x] >> 24);
    }
    blurPlane(a, pw, ph, 1, pw, sp.blur, border);

    const double strength = std::max(0.0, sp.strength);
    const double alpha = std::isfinite(sp.alpha) ? std::clamp(sp.alpha, 0.0, 1.0) : 0.0;
    // Shadow alpha per blurred value, strengthened and clamped.
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i) {
        double sv = std::min(255.0, i * strength);
        lut[i] = static_cast<uint8_t>(roundHalfAway(sv * alpha));
    }
    // The shadow's premultiplied pixel for each blurred value.
    const uint32_t cr = (sp.color >> 16) & 0xFF, cg = (sp.color >> 8) & 0xFF, cb = sp.color & 0xFF;
    uint32_t shadowPx[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t A = lut[i];
        shadowPx[i] = (A << 24) | (div255(cr * A) << 16) | (div255(cg * A) << 8) | div255(cb * A);
    }
    const uint32_t outside = shadowPx[border];
    enum class Mode { Under, Knockout, Alone, Atop, Inside };
    const Mode mode = !sp.inner ? (sp.knockout ? Mode::Knockout : sp.hideObject ? Mode::Alone : Mode::Under)
                                : (sp.knockout || sp.hideObject ? Mode::Inside : Mode::Atop);
    // Sums below never carry between channels: premultiplied channels stay
    // at or below their alpha, and the alphas add up to at most 255.
    auto compose = [](Mode m, uint32_t p, uint32_t sh) -> uint32_t {
        const uint32_t pa = p >> 24, sa = sh >> 24;
        switch (m) {
            case Mode::Under: return pa == 255 || sa == 0 ? p : p + scalePx(sh, 255 - pa);
            case Mode::Knockout: return scalePx(sh, 255 - pa);
            case Mode::Alone: return sh;
            case Mode::Atop: return sa == 0 ? p : scalePx(sh, pa) + scalePx(p, 255 - sa);
            case Mode::Inside: return scalePx(sh, pa);
        }
        return p;
    };
    // What can change: the drawn part and the blurred plane where it moved to.
    const int ux0 = std::max(0, std::min(bx0, px0 + sp.dx)), ux1 = std::min(w, std::max(bx1 + 1, px1 + sp.dx));
    const int uy0 = std::max(0, std::min(by0, py0 + sp.dy)), uy1 = std::min(h, std::max(by1 + 1, py1 + sp.dy));
    if (ux0 >= ux1 || uy0 >= uy1) {
        cairo_surface_mark_dirty(s);
        return;
    }
    static std::vector<uint32_t> line;
    line.resize(static_cast<size_t>(ux1 - ux0));
    // Shadow columns x0..x1 of the changing span read the plane.
    const int x0 = std::clamp(px0 + sp.dx, ux0, ux1), x1 = std::clamp(px1 + sp.dx, x0, ux1);
    for (int y = uy0; y < uy1; ++y) {
        // The shadow row under this one, shifted, with `outside` past the plane.
        const int ay = y - sp.dy - py0;
        if (ay >= 0 && ay < ph) {
            const uint8_t* arow = a + static_cast<size_t>(ay) * pw - px0 - sp.dx;
            std::fill(line.begin(), line.begin() + (x0 - ux0), outside);
            for (int x = x0; x < x1; ++x) line[x - ux0] = shadowPx[arow[x]];
            std::fill(line.begin() + (x1 - ux0), line.end(), outside);
        } else {
            std::fill(line.begin(), line.end(), outside);
        }
        uint32_t* row = v.row(y) + ux0;
        const int n = ux1 - ux0;
        switch (mode) {
            case Mode::Under: for (int x = 0; x < n; ++x) row[x] = compose(Mode::Under, row[x], line[x]); break;
            case Mode::Knockout: for (int x = 0; x < n; ++x) row[x] = compose(Mode::Knockout, row[x], line[x]); break;
            case Mode::Alone: std::copy(line.begin(), line.end(), row); break;
            case Mode::Atop: for (int x = 0; x < n; ++x) row[x] = compose(Mode::Atop, row[x], line[x]); break;
            case Mode::Inside: for (int x = 0; x < n; ++x) row[x] = compose(Mode::Inside, row[x], line[x]); break;
        }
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
    for (int y = 0; y < in.h; ++y) {
        const uint32_t* src = in.row(y);
        uint32_t* row = out.row(y);
        for (int x = 0; x < in.w; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                row[x] = p;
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
