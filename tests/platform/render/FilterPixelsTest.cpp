// The filters' pixels against a plain, slow form written here: every blur
// pass a box average of the samples in its window (outside the plane: the
// border), rounded as the renderer rounds; the shadow's alpha over the
// whole picture, strengthened, coloured and combined per channel. Pictures,
// sizes, offsets, strengths, qualities and modes are drawn from seeded
// random streams, so any shortcut the fast form takes (skipped spans, the
// drawn part, vector loops) must give the same bytes everywhere.
#include <gtest/gtest.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/PixelOps.h"

namespace rt::render {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The stride is a count of bytes and may exceed w * 4, so the offset is added to the byte pointer
// before the cast. Read and write through this only between a cairo flush and a mark_dirty, or
// cairo may not see the same pixels.
uint32_t* row(cairo_surface_t* s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

// ---- The plain form -------------------------------------------------------

// A plane of samples with `channels` interleaved bytes per pixel.
struct Plane {
    // Samples lie row by row with the channels side by side, so v must hold w * h * channels
    // entries before at() is used. They are ints, which lets the sums below run without casts at
    // each step.
    int w = 0, h = 0, channels = 1;
    std::vector<int> v;
    int& at(int x, int y, int c) { return v[(static_cast<size_t>(y) * w + x) * channels + c]; }
    // Unlike at(), this accepts any coordinate: whatever lies outside the plane reads as the
    // border value, which is how windows reach past the edges.
    int get(int x, int y, int c, int border) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return border;
        return v[(static_cast<size_t>(y) * w + x) * channels + c];
    }
};

int boxOf(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

// More than three passes are three passes of the box with the same variance.
int threePassBox(int n, int passes) {
    if (passes <= 3) return n;
    // A box of n samples has variance (n * n - 1) / 12 and variances add over passes, so three
    // boxes of width m match when m * m = passes * (n * n - 1) / 3 + 1. For n = 10 and 15 passes
    // that is 496, whose root rounds to 22. A box of 1 stays 1.
    const double variance = passes * (static_cast<double>(n) * n - 1) / 3 + 1;
    return std::max(1, static_cast<int>(std::lround(std::sqrt(variance))));
}

// One box pass of n samples along x (dx = 1) or y: the window leans left
// or up for an even n, the other way on odd passes.
Plane boxPass(const Plane& in, int n, bool alongX, bool lean, int border) {
    // The window holds n samples including the centre. For n = 4 it spans 2 to the left and 1 to
    // the right, or 1 and 2 once swapped, so the half-sample shifts of two successive passes
    // cancel. An odd n is symmetric and needs no swap.
    int left = n / 2, right = n - 1 - left;
    if (n % 2 == 0 && lean) std::swap(left, right);
    // The reciprocal of n in 1/65536, rounded; the renderer's bytes depend on this rounding, so a
    // true division could differ by one. For n = 3 it is 21845, and a sum of 765 still comes back
    // as 255. As sum is at most 255 * n, the product stays near 255 * 65536 and fits 32 bits.
    const uint32_t mul = ((1u << 16) + n / 2) / n;
    // The result goes to a separate plane because later windows still need the unaveraged samples
    // of in.
    Plane out = in;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int c = 0; c < in.channels; ++c) {
                uint32_t sum = 0;
                for (int k = -left; k <= right; ++k)
                    sum += alongX ? in.get(x + k, y, c, border) : in.get(x, y + k, c, border);
                out.at(x, y, c) = static_cast<int>(std::min<uint32_t>(255, (sum * mul + (1u << 15)) >> 16));
            }
    return out;
}

Plane boxBlur(Plane p, int nx, int ny, int passes, int border) {
    for (int pass = 0; pass < passes; ++pass) {
        // Both axes are run within a pass, x first, and both lean by the pass's parity. Every box
        // rounds to whole bytes, so doing all x passes before the y passes could change the
        // result.
        if (nx > 1) p = boxPass(p, nx, true, pass % 2 == 1, border);
        if (ny > 1) p = boxPass(p, ny, false, pass % 2 == 1, border);
    }
    return p;
}

// Block averages of kx x ky samples.
Plane shrunk(const Plane& in, int kx, int ky, int border) {
    Plane out;
    // Sizes round up so that a partial block at the right or bottom still gets a sample. With w =
    // 10 and kx = 4 there are 3 columns, and the last averages x 8 to 11, where 10 and 11 read as
    // border.
    out.w = (in.w + kx - 1) / kx;
    out.h = (in.h + ky - 1) / ky;
    out.channels = in.channels;
    out.v.assign(static_cast<size_t>(out.w) * out.h * in.channels, 0);
    const uint32_t block = static_cast<uint32_t>(kx * ky);
    for (int by = 0; by < out.h; ++by)
        for (int bx = 0; bx < out.w; ++bx)
            for (int c = 0; c < in.channels; ++c) {
                uint32_t sum = 0;
                for (int y = by * ky; y < (by + 1) * ky; ++y)
                    for (int x = bx * kx; x < (bx + 1) * kx; ++x) sum += in.get(x, y, c, border);
                // Divides by the full block even at the edges, since the border samples were added
                // to the sum; half a block is added first to round to nearest.
                out.at(bx, by, c) = static_cast<int>((sum + block / 2) / block);
            }
    return out;
}

// Bilinear enlargement with weights in 1/256, the rows mixed first.
void enlarged(const Plane& small, Plane& out, int kx, int ky) {
    auto place = [](int i, int k, int n, int& i0, uint32_t& t) {
        // Lines up pixel centres between the two sizes. For k = 4, pixel 5 sits at 5.5 / 4 - 0.5 =
        // 0.875, so it takes sample 0 with a weight of 224 / 256 towards sample 1. Pixels before
        // the first sample's centre are held at 0.
        const double f = std::max(0.0, (i + 0.5) / k - 0.5);
        i0 = std::min(n - 1, static_cast<int>(f));
        t = static_cast<uint32_t>(std::lround((f - i0) * 256));
    };
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            int x0, y0;
            uint32_t tx, ty;
            place(x, kx, small.w, x0, tx);
            place(y, ky, small.h, y0, ty);
            // The last column has no right neighbour, and get() would return 0 there and darken
            // the edge, so its weight is dropped. Rows need no such step: y1 is held at the last
            // row, which then mixes with itself.
            if (x0 + 1 >= small.w) tx = 0;
            const int x1 = tx ? x0 + 1 : x0, y1 = std::min(small.h - 1, y0 + 1);
            for (int c = 0; c < out.channels; ++c) {
                auto mix = [&](int xs) {
                    return static_cast<uint32_t>(small.get(xs, y0, c, 0)) * (256 - ty) +
                           static_cast<uint32_t>(small.get(xs, y1, c, 0)) * ty;
                };
                // The row mix is kept unrounded, so rounding happens once, here. The two weights
                // multiply to 65536 in total, and 255 * 65536 + 32768 fits 32 bits.
                out.at(x, y, c) = static_cast<int>((mix(x0) * (256 - tx) + mix(x1) * tx + 32768u) >> 16);
            }
        }
}

