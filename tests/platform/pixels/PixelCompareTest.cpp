/*
 * Checks a picture comparison on two levels: directly between two buffers, where tolerance,
 * allowed count, size and premultiplied alpha decide the match, and against a golden file on disk.
 * The golden test is one sequence whose steps depend on each other: the file is absent, then
 * written under an environment variable, then matched, then mismatched by one changed pixel. It
 * works in its own directory, which it empties before and after, so leftovers from an earlier run
 * can't satisfy it.
 */
#include "platform/pixels/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace rt {
namespace {

TEST(PixelCompare, ToleranceAndAllowedCount) {
    auto a = PixelBuffer::create(10, 10, true, 0xFF808080);
    auto b = a->clone();
    b->setPixel32(3, 4, 0xFF838080);  // red off by 3
    b->setPixel32(7, 1, 0xFF808086);  // blue off by 6

    // The two edits differ by 3 and 6. A difference equal to the tolerance passes, so tolerance 3
    // leaves one differing pixel and 6 leaves none. At tolerance 2 both count, which matches when
    // two are allowed and fails when one is.
    struct Case { int tol, maxDiff; bool match; int differing; } cases[] = {
        {0, 0, false, 2}, {3, 0, false, 1}, {6, 0, true, 0}, {2, 2, true, 2}, {2, 1, false, 2},
    };
    for (auto c : cases) {
        PixelCompare cmp;
        cmp.tolerance = c.tol;
        cmp.maxDiffering = c.maxDiff;
        auto r = cmp.compare(*a, *b);
        EXPECT_EQ(r.match, c.match) << c.tol << "/" << c.maxDiff << ": " << r.message;
        EXPECT_EQ(r.differing, c.differing);
        // The largest difference is reported whatever the tolerance, even when the pictures match.
        EXPECT_EQ(r.maxDelta, 6);
        EXPECT_EQ(r.message.empty(), c.match);
    }
    auto r = PixelCompare{}.compare(*a, *b);
    // Bounds are x, y, width and height around (3,4) and (7,1): columns 3 to 7 make 5, rows 1 to 4
    // make 4.
    EXPECT_EQ(r.bounds, (IRect{3, 1, 5, 4}));
    EXPECT_NE(r.message.find("(3,4) actual FF808080 expected FF838080"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("(7,1)"), std::string::npos);
}

TEST(PixelCompare, SizeMismatchAndTransparentPixels) {
    auto a = PixelBuffer::create(4, 4);
    auto b = PixelBuffer::create(4, 5);
    auto r = PixelCompare{}.compare(*a, *b);
    EXPECT_FALSE(r.match);
    EXPECT_NE(r.message.find("4x4"), std::string::npos);
    EXPECT_NE(r.message.find("4x5"), std::string::npos);

    // Premultiplied comparison: nearly invisible pixels differ by little.
    auto c = PixelBuffer::create(2, 2, true, 0x02FF0000);
    // At alpha 2, full red premultiplies to 255 * 2 / 255 = 2, and so does full blue. Each channel
    // is then at most 2 apart, where the straight values would be 255 apart.
    auto d = PixelBuffer::create(2, 2, true, 0x020000FF);
    PixelCompare loose;
    loose.tolerance = 2;
    EXPECT_TRUE(loose.compare(*c, *d).match);
}

TEST(PixelCompare, GoldenFileMissingWrittenAndCompared) {
    const auto dir = std::filesystem::path(HOGPILE_BINARY_DIR) / "pixel_compare_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string golden = (dir / "sample.png").string();
    auto img = PixelBuffer::create(6, 6, true, 0xFF2040A0);

    PixelCompare cmp;
    cmp.failureDir = dir.string();
    auto missing = cmp.compareGolden(*img, golden);
    EXPECT_FALSE(missing.match);
    EXPECT_NE(missing.message.find("HOGPILE_UPDATE_GOLDENS"), std::string::npos);

    ::setenv("HOGPILE_UPDATE_GOLDENS", "1", 1);
    EXPECT_TRUE(cmp.compareGolden(*img, golden).match);
    ::unsetenv("HOGPILE_UPDATE_GOLDENS");
    // With the variable cleared, this match shows that the picture survived being written and read
    // back.
    EXPECT_TRUE(cmp.compareGolden(*img, golden).match);

    img->setPixel32(5, 5, 0xFFFFFFFF);
    auto r = cmp.compareGolden(*img, golden);
    EXPECT_FALSE(r.match);
    EXPECT_NE(r.message.find("(5,5)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "sample.actual.png"));
    auto diff = loadPictureFile((dir / "sample.diff.png").string());
    ASSERT_TRUE(diff);
    // The diff picture marks a differing pixel in opaque red; the matching corner must have some
    // other colour.
    EXPECT_EQ(diff->getPixel32(5, 5), 0xFFFF0000u);
    EXPECT_NE(diff->getPixel32(0, 0), 0xFFFF0000u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt
