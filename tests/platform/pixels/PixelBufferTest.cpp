/*
 * Checks PixelBuffer's creation, pixel access, rectangle and channel operations, Cairo drawing and
 * PNG export. Colours go in and come out as unpremultiplied 0xAARRGGBB. Two probes recur:
 * version() is read before and after a call to see whether it counted as a change, and
 * getColorBoundsRect searches the whole buffer, so a stray pixel outside the expected area fails
 * too.
 */
#include "platform/pixels/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <functional>
#include <limits>

namespace rt {
// This has to sit in the namespace of IRect, outside the unnamed one, for GoogleTest to find it by
// argument lookup. A failed comparison then prints {2,3 5x6} instead of raw bytes.
void PrintTo(const IRect& r, std::ostream* os) {
    *os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
}
namespace {

TEST(PixelBuffer, RejectsInvalidSizesWithClearError) {
    struct Case { int w, h; } cases[] = {{0, 1}, {1, 0}, {-3, 4}, {8193, 1}, {1, 8193}, {0, 0}};
    for (auto c : cases) {
        // ADD_FAILURE is reached only when create returns normally. The message must name the size
        // as it was asked for, for example "PixelBuffer: invalid size -3x4".
        try {
            PixelBuffer::create(c.w, c.h);
            ADD_FAILURE() << c.w << "x" << c.h << " was accepted";
        } catch (const PixelError& e) {
            EXPECT_EQ(std::string(e.what()), "PixelBuffer: invalid size " + std::to_string(c.w) +
                                                 "x" + std::to_string(c.h));
        }
    }
    // The largest side itself is allowed: 8192 passes where 8193 was refused above.
    auto edge = PixelBuffer::create(PixelBuffer::kMaxSide, 1);
    EXPECT_EQ(edge->width(), 8192);
}

TEST(PixelBuffer, FillColourAndOpaqueAlpha) {
    auto t = PixelBuffer::create(3, 2, true, 0x80FF0000);
    EXPECT_TRUE(t->transparent());
    EXPECT_EQ(t->getPixel32(2, 1), 0x80FF0000u);
    // getPixel gives the same colour with the alpha byte cleared.
    EXPECT_EQ(t->getPixel(2, 1), 0x00FF0000u);

    // An opaque buffer replaces the given alpha with 0xFF, both in the initial fill and in
    // setPixel32. The colour is not darkened by the dropped alpha: 0x10ABCDEF reads back as
    // 0xFFABCDEF.
    auto o = PixelBuffer::create(3, 2, false, 0x00123456);
    EXPECT_FALSE(o->transparent());
    EXPECT_EQ(o->getPixel32(0, 0), 0xFF123456u);
    o->setPixel32(1, 1, 0x10ABCDEF);
    EXPECT_EQ(o->getPixel32(1, 1), 0xFFABCDEFu);
}

TEST(PixelBuffer, PixelsOutsideReadZeroAndIgnoreWrites) {
    auto b = PixelBuffer::create(4, 4, true, 0xFF000000);
    const uint64_t v = b->version();
    // One position just beyond each edge: left, top, right and bottom.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
        b->setPixel32(x, y, 0xFFFFFFFF);
        EXPECT_EQ(b->getPixel32(x, y), 0u);
    }
    EXPECT_EQ(b->version(), v);
    // The buffer is still black all over, so a write at x = 4 did not slip into the next row.
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFF000000), (IRect{0, 0, 4, 4}));
}

TEST(PixelBuffer, UnpremultipliedRoundTrip) {
    auto b = PixelBuffer::create(1, 1);
    // Values that survive premultiplication exactly, and alpha 0 which drops colour.
    struct Case { uint32_t in, out; } cases[] = {
        {0xFF123456, 0xFF123456}, {0x80FF0000, 0x80FF0000}, {0x00FFFFFF, 0x00000000},
        {0xFF000000, 0xFF000000}, {0x01FF00FF, 0x01FF00FF}};
    // At alpha 0x80, red 255 is stored as 128 and comes back as 128 * 255 / 128 = 255. At alpha 1
    // it is stored as 1 and still returns 255.
    for (auto c : cases) {
        b->setPixel32(0, 0, c.in);
        EXPECT_EQ(b->getPixel32(0, 0), c.out) << std::hex << c.in;
    }
    // Low alpha loses colour precision but stays close.
    b->setPixel32(0, 0, 0x40336699);
    // At alpha 0x40 a premultiplied channel has just the levels 0 to 64, each worth about 4 of
    // 255, hence the tolerance. 0x33 is 51, which becomes about 13 and returns as about 52.
    const uint32_t p = b->getPixel32(0, 0);
    EXPECT_EQ(p >> 24, 0x40u);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x33, 4);
    EXPECT_NEAR(int(p & 0xFF), 0x99, 4);
}

