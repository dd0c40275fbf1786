#pragma once
// Internal to rt_render: the per-pixel loops of drop shadows and glows on
// premultiplied ARGB32 rows, the alpha taken out and the shadow combined
// back.
#include <cstdint>

namespace rt::render {

// The bounds of the pixels with some alpha, inclusive; x1 < 0 when none has.
struct DrawnBounds {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// Writes the alpha of w x h pixels (rows `stride` bytes apart), or 255
// minus it when `inverted`, into `plane` (w bytes a row), and finds where
// the picture is drawn.
DrawnBounds takeAlpha(const uint8_t* pixels, int stride, int w, int h, bool inverted, uint8_t* plane);

// How the shadow meets the object: under it, without it (knockout), alone
// (the object hidden), inside it over it (inner), inside it alone.
enum class ShadowMode { Under, Knockout, Alone, Atop, Inside };

// Combines the shadow with n pixels of a row. Pixel x's shadow is
// table[values[x]], or `constant` when `values` is null; the table's
// entries below `clearBelow` are all 0.
void composeShadow(ShadowMode mode, uint32_t* row, int n, const uint8_t* values, const uint32_t* table,
                   int clearBelow, uint32_t constant);

}  // namespace rt::render
