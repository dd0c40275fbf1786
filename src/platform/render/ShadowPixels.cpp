#include "platform/render/ShadowPixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::render {

namespace {

// A premultiplied pixel times k / 255, two channels at a time: each
// channel is ((c k + 128) + ((c k + 128) >> 8)) >> 8, c k / 255 rounded.
inline uint32_t scalePx(uint32_t px, uint32_t k) {
    uint32_t rb = (px & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((px >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Sums below never carry between channels: premultiplied channels stay at
// or below their alpha, and the alphas add up to at most 255. A clear
// shadow (0) leaves the pixel as it is under the object and atop it: the
// products with it are 0, and p times 255 / 255 is p.
template <ShadowMode M>
inline uint32_t composeOne(uint32_t p, uint32_t sh) {
    const uint32_t pa = p >> 24, sa = sh >> 24;
    if constexpr (M == ShadowMode::Under) return pa == 255 || sa == 0 ? p : p + scalePx(sh, 255 - pa);
    if constexpr (M == ShadowMode::Knockout) return scalePx(sh, 255 - pa);
    if constexpr (M == ShadowMode::Alone) return sh;
    if constexpr (M == ShadowMode::Atop) return sa == 0 ? p : scalePx(sh, pa) + scalePx(p, 255 - sa);
    if constexpr (M == ShadowMode::Inside) return scalePx(sh, pa);
    return p;
}

#if defined(__SSE2__)
// scalePx on channels widened to 16 bits (no product passes 65535 + 128).
inline __m128i scale16(__m128i c, __m128i k) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each of two widened pixels' alpha in all four of its lanes.
inline __m128i alphas16(__m128i c) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF); }

// Four pixels times their own factors (widened, two pixels to a half).
inline __m128i scale4(__m128i lo, __m128i hi, __m128i klo, __m128i khi) {
    return _mm_packus_epi16(scale16(lo, klo), scale16(hi, khi));
}

// composeOne on four pixels. Its conditions need no test here: 255 - 255
// and a clear shadow give products of 0, and a factor of 255 keeps a pixel.
template <ShadowMode M>
inline __m128i compose4(__m128i p, __m128i sh) {
    if constexpr (M == ShadowMode::Alone) return sh;
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i plo = _mm_unpacklo_epi8(p, zero), phi = _mm_unpackhi_epi8(p, zero);
    const __m128i slo = _mm_unpacklo_epi8(sh, zero), shi = _mm_unpackhi_epi8(sh, zero);
    const __m128i palo = alphas16(plo), pahi = alphas16(phi);
    if constexpr (M == ShadowMode::Under)
        return _mm_add_epi32(p, scale4(slo, shi, _mm_sub_epi16(full, palo), _mm_sub_epi16(full, pahi)));
    if constexpr (M == ShadowMode::Knockout)
        return scale4(slo, shi, _mm_sub_epi16(full, palo), _mm_sub_epi16(full, pahi));
    if constexpr (M == ShadowMode::Inside) return scale4(slo, shi, palo, pahi);
    const __m128i salo = alphas16(slo), sahi = alphas16(shi);
    return _mm_add_epi32(scale4(slo, shi, palo, pahi),
                         scale4(plo, phi, _mm_sub_epi16(full, salo), _mm_sub_epi16(full, sahi)));
}

inline __m128i lookup4(const uint8_t* v, const uint32_t* table) {
    return _mm_setr_epi32(static_cast<int>(table[v[0]]), static_cast<int>(table[v[1]]),
                          static_cast<int>(table[v[2]]), static_cast<int>(table[v[3]]));
}

// Whether 16 pixels all stay as they are whatever their shadow: nothing
// changes an empty pixel atop or inside the object, nor an opaque one
// under it.
template <ShadowMode M>
inline bool keeps16(const __m128i* q) {
    const __m128i p0 = _mm_loadu_si128(q), p1 = _mm_loadu_si128(q + 1);
    const __m128i p2 = _mm_loadu_si128(q + 2), p3 = _mm_loadu_si128(q + 3);
    if constexpr (M == ShadowMode::Atop || M == ShadowMode::Inside) {
        const __m128i any = _mm_or_si128(_mm_or_si128(p0, p1), _mm_or_si128(p2, p3));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
    } else if constexpr (M == ShadowMode::Under) {
        const __m128i all = _mm_and_si128(_mm_and_si128(p0, p1), _mm_and_si128(p2, p3));
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
    }
    return false;
}
#endif

template <ShadowMode M>
void composeRun(uint32_t* row, int n, const uint8_t* values, const uint32_t* table, int clearBelow,
                uint32_t constant) {
    // Under and atop, a clear shadow changes nothing, so runs of values that
    // give it are skipped.
    constexpr bool clearKeeps = M == ShadowMode::Under || M == ShadowMode::Atop;
    if (clearKeeps && !values && constant == 0) return;
    int x = 0;
#if defined(__SSE2__)
    const bool skipsClear = clearKeeps && values && clearBelow > 0;
    const __m128i top = _mm_set1_epi8(static_cast<char>(std::max(0, clearBelow - 1)));
    auto clear16 = [&](const uint8_t* v) {  // every value below clearBelow
        const __m128i over = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)), top);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
    };
    const __m128i same = _mm_set1_epi32(static_cast<int>(constant));
    auto four = [&](int k) {
        __m128i* q = reinterpret_cast<__m128i*>(row + k);
        _mm_storeu_si128(q, compose4<M>(_mm_loadu_si128(q), values ? lookup4(values + k, table) : same));
    };
    for (; x + 16 <= n; x += 16) {
        if (skipsClear && clear16(values + x)) continue;
        if (keeps16<M>(reinterpret_cast<const __m128i*>(row + x))) continue;
        for (int k = x; k < x + 16; k += 4) four(k);
    }
    for (; x + 4 <= n; x += 4) four(x);
#endif
    for (; x < n; ++x) row[x] = composeOne<M>(row[x], values ? table[values[x]] : constant);
}

}  // namespace

