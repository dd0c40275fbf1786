// The per-pixel colour transform: every pixel as the plain formula gives it
// (un-premultiplied by rounding division, each channel through the
// transform, rounded and clamped, premultiplied again), empty pixels left
// empty, and the coloured copy the same pixels as colouring in place.
#include <gtest/gtest.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/PixelOps.h"

namespace rt::render {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface blank(int w, int h) {
    // Cairo clears a new image surface, so anything not painted later has alpha 0. The deleter
    // travels with the pointer and releases the surface.
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
}

// Opaque bars, a half-transparent disc over them, soft edges and empty space.
Surface drawing() {
    Surface s = blank(64, 48);
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
    cairo_rectangle(cr, 4, 4, 30, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.95);
    // The half-pixel origin leaves the edges of this bar partly covered, which gives partial alpha
    // where they lie over empty space.
    cairo_rectangle(cr, 20.5, 10.5, 30, 30);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.3, 0.9, 0.4, 0.45);
    cairo_arc(cr, 40, 24, 17, 0, 6.2832);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read through the raw pointer.
    cairo_surface_flush(s.get());
    return s;
}

uint32_t* row(cairo_surface_t* s, int y) {
    // The stride is in bytes and may exceed width * 4, so the offset is added before the cast to
    // 32-bit pixels.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s));
}

// The reference result for one premultiplied pixel, kept apart from the code under test so that
// both have to agree bit for bit.
uint32_t plainFormula(uint32_t p, const ColorTransform& ct) {
    const uint32_t a = p >> 24;
    // An empty pixel returns before the alpha offset is applied, so an offset of 100 can't make
    // empty space visible. This also keeps the division below from dividing by zero.
    if (a == 0) return p;
    // Adding a / 2 rounds the division to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 =
    // 128. The cap handles a channel larger than its alpha.
    auto unmul = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    const uint32_t r = unmul((p >> 16) & 0xFF), g = unmul((p >> 8) & 0xFF), b = unmul(p & 0xFF);
    // The new alpha comes first because the colours are premultiplied by it, not by the old one.
    // With multiplier 0.5 and offset 100, alpha 100 becomes 150, and a channel of 128 is then
    // stored as 128 * 150 / 255, rounded to 75.
    const uint32_t A = ColorTransform::clampChannel(a * ct.alphaMultiplier + ct.alphaOffset);
    auto mul = [A](uint32_t c) { return static_cast<uint32_t>(std::lround(c * A / 255.0)); };
    return (A << 24) | (mul(ColorTransform::clampChannel(r * ct.redMultiplier + ct.redOffset)) << 16) |
           (mul(ColorTransform::clampChannel(g * ct.greenMultiplier + ct.greenOffset)) << 8) |
           mul(ColorTransform::clampChannel(b * ct.blueMultiplier + ct.blueOffset));
}

ColorTransform make(double rm, double gm, double bm, double am, double ro, double go, double bo, double ao) {
    ColorTransform c;
    c.redMultiplier = rm, c.greenMultiplier = gm, c.blueMultiplier = bm, c.alphaMultiplier = am;
    c.redOffset = ro, c.greenOffset = go, c.blueOffset = bo, c.alphaOffset = ao;
    return c;
}

struct Case {
    std::string name;
    ColorTransform ct;
};

TEST(ColourPass, EveryPixelIsThePlainFormulaAndTheCopyMatchesColouringInPlace) {
    // The cases push channels below 0 and above 255, land on half values, and change alpha by
    // scaling and by offset, so rounding and clamping are both exercised.
    const std::vector<Case> cases = {
        {"a tint by offsets", make(1, 1, 1, 1, -40, -200, -200, 0)},
        {"a warm tint past white", make(1, 1, 1, 1, 195, 170, 140, 0)},
        {"halves and a half offset", make(0.5, 0.5, 0.5, 1, 0.5, 10.5, -0.5, 0)},
        {"a solid colour", ColorTransform::solid(0x336699)},
        {"faded", make(1, 0.8, 1.2, 0.55, 0, 0, 0, 0)},
        {"alpha raised", make(1, 1, 1, 0.5, 0, 0, 0, 100)},
        {"inverted", make(-1, -1, -1, 1, 255, 255, 255, 0)},
    };
    Surface source = drawing();
    const int w = cairo_image_surface_get_width(source.get()), h = cairo_image_surface_get_height(source.get());
    int opaque = 0, partial = 0, empty = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = row(source.get(), y)[x] >> 24;
            (a == 255 ? opaque : a == 0 ? empty : partial)++;
        }
    // Guards the drawing itself: without enough pixels of each kind, the comparisons below could
    // pass while leaving opaque, partial or empty pixels untested.
    ASSERT_GT(opaque, 100);
    ASSERT_GT(partial, 100);
    ASSERT_GT(empty, 100);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface inPlace = blank(w, h);
        cairo_surface_flush(inPlace.get());
        // Copied row by row, 4 bytes a pixel, so padding at the end of a row plays no part. Direct
        // writes need the flush before them and the mark-dirty after, or cairo may work from stale
        // contents.
        for (int y = 0; y < h; ++y) std::memcpy(row(inPlace.get(), y), row(source.get(), y), static_cast<size_t>(w) * 4);
        cairo_surface_mark_dirty(inPlace.get());
        applyColorTransform(inPlace.get(), c.ct);

        // The copy's destination starts as anything at all.
        Surface copy = blank(w, h);
        cairo_surface_flush(copy.get());
        // A pixel the copy fails to write keeps this value and shows up as a difference, so empty
        // source pixels must be written too, not skipped.
        for (int y = 0; y < h; ++y) std::fill(row(copy.get(), y), row(copy.get(), y) + w, 0xDEADBEEFu);
        cairo_surface_mark_dirty(copy.get());
        copyColorTransformed(source.get(), copy.get(), c.ct);

        int wrong = 0, differs = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The expected value is read from the source after both calls, and the source is
                // shared by the cases, so the copying call must leave it unchanged.
                const uint32_t expected = plainFormula(row(source.get(), y)[x], c.ct);
                // The counter moves only on a mismatch, because && stops early. The first three
                // are reported in detail and the rest are just counted.
                if (row(inPlace.get(), y)[x] != expected && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << row(inPlace.get(), y)[x]
                                  << " instead of " << expected;
                if (row(copy.get(), y)[x] != row(inPlace.get(), y)[x]) ++differs;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(differs, 0);
    }
}

}  // namespace
}  // namespace rt::render
