/*
 * Pins the packed colour constants, the two packing functions and the hex and hue conversions to
 * exact values.
 */
#include <gtest/gtest.h>

#include "mKit/Color.h"

namespace {

using A = std::array<uint32_t, 3>;

TEST(ColorTest, Constants) {
    EXPECT_EQ(Color::BLACK, 0xFF000000u);
    EXPECT_EQ(Color::WHITE, 0xFFFFFFFFu);
    EXPECT_EQ(Color::TRANSPARENT, 0u);
    EXPECT_EQ(Color::GREEN, 0xFF00FF00u);
    EXPECT_EQ(Color::BLUE, 0xFF0000FFu);
    EXPECT_EQ(Color::LIGHT_GRAY, 0xFFBBBBBBu);
}

TEST(ColorTest, Make) {
    EXPECT_EQ(Color::make(255, 200, 0), Color::ORANGE);
    EXPECT_EQ(Color::make2(255, 0, 0, 255), Color::RED);
    EXPECT_EQ(Color::make2(1, 2, 3, 0x80), 0x80010203u);
}

TEST(ColorTest, Hex2Rgb) {
    EXPECT_EQ(Color::hex2rgb(0x996633), (A{153, 102, 51}));
    // Red is the value shifted right by 16 with no mask, so an alpha byte stays in it.
    EXPECT_EQ(Color::hex2rgb(0xFF996633)[0], 0xFF99u) << "red is not masked";
}

TEST(ColorTest, HslToRgb) {
    EXPECT_EQ(Color::HslToRgb(0), (A{255, 0, 0}));
    EXPECT_EQ(Color::HslToRgb(30), (A{255, 127, 0}));
    EXPECT_EQ(Color::HslToRgb(90), (A{127, 255, 0}));
    EXPECT_EQ(Color::HslToRgb(150), (A{0, 255, 127}));
    EXPECT_EQ(Color::HslToRgb(210), (A{0, 127, 255}));
    EXPECT_EQ(Color::HslToRgb(270), (A{127, 0, 255}));
    EXPECT_EQ(Color::HslToRgb(330), (A{255, 0, 127}));
    // Blue falls by 255 over 60 degrees, so at one degree before the end it is 4.25, cut to 4.
    EXPECT_EQ(Color::HslToRgb(359), (A{255, 0, 4}));
    // 360 is not wrapped to 0 and yields black.
    EXPECT_EQ(Color::HslToRgb(360), (A{0, 0, 0}));
    // The two extra arguments leave the result at pure green.
    EXPECT_EQ(Color::HslToRgb(120, 50, 50), (A{0, 255, 0}));
}

}  // namespace
