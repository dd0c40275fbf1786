/*
 * Works directly on the memory of cairo image surfaces: Target::of exposes a buffer's pixels,
 * resampleOver blends a scaled source into a target, and erase clears a box. The resample maps
 * each target pixel back to the source, mixes the four texels around that point and lays the
 * result over what is there. Marking a written buffer dirty is left to the caller.
 */
#include "farm/particles/StampBlend.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace stamp {

Target Target::of(const rt::PixelBuffer& buffer) {
    cairo_surface_t* surface = buffer.surface();
    // Cairo may still hold pending drawing, which must reach memory before the pixels are touched
    // directly.
    cairo_surface_flush(surface);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)), buffer.width(), buffer.height(),
            cairo_image_surface_get_stride(surface) / 4};
}

void resampleOver(const Target& dst, const rt::PixelBuffer& src, double sx, double sy, double tx, double ty,
                  double alpha) {
    const int sw = src.width(), sh = src.height();
    const int x0 = std::max(0, static_cast<int>(std::floor(tx))), y0 = std::max(0, static_cast<int>(std::floor(ty)));
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(tx + sw * sx))),
              y1 = std::min(dst.height, static_cast<int>(std::ceil(ty + sh * sy)));
    if (x0 >= x1 || y0 >= y1 || !dst.data) return;
    const Target source = Target::of(src);
    const uint32_t* sp = source.data;
    const int a256 = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    if (!sp || a256 == 0) return;
    auto texel = [&](int x, int y) -> uint32_t {
        // A negative index turns into a huge unsigned value, so one comparison covers both ends;
        // texels outside count as clear, which softens the picture's edges.
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(sw) || static_cast<unsigned>(y) >= static_cast<unsigned>(sh))
            return 0;
        return sp[y * source.stride + x];
    };
    // Two channels at a time: red and blue in one word, alpha and green in
    // the other, each lane 16 bits wide (w is 0..256).
    auto lerp = [](uint32_t p, uint32_t q, uint32_t w) -> uint32_t {
        // The weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and cannot carry
        // into its neighbour.
        const uint32_t rb = (((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        const uint32_t ag = ((((p >> 8) & 0xFF00FF) * (256 - w) + ((q >> 8) & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        return rb | (ag << 8);
    };
    const double isx = 1 / sx, isy = 1 / sy;
    // The source column and weight of each target column, worked out once
    // per run of columns.
    constexpr int kRun = 256;
    int colIx[kRun];
    uint32_t colW[kRun];
    for (int c0 = x0; c0 < x1; c0 += kRun) {
        const int run = std::min(x1 - c0, kRun);
        for (int i = 0; i < run; ++i) {
            // Pixel centres lie at halves: at scale 0.5 with tx 0, column 0 maps to 0.5, which is
            // texel 0 with weight 128 towards texel 1.
            const double fx = (c0 + i + 0.5 - tx) * isx - 0.5;
            const int ix = static_cast<int>(std::floor(fx));
            colIx[i] = ix;
            colW[i] = static_cast<uint32_t>((fx - ix) * 256);
        }
        for (int y = y0; y < y1; ++y) {
            const double fy = (y + 0.5 - ty) * isy - 0.5;
            const int iy = static_cast<int>(std::floor(fy));
            const uint32_t wy = static_cast<uint32_t>((fy - iy) * 256);
            uint32_t* row = dst.data + size_t(y) * dst.stride + c0;
            for (int i = 0; i < run; ++i) {
                const int ix = colIx[i];
                const uint32_t wx = colW[i];
                const uint32_t p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1),
                               p11 = texel(ix + 1, iy + 1);
                if ((p00 | p10 | p01 | p11) == 0) continue;
                const uint32_t out = scaled(lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy), uint32_t(a256));
                // Premultiplied over: an out alpha of 128 keeps 128/256 of the target.
                row[i] = out + scaled(row[i], 256 - (out >> 24));
            }
        }
    }
}

void erase(const Target& dst, const rt::IRect& box) {
    const int w = box.width;
    for (int y = box.y; y < box.bottom(); ++y) {
        uint32_t* row = dst.data + size_t(y) * dst.stride + box.x;
#if defined(__SSE2__)
        // A stamp's row is a few pixels: two or four stores of four, the
        // last ones overlapping, beat a call to memset.
        const __m128i zero = _mm_setzero_si128();
        auto put = [&](int at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), zero); };
        // Width 10 stores at 0, 6, 4 and 2, covering columns 0 to 9; a width below 4 would spill
        // outside the box, so it takes the plain fill.
        if (w >= 4 && w <= 16) {
            put(0);
            put(w - 4);
            if (w > 8) {
                put(4);
                put(w - 8);
            }
            continue;
        }
#endif
        std::fill_n(row, w, 0u);
    }
}

}  // namespace stamp
