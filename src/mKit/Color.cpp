/*
 * Packs and splits 0xAARRGGBB words by plain shifts and turns a hue into a saturated colour,
 * without state or range checks.
 */
#include "mKit/Color.h"

uint32_t Color::make(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Just the low 8 bits of a survive the shift, so 256 gives alpha 0.
uint32_t Color::make2(uint32_t r, uint32_t g, uint32_t b, int a) {
    return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

// The first element keeps the alpha bits: 0xFFFF0000 gives 0xFFFF there, not 255.
std::array<uint32_t, 3> Color::hex2rgb(uint32_t value) {
    return {value >> 16, (value >> 8) & 255u, value & 255u};
}

// In each 60-degree sector one component is 255, one is 0 and one ramps: hue 30 gives {255, 127,
// 0}. A hue of 360 or more gives black.
std::array<uint32_t, 3> Color::HslToRgb(uint32_t hue, uint32_t, uint32_t) {
    // Each ramp is (distance in degrees / 60) * 255, cut toward zero.
    auto ramp = [](uint32_t d) { return static_cast<uint32_t>(static_cast<double>(d) / 60.0 * 255.0); };
    if (hue < 60) return {255, ramp(hue), 0};
    if (hue < 120) return {ramp(120 - hue), 255, 0};
    if (hue < 180) return {0, 255, ramp(hue - 120)};
    if (hue < 240) return {0, ramp(240 - hue), 255};
    if (hue < 300) return {ramp(hue - 240), 0, 255};
    if (hue < 360) return {255, 0, ramp(360 - hue)};
    return {0, 0, 0};
}
