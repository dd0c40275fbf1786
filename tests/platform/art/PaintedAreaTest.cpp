// A turned raster's paint clipped to where the raster has some leaves every
// pixel as the whole paint makes it, and is only taken where that is known.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/art/PaintedArea.h"
#include "platform/art/VectorArt.h"
#include "platform/core/DisplayObject.h"

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface image(int w, int h) { return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy}; }

// A raster with empty margins, two blobs apart and, in some, paint reaching
// its edge (where the bilinear filter reads past it).
Surface raster(std::mt19937& rng, bool edge) {
    std::uniform_real_distribution<double> u(0, 1);
    const int w = 60 + static_cast<int>(rng() % 180), h = 60 + static_cast<int>(rng() % 180);
    Surface s = image(w, h);
    Context c(cairo_create(s.get()), cairo_destroy);
    cairo_set_source_rgba(c.get(), u(rng), u(rng), u(rng), 0.3 + 0.7 * u(rng));
    cairo_arc(c.get(), w * 0.3, h * 0.4, std::min(w, h) * 0.2, 0, 2 * M_PI);
    cairo_fill(c.get());
    cairo_set_source_rgba(c.get(), u(rng), u(rng), u(rng), 1);
    cairo_arc(c.get(), w * 0.8, h * 0.7, std::min(w, h) * 0.15, 0, 2 * M_PI);
    cairo_fill(c.get());
    if (edge) {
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
    if (p.priorClip) {
        cairo_rectangle(cr.get(), p.cx, p.cy, p.cw, p.ch);
        cairo_clip(cr.get());
    }
    cairo_set_matrix(cr.get(), &p.m);
    const bool c = area && area->clip(cr.get(), p.m);
    if (clipped) *clipped = c;
    cairo_set_source_surface(cr.get(), r, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(d.get());
    return d;
}

bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<size_t>(h) * stride) == 0;
}

cairo_matrix_t turned(double angle, double scale, double x, double y) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                      scale * std::cos(angle), x, y);
    return m;
}

TEST(PaintedAreaTest, ClippedTurnedPaintsKeepEveryPixel) {
    std::mt19937 rng(14);
    std::uniform_real_distribution<double> u(0, 1);
    int clippedCount = 0;
    for (int t = 0; t < 200; ++t) {
        Surface r = raster(rng, t % 3 == 0);
        const rt::PaintedArea area = rt::PaintedArea::of(r.get());
        Paint p;
        // Small turns as the vendor leans, larger ones, a quarter turn.
        const double angle = t % 10 == 0 ? M_PI / 2 : (u(rng) - 0.5) * (t % 2 ? 0.12 : 0.8);
        p.m = turned(angle, 0.75 + u(rng) * 0.9, u(rng) * 200 - 20, u(rng) * 200 - 20);
        p.priorClip = t % 4 == 1;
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
    const Case cases[] = {
        {"turned", turned(0.05, 0.9, 40, 20), false, true},
        {"only scaled (pixman's scaling paths round by the box)", scaled, false, false},
        {"a turn lost in fixed point", turned(1e-7, 0.9, 40, 20), false, false},
        {"a clip of two rectangles", turned(0.05, 0.9, 40, 20), true, false},
    };
    for (const Case& c : cases) {
        Surface d = image(420, 420);
        Context cr(cairo_create(d.get()), cairo_destroy);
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
            rt::RenderContext ctx{cr.get(), 1, 300, 300, k == 1};
            art->renderContent(ctx);
            cr.reset();
            cairo_surface_flush(out[k].get());
        }
        EXPECT_TRUE(samePixels(out[0].get(), out[1].get())) << "angle " << angle;
    }
}

}  // namespace