// The blur a filter asks for, as the renderer plans it.
struct Blur {
    // As constructed this means no blur: blurred() leaves the plane alone when passes is 0.
    int nx = 1, ny = 1, passes = 0;
};

Blur blurFor(double blurX, double blurY, int quality, double scale) {
    // The cap applies before scaling, so at scale 2 a box can still reach 510 samples. NaN and
    // infinity count as 0, because clamp would let NaN through.
    auto clampBlur = [](double b) { return std::isfinite(b) ? std::clamp(b, 0.0, 255.0) : 0.0; };
    const int q = std::clamp(quality, 0, 15);
    Blur b;
    if (q <= 0) return b;
    const int nx = boxOf(clampBlur(blurX) * scale), ny = boxOf(clampBlur(blurY) * scale);
    if (nx <= 1 && ny <= 1) return b;
    // The boxes are widened by the full quality while the passes stop at 3; changing one without
    // the other would alter the blur's spread. Blur 255 at quality 15 and scale 1 becomes 3 passes
    // of 570.
    b.nx = threePassBox(nx, q);
    b.ny = threePassBox(ny, q);
    b.passes = std::min(q, 3);
    return b;
}

// Boxes wider than 64 blur a copy shrunk by a whole factor.
void blurred(Plane& p, const Blur& b, int border) {
    if (b.passes <= 0 || (b.nx <= 1 && b.ny <= 1)) return;
    // Each axis picks its own factor: 64 stays whole, 65 is halved. A box of 570 gives 633 / 64 =
    // 9, and the shrunk copy is then blurred with a box of 570 / 9, rounded to 63.
    const int kx = b.nx > 64 ? (b.nx + 63) / 64 : 1, ky = b.ny > 64 ? (b.ny + 63) / 64 : 1;
    if (kx == 1 && ky == 1) {
        p = boxBlur(p, b.nx, b.ny, b.passes, border);
        return;
    }
    const int sx = kx == 1 ? b.nx : boxOf(double(b.nx) / kx), sy = ky == 1 ? b.ny : boxOf(double(b.ny) / ky);
    const Plane small = boxBlur(shrunk(p, kx, ky, border), sx, sy, b.passes, border);
    // p still has its full size here, which tells enlarged() how many pixels to write; its old
    // samples are no longer needed, as small is a separate plane.
    enlarged(small, p, kx, ky);
}

