// A turned raster's paint clipped to where the raster has some leaves every
// pixel as the whole paint makes it, and is only taken where that is known.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/art/PaintedArea.h"
#include "platform/art/VectorArt.h"
#include "platform/core/DisplayObject.h"

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Cairo starts a new image fully transparent; the empty margins and the raster with no paint below
// rest on that.
Surface image(int w, int h) { return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy}; }

// A raster with empty margins, two blobs apart and, in some, paint reaching
// its edge (where the bilinear filter reads past it).
Surface raster(std::mt19937& rng, bool edge) {
    std::uniform_real_distribution<double> u(0, 1);
    const int w = 60 + static_cast<int>(rng() % 180), h = 60 + static_cast<int>(rng() % 180);
    Surface s = image(w, h);
    Context c(cairo_create(s.get()), cairo_destroy);
    cairo_set_source_rgba(c.get(), u(rng), u(rng), u(rng), 0.3 + 0.7 * u(rng));
    // The blobs sit at fixed fractions of the size: the first reaches at most from 0.1 to 0.5 of
    // the width, the second from 0.65 to 0.95, so they neither meet nor touch the edge at any
    // size.
    cairo_arc(c.get(), w * 0.3, h * 0.4, std::min(w, h) * 0.2, 0, 2 * M_PI);
    cairo_fill(c.get());
    cairo_set_source_rgba(c.get(), u(rng), u(rng), u(rng), 1);
    cairo_arc(c.get(), w * 0.8, h * 0.7, std::min(w, h) * 0.15, 0, 2 * M_PI);
    cairo_fill(c.get());
    if (edge) {
        // Three rows along the bottom, the full width, so paint meets the left, right and lower
        // edges.
        cairo_rectangle(c.get(), 0, h - 3, w, 3);
        cairo_fill(c.get());
    }
    cairo_surface_flush(s.get());
    return s;
}

struct Paint {
    cairo_matrix_t m;
    bool priorClip = false;  // one rectangle cutting through the drawing
    int cx = 0, cy = 0, cw = 0, ch = 0;
};

// The raster painted over a filled target, clipped to its paint or not;
// says whether the clip was taken.
Surface paint(cairo_surface_t* r, const rt::PaintedArea* area, const Paint& p, bool* clipped = nullptr) {
    Surface d = image(420, 420);
    Context cr(cairo_create(d.get()), cairo_destroy);
    cairo_set_source_rgba(cr.get(), 0.2, 0.5, 0.7, 1);
    cairo_paint(cr.get());
    // Set before the matrix, so the rectangle stays upright while the drawing turns.
    if (p.priorClip) {
        cairo_rectangle(cr.get(), p.cx, p.cy, p.cw, p.ch);
        cairo_clip(cr.get());
    }
    cairo_set_matrix(cr.get(), &p.m);
    // With no area the raster is painted whole, which gives the picture to compare against.
    const bool c = area && area->clip(cr.get(), p.m);
    if (clipped) *clipped = c;
    // The source takes on the matrix in force when it is set, so this has to follow
    // cairo_set_matrix or the raster would come out unturned.
    cairo_set_source_surface(cr.get(), r, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    // Drawing ends and is flushed before the pixels are read straight from memory.
    cr.reset();
    cairo_surface_flush(d.get());
    return d;
}

// Compares whole rows of bytes using a's height and stride, so b must have the same size and
// format.
bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<size_t>(h) * stride) == 0;
}

// Rotates by angle in radians, scales, then moves to x, y. With M_PI / 2 and scale 1 the point (1,
// 0) lands on (x, y + 1), which is clockwise on screen since y grows downwards.
cairo_matrix_t turned(double angle, double scale, double x, double y) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                      scale * std::cos(angle), x, y);
    return m;
}

TEST(PaintedAreaTest, ClippedTurnedPaintsKeepEveryPixel) {
    // A fixed seed gives the same cases on each run, so a failure reported by its number can be
    // repeated.
    std::mt19937 rng(14);
    std::uniform_real_distribution<double> u(0, 1);
    int clippedCount = 0;
    for (int t = 0; t < 200; ++t) {
        Surface r = raster(rng, t % 3 == 0);
        const rt::PaintedArea area = rt::PaintedArea::of(r.get());
        Paint p;
        // Small turns as the vendor leans, larger ones, a quarter turn.
        const double angle = t % 10 == 0 ? M_PI / 2 : (u(rng) - 0.5) * (t % 2 ? 0.12 : 0.8);
        // Scales run from 0.75 to 1.65 and offsets from -20 to 180, so a drawing can run over the
        // target's edges.
        p.m = turned(angle, 0.75 + u(rng) * 0.9, u(rng) * 200 - 20, u(rng) * 200 - 20);
        p.priorClip = t % 4 == 1;
        // Drawn in each round, used or not, so the random sequence does not depend on priorClip.
        p.cx = static_cast<int>(rng() % 200), p.cy = static_cast<int>(rng() % 200);
        p.cw = 40 + static_cast<int>(rng() % 200), p.ch = 40 + static_cast<int>(rng() % 200);
        bool clipped = false;
        Surface whole = paint(r.get(), nullptr, p);
        Surface fitted = paint(r.get(), &area, p, &clipped);
        clippedCount += clipped;
        ASSERT_TRUE(samePixels(whole.get(), fitted.get()))
            << "case " << t << ": angle " << angle << ", clipped " << clipped << ", prior clip " << p.priorClip;
    }
    // Most of them take the clip: the blobs leave most of each box empty.
    EXPECT_GT(clippedCount, 100);
}