TEST(PixelBuffer, EveryModificationChangesVersion) {
    auto b = PixelBuffer::create(8, 8);
    auto other = PixelBuffer::create(8, 8);
    // Versions differ between two new buffers of the same size, so a version also tells buffers
    // apart.
    EXPECT_NE(b->version(), other->version());
    // The edits run in this order on the same buffer, and a failure names the index from 0, so
    // "edit 5" is the scroll. markDirty touches no pixel itself and must still give a new version.
    std::vector<std::function<void()>> edits = {
        [&] { b->setPixel32(1, 1, 0xFF00FF00); },
        [&] { b->setPixel(2, 2, 0x00FF00); },
        [&] { b->fillRect({0, 0, 2, 2}, 0xFF0000FF); },
        [&] { b->copyPixels(*other, other->rect(), 0, 0); },
        [&] { b->copyChannel(*other, other->rect(), 0, 0, channel::RED, channel::BLUE); },
        [&] { b->scroll(1, 1); },
        [&] { b->markDirty(); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        const uint64_t before = b->version();
        edits[i]();
        EXPECT_NE(b->version(), before) << "edit " << i;
    }
    // A clone has equal pixels but a version of its own.
    EXPECT_NE(b->clone()->version(), b->version());
}

TEST(PixelBuffer, FillRectClipsToBuffer) {
    auto b = PixelBuffer::create(4, 4, true, 0);
    // The rectangle covers x from -2 to 1 and y from -2 to 0, which leaves two pixels of row 0.
    b->fillRect({-2, -2, 4, 3}, 0xFFFF0000);
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000), (IRect{0, 0, 2, 1}));
    b->fillRect({10, 10, 5, 5}, 0xFF00FF00);  // wholly outside
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00), IRect{});
}

TEST(PixelBuffer, CopyPixelsReplaceOrMerge) {
    auto src = PixelBuffer::create(2, 2, true, 0x80FF0000);
    auto dst = PixelBuffer::create(2, 2, true, 0xFF0000FF);
    // Without merging, the source's alpha replaces the target's as well, so the opaque blue is
    // gone.
    dst->copyPixels(*src, src->rect(), 0, 0, false);
    EXPECT_EQ(dst->getPixel32(0, 0), 0x80FF0000u);

    dst->fillRect(dst->rect(), 0xFF0000FF);
    // Alpha 0x80 leaves 255 - 128 = 127 parts of the blue, which is 0x7F, beside a red of 0x80.
    dst->copyPixels(*src, src->rect(), 0, 0, true);
    // Half red over opaque blue.
    EXPECT_EQ(dst->getPixel32(1, 1), 0xFF80007Fu);

    // Over a transparent target the merge keeps the source.
    auto clear = PixelBuffer::create(2, 2, true, 0);
    clear->copyPixels(*src, src->rect(), 0, 0, true);
    EXPECT_EQ(clear->getPixel32(0, 0), 0x80FF0000u);

    // Into an opaque buffer a replace keeps the colour at full alpha.
    auto opaque = PixelBuffer::create(2, 2, false, 0xFF000000);
    opaque->copyPixels(*src, src->rect(), 0, 0, false);
    // Red is back at 0xFF. A value of 0x80 would mean that the premultiplied red had been kept as
    // it was.
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFFFF0000u);
}

TEST(PixelBuffer, CopyPixelsClipsBothSides) {
    auto src = PixelBuffer::create(4, 4, true, 0);
    src->setPixel32(0, 0, 0xFF000001);
    src->setPixel32(3, 3, 0xFF000002);
    struct Case {
        IRect srcRect; int dx, dy; int x, y; uint32_t expect;
    } cases[] = {
        {{0, 0, 4, 4}, 2, 2, 2, 2, 0xFF000001},      // lands partly outside: (0,0) still copied
        {{0, 0, 4, 4}, -3, -3, 0, 0, 0xFF000002},    // only the far corner lands inside
        {{-2, -2, 4, 4}, 0, 0, 2, 2, 0xFF000001},    // source rect starts outside the source
        {{3, 3, 5, 5}, 1, 1, 1, 1, 0xFF000002},
    };
    for (const auto& c : cases) {
        auto dst = PixelBuffer::create(4, 4, true, 0);
        dst->copyPixels(*src, c.srcRect, c.dx, c.dy);
        EXPECT_EQ(dst->getPixel32(c.x, c.y), c.expect) << c.srcRect.x << "," << c.dx;
        // The mask looks at alpha alone, so the 1x1 result proves that no other opaque pixel was
        // copied.
        EXPECT_EQ(dst->getColorBoundsRect(0xFF000000, 0xFF000000), (IRect{c.x, c.y, 1, 1}));
    }
}