// Divides by 255 exactly and rounds to nearest, so 255 is the identity and 128 times 128 gives 64.
uint32_t times(uint32_t channel, uint32_t k) { return static_cast<uint32_t>(std::lround(channel * k / 255.0)); }

// A premultiplied pixel times k / 255, channel by channel.
uint32_t scaled(uint32_t px, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= times((px >> shift) & 0xFF, k) << shift;
    return out;
}

// Channels are capped one by one: two products rounded up can pass 255, and the excess would
// otherwise carry into the next channel.
uint32_t added(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(255, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
    return out;
}

// The offsets dx and dy are already scaled, whole picture pixels, whereas blurX and blurY are
// unscaled and go through blurFor() with the scale.
struct Shadow {
    uint32_t color = 0;
    double alpha = 1, strength = 1, blurX = 0, blurY = 0;
    int quality = 1, dx = 0, dy = 0;
    bool inner = false, knockout = false, hideObject = false;
};

void plainShadow(cairo_surface_t* s, const Shadow& sh, double scale) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // An inner shadow is cast by what surrounds the object, so alpha is inverted and the area
    // outside the picture, being empty, counts as 255. The same border must serve the blur and the
    // offset lookup below.
    const int border = sh.inner ? 255 : 0;
    Plane a;
    a.w = w, a.h = h;
    a.v.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int alpha = static_cast<int>(row(s, y)[x] >> 24);
            a.at(x, y, 0) = sh.inner ? 255 - alpha : alpha;
        }
    blurred(a, blurFor(sh.blurX, sh.blurY, sh.quality, scale), border);
    const double strength = std::max(0.0, sh.strength);
    const double alpha = std::isfinite(sh.alpha) ? std::clamp(sh.alpha, 0.0, 1.0) : 0.0;
    auto shadowPixel = [&](int value) {
        // With infinite strength a sample of 0 gives NaN, and std::min then returns its first
        // argument, 255. Swapping the arguments would change those pixels. Colour is multiplied by
        // A, so the shade is premultiplied like the picture.
        const uint32_t A = static_cast<uint32_t>(std::lround(std::min(255.0, value * strength) * alpha));
        return (A << 24) | (times((sh.color >> 16) & 0xFF, A) << 16) | (times((sh.color >> 8) & 0xFF, A) << 8) |
               times(sh.color & 0xFF, A);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reading at x - dx moves the shadow right by dx: with dx = 5, pixel 12 takes sample
            // 7. The alpha plane was copied out beforehand, so writing the picture in place does
            // not disturb later pixels.
            const uint32_t p = row(s, y)[x], shade = shadowPixel(a.get(x - sh.dx, y - sh.dy, 0, border));
            const uint32_t pa = p >> 24, sa = shade >> 24;
            uint32_t out = p;
            if (!sh.inner) {
                // The shade shows where the object does not cover: at object alpha 128 a full
                // shade leaves 127. The last case adds the object itself, 128 + 127 = 255, which
                // is the object drawn over its shadow.
                if (sh.knockout) out = scaled(shade, 255 - pa);
                else if (sh.hideObject) out = shade;
                else if (pa != 255 && sa != 0) out = added(p, scaled(shade, 255 - pa));
            } else if (sh.knockout || sh.hideObject) {
                // Within the object, knocking it out and hiding it come to the same thing: the
                // shade cut to the object's alpha.
                out = scaled(shade, pa);
            } else if (sa != 0) {
                // The shade lies over the object but is cut to its shape, so the object's alpha is
                // kept up to rounding: alpha 200 under shade 100 gives 78 + 122 = 200.
                out = added(scaled(shade, pa), scaled(p, 255 - sa));
            }
            row(s, y)[x] = out;
        }
}