TEST(PaintedAreaTest, TakenOnlyWhereItIsKnownToBeExact) {
    std::mt19937 rng(3);
    Surface r = raster(rng, false);
    const rt::PaintedArea area = rt::PaintedArea::of(r.get());
    struct Case {
        const char* what;
        cairo_matrix_t m;
        bool twoRects;
        bool taken;
    };
    cairo_matrix_t scaled;
    cairo_matrix_init(&scaled, 1.3, 0, 0, 1.3, 10, 10);
    // The turn of 1e-7 needs an off-diagonal term of 0.00000009, far below the 1/65536 step of
    // pixman's 16.16 matrices, so it rounds to none.
    const Case cases[] = {
        {"turned", turned(0.05, 0.9, 40, 20), false, true},
        {"only scaled (pixman's scaling paths round by the box)", scaled, false, false},
        {"a turn lost in fixed point", turned(1e-7, 0.9, 40, 20), false, false},
        {"a clip of two rectangles", turned(0.05, 0.9, 40, 20), true, false},
    };
    for (const Case& c : cases) {
        Surface d = image(420, 420);
        Context cr(cairo_create(d.get()), cairo_destroy);
        // Both rectangles go into one path, so the clip is their union with a gap from x = 100 to
        // 200, which no single rectangle describes.
        if (c.twoRects) {
            cairo_rectangle(cr.get(), 0, 0, 100, 420);
            cairo_rectangle(cr.get(), 200, 0, 100, 420);
            cairo_clip(cr.get());
        }
        EXPECT_EQ(area.clip(cr.get(), c.m), c.taken) << c.what;
    }
    // A raster with no paint has nothing to clip to.
    Surface empty = image(50, 50);
    EXPECT_TRUE(rt::PaintedArea::of(empty.get()).empty());
}

// The renderer's drawing of a turned drawing (clipped to its paint) against
// the plain one.
TEST(PaintedAreaTest, VectorArtDrawsTheSameWithTheRenderersClip) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='160'>"
        "<circle cx='50' cy='60' r='30' fill='#c04020'/><rect x='120' y='90' width='50' height='40' "
        "fill='#2040c0' fill-opacity='0.7'/></svg>";
    std::string err;
    auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), &err);
    ASSERT_TRUE(doc) << err;
    auto art = std::make_shared<rt::VectorArt>(doc, 1.0, 0, 0);
    for (const double angle : {-0.07, 0.03, 0.4}) {
        Surface out[2] = {image(300, 300), image(300, 300)};
        for (int k = 0; k < 2; ++k) {
            Context cr(cairo_create(out[k].get()), cairo_destroy);
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_paint(cr.get());
            const cairo_matrix_t m = turned(angle, 0.9, 60, 40);
            cairo_set_matrix(cr.get(), &m);
            // k == 1 turns the last member on, the one difference between the two pictures.
            rt::RenderContext ctx{cr.get(), 1, 300, 300, k == 1};
            art->renderContent(ctx);
            cr.reset();
            cairo_surface_flush(out[k].get());
        }
        EXPECT_TRUE(samePixels(out[0].get(), out[1].get())) << "angle " << angle;
    }
}