TEST(PixelBuffer, RectanglesAtTheEndsOfIntAreClippedNotOverflowed) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    auto b = PixelBuffer::create(4, 4, true, 0);
    auto src = PixelBuffer::create(4, 4, true, 0xFF00FF00);
    b->fillRect({kMin, kMin, kMax, kMax}, 0xFFFF0000);  // ends at -2: nothing inside
    // 2 + kMax does not fit in an int, yet the part inside, columns and rows 2 and 3, must still
    // be filled.
    b->fillRect({2, 2, kMax, kMax}, 0xFF0000FF);
    b->copyPixels(*src, {kMin, kMin, kMax, kMax}, 0, 0);
    b->copyPixels(*src, src->rect(), kMax, kMax);
    b->copyPixels(*src, src->rect(), kMin, kMin, true);
    b->copyChannel(*src, {0, 0, kMax, kMax}, kMin, 0, channel::GREEN, channel::RED);
    // kMin has no positive counterpart in an int, so negating the offset would overflow. The
    // content moves wholly outside and the old pixels stay.
    b->scroll(kMin, kMax);
    // Across all the calls above, the second fill alone may have left a trace: no red, blue in its
    // 2x2 corner, no green.
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000), IRect{});
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFF0000FF), (IRect{2, 2, 2, 2}));
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00), IRect{});
}

TEST(PixelBuffer, ScrollMovesContentAndKeepsUncoveredPixels) {
    auto b = PixelBuffer::create(4, 3, false, 0);
    // Each pixel records its own position, x in the green byte and y in the blue one, so (3,2)
    // holds 0xFF000302.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) b->setPixel32(x, y, 0xFF000000u | (x << 8) | y);
    b->scroll(1, 1);
    EXPECT_EQ(b->getPixel32(1, 1), 0xFF000000u);
    // This pixel came from (2,1). Source and target overlap, and copying rows from the top down
    // would read row 1 after it was overwritten and give 0xFF000100 here.
    EXPECT_EQ(b->getPixel32(3, 2), 0xFF000201u);
    EXPECT_EQ(b->getPixel32(0, 0), 0xFF000000u);   // uncovered: unchanged
    EXPECT_EQ(b->getPixel32(3, 0), 0xFF000300u);   // uncovered row keeps its old pixels
    // The second scroll works on the result of the first. (2,2) then held what began at (1,1),
    // which is 0xFF000101.
    b->scroll(-2, 0);
    EXPECT_EQ(b->getPixel32(0, 2), 0xFF000101u);   // what was at (2,2) after the first scroll
}

TEST(PixelBuffer, CopyChannel) {
    auto src = PixelBuffer::create(2, 1, true, 0xFF402010);
    src->setPixel32(1, 0, 0xFFC00000);
    auto dst = PixelBuffer::create(2, 1, true, 0xFF000000);
    // The red values 0x40 and 0xC0 become the alpha of the two pixels.
    dst->copyChannel(*src, src->rect(), 0, 0, channel::RED, channel::ALPHA);
    EXPECT_EQ(dst->getPixel32(0, 0) >> 24, 0x40u);
    EXPECT_EQ(dst->getPixel32(1, 0) >> 24, 0xC0u);
    // Restores full alpha, which the first copy changed, so the next check sees the green
    // channel's change alone.
    dst->fillRect(dst->rect(), 0xFF000000);
    dst->copyChannel(*src, src->rect(), 0, 0, channel::BLUE, channel::GREEN);
    EXPECT_EQ(dst->getPixel32(0, 0), 0xFF001000u);

    // Alpha into an opaque buffer and channel masks with several bits do nothing.
    auto opaque = PixelBuffer::create(2, 1, false, 0xFF112233);
    const uint64_t v = opaque->version();
    opaque->copyChannel(*src, src->rect(), 0, 0, channel::RED, channel::ALPHA);
    opaque->copyChannel(*src, src->rect(), 0, 0, channel::RED | channel::GREEN, channel::BLUE);
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFF112233u);
    // A copy that does nothing must not count as a change either.
    EXPECT_EQ(opaque->version(), v);
}