DrawnBounds takeAlpha(const uint8_t* pixels, int stride, int w, int h, bool inverted, uint8_t* plane) {
    DrawnBounds b;
    b.x0 = w;
    b.y0 = h;
    const uint8_t flip = inverted ? 0xFF : 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        uint8_t* o = plane + static_cast<size_t>(y) * w;
        int first = -1, last = -1, x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), flips = _mm_set1_epi8(static_cast<char>(flip));
        for (; x + 16 <= w; x += 16) {
            const __m128i* q = reinterpret_cast<const __m128i*>(r + x);
            const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(q), 24), a1 = _mm_srli_epi32(_mm_loadu_si128(q + 1), 24);
            const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(q + 2), 24), a3 = _mm_srli_epi32(_mm_loadu_si128(q + 3), 24);
            const __m128i a = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_xor_si128(a, flips));
            const unsigned drawn = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))) ^ 0xFFFFu;
            if (drawn) {
                if (first < 0) first = x + __builtin_ctz(drawn);
                last = x + 31 - __builtin_clz(drawn);
            }
        }
#endif
        for (; x < w; ++x) {
            const uint8_t a = static_cast<uint8_t>(r[x] >> 24);
            o[x] = a ^ flip;
            if (a) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        b.x0 = std::min(b.x0, first);
        b.x1 = std::max(b.x1, last);
        b.y0 = std::min(b.y0, y);
        b.y1 = y;
    }
    return b;
}

void composeShadow(ShadowMode mode, uint32_t* row, int n, const uint8_t* values, const uint32_t* table,
                   int clearBelow, uint32_t constant) {
    switch (mode) {
        case ShadowMode::Under: composeRun<ShadowMode::Under>(row, n, values, table, clearBelow, constant); break;
        case ShadowMode::Knockout: composeRun<ShadowMode::Knockout>(row, n, values, table, clearBelow, constant); break;
        case ShadowMode::Alone: composeRun<ShadowMode::Alone>(row, n, values, table, clearBelow, constant); break;
        case ShadowMode::Atop: composeRun<ShadowMode::Atop>(row, n, values, table, clearBelow, constant); break;
        case ShadowMode::Inside: composeRun<ShadowMode::Inside>(row, n, values, table, clearBelow, constant); break;
    }
}

}  // namespace rt::render