void plainBlur(cairo_surface_t* s, const BlurFilter& f, double scale) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Plane p;
    p.w = w, p.h = h, p.channels = 4;
    p.v.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) p.at(x, y, c) = static_cast<int>((row(s, y)[x] >> (8 * c)) & 0xFF);
    // Alpha is blurred as a fourth channel beside the premultiplied colours, and the border is 0
    // because nothing is painted outside the picture.
    blurred(p, blurFor(f.blurX, f.blurY, f.quality, scale), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t px = 0;
            for (int c = 0; c < 4; ++c) px |= static_cast<uint32_t>(p.at(x, y, c)) << (8 * c);
            row(s, y)[x] = px;
        }
}

// ---- Random pictures and filters ------------------------------------------

struct Random {
    // The draws use this generator directly because the standard fixes its sequence, but not that
    // of its distributions. Adding, removing or reordering a draw changes all the cases after it.
    std::mt19937 gen;
    explicit Random(uint32_t seed) : gen(seed) {}
    // Both ends are included, and hi must not be below lo. The remainder is taken unsigned and lo
    // added afterwards, so negative ranges such as -10 to 5 work.
    int between(int lo, int hi) { return static_cast<int>(gen() % static_cast<uint32_t>(hi - lo + 1)) + lo; }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must not be empty. Repeating a value raises its odds: 1 listed three times among
    // six comes up about half the time.
    template <class T>
    T pick(const std::vector<T>& from) { return from[static_cast<size_t>(between(0, static_cast<int>(from.size()) - 1))]; }
};

