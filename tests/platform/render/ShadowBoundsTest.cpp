// A drop shadow or glow works only on the drawn part of its picture and as
// far as its blur spreads: the result must not depend on how much empty
// space surrounds the drawing, in any mode.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/PixelOps.h"

namespace rt::render {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A half-transparent disc and a solid bar, drawn `margin` pixels in from
// the corner of an otherwise empty picture.
Surface drawing(int margin) {
    const int size = 50 + 2 * margin;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(s.get());
    cairo_translate(cr, margin, margin);
    cairo_set_source_rgba(cr, 0.8, 0.2, 0.1, 0.6);
    cairo_arc(cr, 20, 22, 15, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.9, 1.0);
    cairo_rectangle(cr, 28, 8, 18, 36);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s.get());
    return s;
}

uint32_t pixel(cairo_surface_t* s, int x, int y) {
    const uint8_t* d = cairo_image_surface_get_data(s);
    return reinterpret_cast<const uint32_t*>(d + static_cast<size_t>(y) * cairo_image_surface_get_stride(s))[x];
}

struct Case {
    std::string name;
    Filter filter;
};

DropShadowFilter drop(double distance, double angle, double blur, int quality) {
    DropShadowFilter d;
    d.color = 0x202020;
    d.distance = distance;
    d.angle = angle;
    d.blurX = blur;
    d.blurY = blur * 0.6;
    d.quality = quality;
    d.alpha = 0.8;
    return d;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"shadow under", drop(6, 45, 8, 2)});
    out.push_back({"shadow up and left", drop(9, 225, 5, 1)});
    out.push_back({"unblurred shadow", drop(4, 90, 0, 1)});
    auto knock = drop(5, 30, 6, 3);
    knock.knockout = true;
    out.push_back({"knockout", knock});
    auto alone = drop(5, 60, 6, 2);
    alone.hideObject = true;
    out.push_back({"shadow alone", alone});
    auto inner = drop(4, 45, 10, 2);
    inner.inner = true;
    out.push_back({"inner shadow", inner});
    auto innerKnock = inner;
    innerKnock.knockout = true;
    out.push_back({"inner knockout", innerKnock});
    GlowFilter glow;
    glow.color = 0xFFCC00;
    glow.quality = 3;
    out.push_back({"glow", glow});
    GlowFilter innerGlow = glow;
    innerGlow.inner = true;
    out.push_back({"inner glow", innerGlow});
    auto endless = drop(3, 45, 4, 1);
    endless.strength = std::numeric_limits<double>::infinity();
    out.push_back({"infinite strength", endless});
    return out;
}

// The same drawing with a faint dot in two opposite corners, so that its
// drawn part is the whole picture and every pixel goes through the filter.
Surface dotted(int margin) {
    Surface s = drawing(margin);
    const int size = cairo_image_surface_get_width(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    uint8_t* d = cairo_image_surface_get_data(s.get());
    reinterpret_cast<uint32_t*>(d)[0] = 0x01000000u;
    reinterpret_cast<uint32_t*>(d + static_cast<size_t>(size - 1) * stride)[size - 1] = 0x01000000u;
    cairo_surface_mark_dirty(s.get());
    return s;
}

TEST(ShadowBounds, EveryModeGivesThePixelsOfAFilterOverTheWholePicture) {
    constexpr int kMargin = 90;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Surface bounded = drawing(kMargin), whole = dotted(kMargin), plain = drawing(kMargin);
        applyFilter(bounded.get(), c.filter, 1.0);
        applyFilter(whole.get(), c.filter, 1.0);
        cairo_surface_flush(bounded.get());
        cairo_surface_flush(whole.get());
        // Around the drawing, beyond every blur and offset here and far
        // from the dots.
        int mismatches = 0, changed = 0;
        for (int y = kMargin - 40; y < kMargin + 90; ++y)
            for (int x = kMargin - 40; x < kMargin + 90; ++x) {
                const uint32_t p = pixel(bounded.get(), x, y);
                mismatches += p != pixel(whole.get(), x, y);
                changed += p != pixel(plain.get(), x, y);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(changed, 100);  // the filter did show
    }
}

TEST(ShadowBounds, AnEmptyPictureStaysEmpty) {
    for (const Case& c : cases()) {
        if (c.name == "infinite strength") continue;  // there even empty alpha shows
        SCOPED_TRACE(c.name);
        Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30), &cairo_surface_destroy);
        applyFilter(s.get(), c.filter, 1.0);
        cairo_surface_flush(s.get());
        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) lit += pixel(s.get(), x, y) != 0;
        EXPECT_EQ(lit, 0);
    }
}

}  // namespace
}  // namespace rt::render