// The largest rectangle of fully opaque pixels, which a renderer lets hide
// what lies under a drawing.
TEST(PaintedAreaTest, FindsTheLargestFullyOpaqueRectangle) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 5>> fills;  // x, y, w, h, alpha
        rt::PaintedArea::Opaque expected;
    };
    // The L's arms hold 40 * 10 = 400 and 10 * 30 = 300 pixels, so the first wins. The cleared row
    // 12 leaves 12 rows above and 17 below, so the block starts at y = 13. An alpha of 0.99 is
    // stored below 255 and does not count.
    const std::vector<Case> cases = {
        {"all of it", {{0, 0, 40, 30, 1}}, {0, 0, 40, 30}},
        {"a block beside a faint stripe", {{10, 5, 20, 20, 1}, {32, 0, 8, 30, 0.5}}, {10, 5, 20, 20}},
        {"an L: the longer arm", {{0, 0, 40, 10, 1}, {0, 0, 10, 30, 1}}, {0, 0, 40, 10}},
        {"nearly opaque is not", {{0, 0, 40, 30, 0.99}}, {0, 0, 0, 0}},
        {"a faint pixel splits a block", {{0, 0, 40, 30, 1}, {0, 12, 40, 1, 0}}, {0, 13, 40, 17}},
    };
    for (const Case& c : cases) {
        Surface s = image(40, 30);
        Context cr(cairo_create(s.get()), cairo_destroy);
        for (const auto& f : c.fills) {
            // Both operators replace what is there. The default one blends, and a fill of alpha 0
            // would then leave the block whole.
            cairo_set_operator(cr.get(), f[4] == 0 ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(cr.get(), 0.3, 0.6, 0.2, f[4]);
            cairo_rectangle(cr.get(), f[0], f[1], f[2], f[3]);
            cairo_fill(cr.get());
        }
        cr.reset();
        cairo_surface_flush(s.get());
        const auto o = rt::PaintedArea::of(s.get()).opaque();
        // Area first: when no pixel is fully opaque the size is checked and the position is left
        // open.
        EXPECT_EQ(o.w * o.h, c.expected.w * c.expected.h) << c.name;
        if (c.expected.w > 0) {
            EXPECT_EQ(o.x, c.expected.x) << c.name;
            EXPECT_EQ(o.y, c.expected.y) << c.name;
            EXPECT_EQ(o.w, c.expected.w) << c.name;
            EXPECT_EQ(o.h, c.expected.h) << c.name;
        }
    }
}

// What a drawing says of its paint holds: an exact paint is the same
// under a clip, and its opaque rectangle comes out fully opaque.
TEST(PaintedAreaTest, VectorArtSaysWhereItsPaintIsExactAndOpaque) {
    // The rectangle is opaque and the circle is not, so an opaque area can come from the rectangle
    // alone.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='160'>"
        "<rect x='20' y='10' width='100' height='60' fill='#208040'/>"
        "<circle cx='150' cy='110' r='40' fill='#c04020' fill-opacity='0.6'/></svg>";
    std::string err;
    auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), &err);
    ASSERT_TRUE(doc) << err;
    auto art = std::make_shared<rt::VectorArt>(doc, 1.0, 0, 0);
    struct Case {
        const char* name;
        rt::Matrix m;
        bool exact;
    };
    // A shift of 30.4 puts the rectangle's left side between pixels (20 + 30.4 = 50.4), so the
    // pixels there are partly covered; a shift of 30 leaves it on a whole pixel.
    const std::vector<Case> cases = {
        {"whole pixels", rt::Matrix::translation(30, 20), true},
        {"between pixels", rt::Matrix::translation(30.4, 20), false},
        {"enlarged", rt::Matrix{1.5, 0, 0, 1.5, 10, 10}, false},
        {"turned", rt::Matrix::compose(40, 20, 1, 1, 5), false},
        {"shrunk: a resampled placement", rt::Matrix{0.3, 0, 0, 0.3, 30.3, 20.6}, true},
    };
    for (const Case& c : cases) {
        // No cairo context is needed to ask: contentPaint is handed a null one along with the
        // placement.
        rt::RenderContext probe{nullptr, 1, 300, 300, true};
        const rt::ContentPaint p = art->contentPaint(probe, c.m);
        EXPECT_EQ(p.exact, c.exact) << c.name;
        EXPECT_EQ(!p.opaque.empty(), c.exact) << c.name;
        Surface out[2] = {image(300, 300), image(300, 300)};
        for (int k = 0; k < 2; ++k) {
            Context cr(cairo_create(out[k].get()), cairo_destroy);
            if (k == 1) {
                // 47 to 108 across and 33 to 78 down. In the first case the rectangle lies at 50
                // to 150 by 30 to 90, so the clip cuts through it.
                cairo_rectangle(cr.get(), 47, 33, 61, 45);
                cairo_clip(cr.get());
            }
            cairo_matrix_t m;
            cairo_matrix_init(&m, c.m.a, c.m.b, c.m.c, c.m.d, c.m.tx, c.m.ty);
            cairo_set_matrix(cr.get(), &m);
            rt::RenderContext ctx{cr.get(), 1, 300, 300, true};
            art->renderContent(ctx);
            cr.reset();
            cairo_surface_flush(out[k].get());
        }
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels.
        auto px = [&](int k, int x, int y) {
            return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(out[k].get()) +
                                                     y * cairo_image_surface_get_stride(out[k].get()))[x];
        };
        for (int y = p.opaque.y; y < p.opaque.bottom(); ++y)
            for (int x = p.opaque.x; x < p.opaque.right(); ++x)
                ASSERT_EQ(px(0, x, y) >> 24, 0xFFu) << c.name << " at " << x << "," << y;
        // An inexact paint makes no promise about clips, so its pixels are not compared.
        if (!p.exact) continue;
        // Compared inside the clip alone, as the second picture has nothing outside it.
        for (int y = 33; y < 33 + 45; ++y)
            for (int x = 47; x < 47 + 61; ++x) ASSERT_EQ(px(0, x, y), px(1, x, y)) << c.name << " at " << x << "," << y;
    }
}

}  // namespace