// Premultiplied paint on an empty picture: soft-edged discs and bars drawn
// by cairo, opaque blocks, a few stray pixels, with margins of any size.
Surface picture(Random& rnd) {
    const int w = rnd.between(1, 150), h = rnd.between(1, 120);
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
    // Zero shapes is allowed, so some pictures are empty or hold just the stray pixels, which
    // exercises sparse and blank input.
    const int shapes = rnd.between(0, 4);
    cairo_t* cr = cairo_create(s.get());
    for (int i = 0; i < shapes; ++i) {
        const double r = rnd.between(0, 255) / 255.0, g = rnd.between(0, 255) / 255.0, b = rnd.between(0, 255) / 255.0;
        cairo_set_source_rgba(cr, r, g, b, rnd.chance(50) ? 1.0 : rnd.between(1, 255) / 255.0);
        // The fractions keep shapes off the pixel grid, so their edges get partial alpha; a
        // rectangle with x floored has sharp left and right sides but soft top and bottom.
        const double x = rnd.between(-10, w + 5) + 0.3, y = rnd.between(-10, h + 5) + 0.6;
        if (rnd.chance(50))
            cairo_arc(cr, x, y, rnd.between(1, 40) + 0.5, 0, 6.2832);
        else
            cairo_rectangle(cr, rnd.chance(50) ? std::floor(x) : x, y, rnd.between(1, 60), rnd.between(1, 50));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo must finish its drawing before the pixels are written directly, and be told of those
    // writes afterwards.
    cairo_surface_flush(s.get());
    for (int i = rnd.between(0, 6); i > 0; --i) {
        // Green is drawn from 0 to a, since a premultiplied channel may not exceed its alpha.
        const uint32_t a = static_cast<uint32_t>(rnd.between(1, 255));
        row(s.get(), rnd.between(0, h - 1))[rnd.between(0, w - 1)] =
            (a << 24) | (static_cast<uint32_t>(rnd.between(0, static_cast<int>(a))) << 8);
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

Surface copyOf(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Surface c(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
    cairo_surface_flush(c.get());
    // Copies just the w * 4 bytes of pixels in a row, so padding and stride do not matter. The
    // source must already be flushed; only the new surface is flushed here.
    for (int y = 0; y < h; ++y) std::memcpy(row(c.get(), y), row(s, y), static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(c.get());
    return c;
}

// Covers sizes that round to no blur, odd and even boxes, and with 90 and 255 at scale 1 the boxes
// over 64 that go through the shrunk copy.
double blurSize(Random& rnd) { return rnd.pick<double>({0, 0.4, 1, 1.6, 2, 3, 4, 5, 7, 10, 16, 23, 40, 90, 255}); }

// Counts the pixels where the two pictures differ and names the first.
int differences(cairo_surface_t* got, cairo_surface_t* want, std::string& first) {
    // The size is taken from got alone, so both pictures must be equally large. When nothing
    // differs, first is left as it was.
    const int w = cairo_image_surface_get_width(got), h = cairo_image_surface_get_height(got);
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (row(got, y)[x] != row(want, y)[x] && n++ == 0) {
                std::ostringstream o;
                o << "at " << x << "," << y << " of " << w << "x" << h << ": " << std::hex << row(got, y)[x]
                  << " instead of " << row(want, y)[x];
                first = o.str();
            }
    return n;
}

// Filters a copy of the picture and the plain form another, expects the
// same bytes, and tells whether the filter changed the picture at all.
template <class Plain>
bool sameAsPlain(cairo_surface_t* source, const Filter& f, double scale, Plain plainForm) {
    // Both forms work in place, so each gets its own copy and source stays as the yardstick for
    // the last comparison. That comparison uses the plain result, so the caller's count of changed
    // pictures does not depend on the renderer.
    Surface fast = copyOf(source), plain = copyOf(source);
    applyFilter(fast.get(), f, scale);
    cairo_surface_flush(fast.get());
    plainForm(plain.get());
    std::string first, unused;
    EXPECT_EQ(differences(fast.get(), plain.get(), first), 0) << first;
    return differences(plain.get(), source, unused) > 0;
}

TEST(FilterPixels, ShadowsAndGlowsGiveThePlainFormsBytes) {
    Random rnd(20261228);
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
        Surface source = picture(rnd);
        const double scale = rnd.pick<double>({1, 1, 1, 0.5, 1.5, 2});
        Shadow sh;
        sh.color = static_cast<uint32_t>(rnd.between(0, 0xFFFFFF));
        sh.alpha = rnd.pick<double>({1, 1, 0.8, 0.35, 0, 1.7});
        sh.strength = rnd.pick<double>({1, 2, 0.6, 4, 20, 0, 255, std::numeric_limits<double>::infinity()});
        sh.blurX = blurSize(rnd);
        sh.blurY = rnd.chance(50) ? sh.blurX : blurSize(rnd);
        sh.quality = rnd.pick<int>({1, 1, 2, 3, 0, 4, 15});
        sh.inner = rnd.chance(40);
        sh.knockout = rnd.chance(20);
        Filter f;
        std::ostringstream name;
        if (rnd.chance(70)) {
            DropShadowFilter d;
            d.distance = rnd.between(-12, 25) * 0.7;
            d.angle = rnd.between(0, 359);
            d.hideObject = rnd.chance(20);
            const double ang = d.angle * M_PI / 180.0;
            // The offset is scaled first and rounded last: distance 7 at 90 degrees and scale 2
            // gives 0,14. A negative distance casts the shadow the opposite way.
            sh.dx = static_cast<int>(std::lround(std::cos(ang) * d.distance * scale));
            sh.dy = static_cast<int>(std::lround(std::sin(ang) * d.distance * scale));
            sh.hideObject = d.hideObject;
            d.color = sh.color, d.alpha = sh.alpha, d.strength = sh.strength, d.blurX = sh.blurX, d.blurY = sh.blurY;
            d.quality = sh.quality, d.inner = sh.inner, d.knockout = sh.knockout;
            f = d;
            name << "drop shadow by " << sh.dx << "," << sh.dy;
        } else {
            // For a glow, sh keeps its zero offset and hideObject stays false, so plainShadow()
            // treats it as a shadow straight under the object.
            GlowFilter g;
            g.color = sh.color, g.alpha = sh.alpha, g.strength = sh.strength, g.blurX = sh.blurX, g.blurY = sh.blurY;
            g.quality = sh.quality, g.inner = sh.inner, g.knockout = sh.knockout;
            f = g;
            name << "glow";
        }
        name << " #" << i << " blur " << sh.blurX << "x" << sh.blurY << " q" << sh.quality << " scale " << scale
             << " strength " << sh.strength << " alpha " << sh.alpha << (sh.inner ? " inner" : "")
             << (sh.knockout ? " knockout" : "") << (sh.hideObject ? " hidden" : "");
        // Attaches the case's parameters to a failure reported inside sameAsPlain(), which
        // otherwise names just the pixel.
        SCOPED_TRACE(name.str());
        shown += sameAsPlain(source.get(), f, scale, [&](cairo_surface_t* p) { plainShadow(p, sh, scale); });
    }
    EXPECT_GT(shown, 250);  // most cases change their picture, so they test something
}

TEST(FilterPixels, BlursGiveThePlainFormsBytes) {
    Random rnd(7041);
    int shown = 0;
    for (int i = 0; i < 120; ++i) {
        Surface source = picture(rnd);
        const double scale = rnd.pick<double>({1, 1, 0.5, 2});
        BlurFilter f;
        f.blurX = blurSize(rnd);
        f.blurY = rnd.chance(50) ? f.blurX : blurSize(rnd);
        f.quality = rnd.pick<int>({1, 2, 3, 0, 5, 15});
        SCOPED_TRACE("blur #" + std::to_string(i) + " " + std::to_string(f.blurX) + "x" + std::to_string(f.blurY) +
                     " q" + std::to_string(f.quality) + " scale " + std::to_string(scale));
        shown += sameAsPlain(source.get(), f, scale, [&](cairo_surface_t* p) { plainBlur(p, f, scale); });
    }
    // Not all 120 cases can count: quality 0, sizes that round to a box of 1 and blank pictures
    // leave the source as it was. The floor guards against the cases drifting to mostly such ones.
    EXPECT_GT(shown, 50);
}

}  // namespace
}  // namespace rt::render
