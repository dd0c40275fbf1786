#pragma once
// The raw pixel work of the particle stamps, on premultiplied ARGB32 rows:
// the "over" blend in 256ths, the bilinear resample that makes a stamp's
// picture, and the erase of the boxes last frame drew. Exact integer
// arithmetic, so the vector forms give the very pixels of the plain ones.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pixels/PixelBuffer.h"

namespace stamp {

// A pixel buffer's memory, read once per frame rather than once per stamp.
struct Target {
    uint32_t* data = nullptr;
    int width = 0, height = 0;
    int stride = 0;  // in pixels
    static Target of(const rt::PixelBuffer& buffer);
    rt::IRect rect() const { return {0, 0, width, height}; }
};

// Each channel c of p becomes (c * f) >> 8, f in 0..256.
inline uint32_t scaled(uint32_t p, uint32_t f) {
    return ((((p & 0xFF00FF) * f) >> 8) & 0xFF00FF) | (((((p >> 8) & 0xFF00FF) * f) >> 8 & 0xFF00FF) << 8);
}

#if defined(__SSE2__)
// Eight 16-bit channels (two pixels) times their factors, shifted down:
// c <= 255 and f <= 256, so the product fits the lane and the shift is exact.
inline __m128i times(__m128i channels, __m128i factors) {
    return _mm_srli_epi16(_mm_mullo_epi16(channels, factors), 8);
}

// Four pixels of the stamp times alpha (eight copies of it) over four of
// the target.
inline __m128i over4(__m128i s, __m128i d, __m128i alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p =
        _mm_packus_epi16(times(_mm_unpacklo_epi8(s, zero), alpha), times(_mm_unpackhi_epi8(s, zero), alpha));
    // 256 - the stamp's alpha, spread over the four channels of its pixel.
    const __m128i rest = _mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(p, 24));
    const __m128i rest16 = _mm_unpacklo_epi16(_mm_packs_epi32(rest, rest), _mm_packs_epi32(rest, rest));
    const __m128i under = _mm_packus_epi16(times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(rest16, rest16)),
                                           times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(rest16, rest16)));
    // A 32-bit sum, as the plain form adds.
    return _mm_add_epi32(p, under);
}
#endif

// dst[i] = src[i] x alpha over dst[i], for n pixels; alpha in 0..256. A
// clear source pixel leaves the target as it is, and over a clear target
// the result is the source pixel: no pixel needs a branch.
inline void blendOver(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha256) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(alpha256));
    for (; i + 4 <= n; i += 4) {
        auto* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, over4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), _mm_loadu_si128(d),
                                  alpha));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = scaled(src[i], alpha256);
        dst[i] = p + scaled(dst[i], 256 - (p >> 24));
    }
}

// The same over n pixels rounded up to a whole number of fours: the caller
// answers for the pixels past n, clear in the source and inside the
// target's row, which the blend leaves as they are.
inline void blendOverByFours(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha256) {
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(alpha256));
    for (int i = 0; i < n; i += 4) {
        auto* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, over4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), _mm_loadu_si128(d),
                                  alpha));
    }
#else
    blendOver(dst, src, n, alpha256);
#endif
}

// v rounded to the nearest whole number, halves away from zero (as
// std::lround), when that is within +-1e9; false otherwise.
inline bool nearest(double v, int& out) {
    if (!(v > -1e9 && v < 1e9)) return false;
    const int whole = static_cast<int>(v);  // toward zero
    const double part = v - whole;          // exact
    out = whole + (part >= 0.5) - (part <= -0.5);
    return true;
}

// The source scaled by (sx, sy) > 0 with its top-left at (tx, ty), sampled
// bilinearly, times an alpha, over the target.
void resampleOver(const Target& dst, const rt::PixelBuffer& src, double sx, double sy, double tx, double ty,
                  double alpha);

// Fills the box (inside the target) with transparent black.
void erase(const Target& dst, const rt::IRect& box);

}  // namespace stamp