TEST(PixelBuffer, ColorBoundsRect) {
    auto b = PixelBuffer::create(10, 10, true, 0xFFFFFFFF);
    b->setPixel32(2, 3, 0xFFFF0000);
    b->setPixel32(6, 8, 0xFFFF0011);
    // The mask leaves out blue, so both red pixels match. The box includes both ends: 6 - 2 + 1 =
    // 5 wide and 8 - 3 + 1 = 6 high.
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFF00, 0xFFFF0000, true), (IRect{2, 3, 5, 6}));
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000, true), (IRect{2, 3, 1, 1}));
    // With false the search is for pixels that do not match, here the same two that are not white.
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false), (IRect{2, 3, 5, 6}));
    EXPECT_EQ(b->getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true), IRect{});
    // Every pixel has alpha 0xFF, so none differs and the result is empty.
    EXPECT_EQ(b->getColorBoundsRect(0xFF000000, 0xFF000000, false), IRect{});
}

TEST(PixelBuffer, CloneIsIndependent) {
    auto a = PixelBuffer::create(3, 3, false, 0xFF336699);
    auto c = a->clone();
    // Writing to the clone must leave the original alone, while the clone's other pixels keep the
    // copied colour.
    c->setPixel32(0, 0, 0xFF000000);
    EXPECT_EQ(a->getPixel32(0, 0), 0xFF336699u);
    EXPECT_EQ(c->getPixel32(1, 1), 0xFF336699u);
    EXPECT_FALSE(c->transparent());
}

TEST(PixelBuffer, DrawingThroughCairoShowsAfterMarkDirty) {
    auto b = PixelBuffer::create(10, 10, false, 0xFFFFFFFF);
    {
        // The inner scope ends the Cairo context before the pixels are read.
        CairoPtr cr(cairo_create(b->surface()));
        cairo_set_source_rgba(cr.get(), 0, 0, 1, 0.5);
        cairo_rectangle(cr.get(), 0, 0, 5, 10);
        cairo_fill(cr.get());
    }
    const uint64_t v = b->version();
    b->markDirty();
    EXPECT_NE(b->version(), v);
    // Half-transparent blue over white keeps blue at 255 and halves red to about 127; the
    // tolerance of 1 allows for rounding.
    const uint32_t p = b->getPixel32(1, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int(p & 0xFF), 255, 1);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 127, 1);
    EXPECT_EQ(b->getPixel32(7, 7), 0xFFFFFFFFu);

    // Cairo clearing an opaque buffer leaves it black, never see-through.
    {
        CairoPtr cr(cairo_create(b->surface()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
    }
    b->markDirty();
    EXPECT_EQ(b->getPixel32(7, 7), 0xFF000000u);
}

TEST(PixelBuffer, FromSurfaceFormats) {
    // The test hands the surface over and does not destroy it afterwards, and the same goes for a8
    // below. In RGB24 the top byte is unused, so alpha has to read as 0xFF whatever it holds.
    auto rgb = PixelBuffer::fromSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2));
    EXPECT_FALSE(rgb->transparent());
    EXPECT_EQ(rgb->getPixel32(2, 1) >> 24, 0xFFu);

    // A8 stores alpha alone, so painting at full strength must show up as alpha 0xFF in a
    // transparent buffer.
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    {
        CairoPtr cr(cairo_create(a8));
        cairo_paint_with_alpha(cr.get(), 1.0);
    }
    auto fromA8 = PixelBuffer::fromSurface(a8);
    EXPECT_TRUE(fromA8->transparent());
    EXPECT_EQ(fromA8->getPixel32(3, 3) >> 24, 0xFFu);

    EXPECT_THROW(PixelBuffer::fromSurface(nullptr), PixelError);
    // 9000 is above the 8192 limit, so a surface Cairo itself can make is refused here.
    EXPECT_THROW(PixelBuffer::fromSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 9000, 1)),
                 PixelError);
    // A surface in error (negative size) is refused and still released.
    EXPECT_THROW(PixelBuffer::fromSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 1)),
                 PixelError);
}

TEST(PixelBuffer, PngExportRoundTrip) {
    auto b = PixelBuffer::create(5, 4, true, 0);
    b->setPixel32(1, 2, 0xFF102030);
    b->setPixel32(4, 3, 0x80FF0000);
    const auto png = b->encodePng();
    ASSERT_GT(png.size(), 8u);
    std::string err;
    auto back = decodePicture(png.data(), png.size(), &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 4);
    // Both sides are read through getPixel32, so the decoded picture must match the original at
    // each position, including the untouched transparent pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back->getPixel32(x, y), b->getPixel32(x, y));

    // The file goes into the build directory and is removed at once; just the reported success is
    // checked.
    const std::string path = std::string(HOGPILE_BINARY_DIR) + "/pixelbuffer_roundtrip.png";
    EXPECT_TRUE(b->savePng(path));
    std::remove(path.c_str());
    // A directory that does not exist must give false, not an exception.
    EXPECT_FALSE(b->savePng("/nonexistent-dir/x/y.png"));
}

}  // namespace
}  // namespace rt
