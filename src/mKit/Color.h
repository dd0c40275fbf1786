#pragma once
// Colour constants in 0xAARRGGBB form and a few conversions.
#include <array>
#include <cstdint>

class Color {
public:
    static constexpr uint32_t BLACK = 0xFF000000u;
    static constexpr uint32_t WHITE = 0xFFFFFFFFu;
    static constexpr uint32_t TRANSPARENT = 0x00000000u;
    static constexpr uint32_t RED = 0xFFFF0000u;
    static constexpr uint32_t GREEN = 0xFF00FF00u;
    static constexpr uint32_t BLUE = 0xFF0000FFu;
    static constexpr uint32_t ORANGE = 0xFFFFC800u;
    static constexpr uint32_t LIGHT_GRAY = 0xFFBBBBBBu;

    // An opaque colour; components are not masked (callers pass 0..255).
    static uint32_t make(uint32_t r, uint32_t g, uint32_t b);
    // A colour with alpha a.
    static uint32_t make2(uint32_t r, uint32_t g, uint32_t b, int a);
    // { value >> 16 (unmasked), (value >> 8) & 255, value & 255 }
    static std::array<uint32_t, 3> hex2rgb(uint32_t value);
    // A fully saturated colour for a hue in whole degrees; s and l are ignored.
    static std::array<uint32_t, 3> HslToRgb(uint32_t hue, uint32_t s = 0, uint32_t l = 0);
};
