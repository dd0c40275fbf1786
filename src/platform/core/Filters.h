#pragma once
// Bitmap filters and blend modes as plain data; the renderer applies them.
#include <cstdint>
#include <variant>
#include <vector>

namespace rt {

enum class BlendMode { Normal, Layer, Multiply, Screen, Add, Subtract, Lighten, Darken,
                       Difference, Overlay, HardLight, Alpha, Erase, Invert };

struct DropShadowFilter {
    double distance = 4, angle = 45;  // degrees
    uint32_t color = 0x000000;
    double alpha = 1, blurX = 4, blurY = 4, strength = 1;
    int quality = 1;
    bool inner = false, knockout = false, hideObject = false;
    bool operator==(const DropShadowFilter&) const = default;
};

struct GlowFilter {
    uint32_t color = 0xFF0000;
    double alpha = 1, blurX = 6, blurY = 6, strength = 2;
    int quality = 1;
    bool inner = false, knockout = false;
    bool operator==(const GlowFilter&) const = default;
};

struct BlurFilter {
    double blurX = 4, blurY = 4;
    int quality = 1;
    bool operator==(const BlurFilter&) const = default;
};

using Filter = std::variant<DropShadowFilter, GlowFilter, BlurFilter>;
using FilterList = std::vector<Filter>;

// How far the filters reach past the object's bounds, in local pixels.
double filterPadding(const FilterList& filters);

}  // namespace rt
