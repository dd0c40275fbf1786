#include "platform/render/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::render {

namespace {

// Boxes wider than this blur a picture shrunk by a whole factor first: the
// result of so wide a blur is smooth, so it is enlarged again with no
// visible loss, and the work no longer grows with the blur. It also keeps
// every window's sum (at most 255 per sample) within 16 bits, so sums kept
// modulo 2^16 are exact.
constexpr int kMaxBox = 64;
static_assert(kMaxBox * 255 < 65536);

uint32_t multiplierOf(int n) { return ((1u << 16) + n / 2) / n; }

inline uint8_t average(uint32_t sum, uint32_t mul) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (sum * mul + (1u << 15)) >> 16));
}

void window(int n, bool lean, int& left, int& right) {
    left = n / 2;
    right = n - 1 - left;
    if (n % 2 == 0 && lean) std::swap(left, right);
}

#if defined(__SSE2__)
// Eight window sums averaged: (sum * mul + 2^15) >> 16 is the high half of
// the product plus the carry the rounding half brings out of its low half.
inline __m128i average8(__m128i sums, __m128i mul) {
    const __m128i hi = _mm_mulhi_epu16(sums, mul), lo = _mm_mullo_epi16(sums, mul);
    return _mm_add_epi16(hi, _mm_srli_epi16(lo, 15));
}
#endif

// The passes of one blur, along the rows into a scratch plane and down its
// columns back: no pass reads what it has written. Sums are kept in 16
// bits, modulo 2^16: a window's sum is the difference of two of them.
class PlaneBlur {
public:
    void run(uint8_t* p, int w, int h, int channels, int stride, int nx, int ny, int passes, int border) {
        const int bytes = w * channels;
        if (ny > 1) scratch_.resize(static_cast<size_t>(bytes) * h + 16);  // the columns read past the last row
        for (int pass = 0; pass < passes; ++pass) {
            const bool lean = pass % 2 == 1;
            if (ny <= 1) {
                rows(p, stride, p, stride, w, h, channels, nx, lean, border);
                continue;
            }
            uint8_t* s = scratch_.data();
            if (nx > 1)
                rows(p, stride, s, bytes, w, h, channels, nx, lean, border);
            else
                for (int y = 0; y < h; ++y)
                    std::memcpy(s + static_cast<size_t>(y) * bytes, p + static_cast<size_t>(y) * stride, bytes);
            columns(s, bytes, p, stride, bytes, h, ny, lean, border);
        }
    }

private:
    // Along each row: the row with its border on both sides, the running
    // totals of each channel along it, then each window as the difference of
    // two totals. `dst` may be `src`.
    void rows(const uint8_t* src, int sstride, uint8_t* dst, int dstride, int w, int h, int C, int n, bool lean,
              int border) {
        int left, right;
        window(n, lean, left, right);
        const size_t len = static_cast<size_t>(w + n) * C;  // a window starts at each of the first w
        padded_.resize(len + 16);  // vector loops read and write a little past the end
        totals_.resize(len + C + 16);
        const uint32_t mul = multiplierOf(n);
        uint8_t* q = padded_.data();
        uint16_t* t = totals_.data();  // t[C + k]: the sum of q[k], q[k - C], ...
        std::fill(q, q + static_cast<size_t>(left) * C, static_cast<uint8_t>(border));
        std::fill(q + static_cast<size_t>(left + w) * C, q + len, static_cast<uint8_t>(border));
        std::fill(t, t + C, 0);
        const size_t bytes = static_cast<size_t>(w) * C, reach = static_cast<size_t>(n) * C;
        for (int y = 0; y < h; ++y) {
            std::memcpy(q + static_cast<size_t>(left) * C, src + static_cast<size_t>(y) * sstride, bytes);
            size_t k = 0;
#if defined(__SSE2__)
            // Eight totals at a time, past the end into the slack: the
            // totals there are never read. Each chunk's own running sum does
            // not wait on the chunks before; only the carry does.
            const __m128i zero = _mm_setzero_si128();
            __m128i carry = zero;
            if (C == 1) {
                for (; k < len; k += 8) {
                    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + k)), zero);
                    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
                    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
                    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 1 + k), _mm_add_epi16(v, carry));
                    carry = _mm_add_epi16(carry, _mm_shuffle_epi32(_mm_shufflehi_epi16(v, 0xFF), 0xFF));
                }
            } else if (C == 4) {
                for (; k < len; k += 8) {
                    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + k)), zero);
                    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 4 + k), _mm_add_epi16(v, carry));
                    carry = _mm_add_epi16(carry, _mm_shuffle_epi32(v, 0xEE));
                }
            }
#endif
            for (; k < len; ++k) t[C + k] = static_cast<uint16_t>(t[k] + q[k]);
            uint8_t* out = dst + static_cast<size_t>(y) * dstride;
            size_t b = 0;
#if defined(__SSE2__)
            const __m128i m = _mm_set1_epi16(static_cast<short>(mul));
            auto sixteen = [&](size_t at) {
                const __m128i s0 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + reach)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at)));
                const __m128i s1 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + 8 + reach)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + 8)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(average8(s0, m), average8(s1, m)));
            };
            for (; b + 16 <= bytes; b += 16) sixteen(b);
            // The last few again with the sixteen before them: the row is
            // written from the totals alone, so the overlap writes the same.
            if (b < bytes && bytes >= 16) {
                sixteen(bytes - 16);
                b = bytes;
            }
#endif
            for (; b < bytes; ++b) out[b] = average(static_cast<uint16_t>(t[b + reach] - t[b]), mul);
        }
    }

    // Down the columns: every byte of a row is its own sample line, and the
    // sums of a row's windows move down together. `src` is not `dst`.
    void columns(const uint8_t* src, int sstride, uint8_t* dst, int dstride, int bytes, int h, int n, bool lean,
                 int border) {
        int left, right;
        window(n, lean, left, right);
        const uint32_t mul = multiplierOf(n);
        sums_.assign(static_cast<size_t>(bytes) + 16, 0);
        edge_.assign(static_cast<size_t>(bytes) + 16, static_cast<uint8_t>(border));
        auto rowAt = [&](int y) {
            return (y < 0 || y >= h) ? edge_.data() : src + static_cast<size_t>(y) * sstride;
        };
        uint16_t* sums = sums_.data();
        for (int k = -left; k <= right; ++k) {
            const uint8_t* r = rowAt(k);
            for (int x = 0; x < bytes; ++x) sums[x] = static_cast<uint16_t>(sums[x] + r[x]);
        }
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), m = _mm_set1_epi16(static_cast<short>(mul));
#endif
        for (int y = 0; y < h; ++y) {
            uint8_t* out = dst + static_cast<size_t>(y) * dstride;
            const uint8_t* add = rowAt(y + 1 + right);
            const uint8_t* sub = rowAt(y - left);
            int x = 0;
#if defined(__SSE2__)
            // Sixteen columns at a time, the last few too: their sums run on
            // into the slack with whatever follows the row, and only the
            // row's own bytes are written.
            for (; x < bytes; x += 16) {
                __m128i* s = reinterpret_cast<__m128i*>(sums + x);
                const __m128i s0 = _mm_loadu_si128(s), s1 = _mm_loadu_si128(s + 1);
                const __m128i averages = _mm_packus_epi16(average8(s0, m), average8(s1, m));
                if (x + 16 <= bytes) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), averages);
                } else {
                    alignas(16) uint8_t last[16];
                    _mm_store_si128(reinterpret_cast<__m128i*>(last), averages);
                    std::memcpy(out + x, last, static_cast<size_t>(bytes - x));
                }
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + x));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + x));
                _mm_storeu_si128(s, _mm_sub_epi16(_mm_add_epi16(s0, _mm_unpacklo_epi8(a, zero)), _mm_unpacklo_epi8(d, zero)));
                _mm_storeu_si128(s + 1,
                                 _mm_sub_epi16(_mm_add_epi16(s1, _mm_unpackhi_epi8(a, zero)), _mm_unpackhi_epi8(d, zero)));
            }
#endif
            for (; x < bytes; ++x) {
                out[x] = average(sums[x], mul);
                sums[x] = static_cast<uint16_t>(sums[x] + add[x] - sub[x]);
            }
        }
    }

    std::vector<uint8_t> scratch_, padded_, edge_;
    std::vector<uint16_t> totals_, sums_;
};

// Averages blocks of kx x ky samples (outside the picture: border).
std::vector<uint8_t> shrink(const uint8_t* p, int w, int h, int channels, int stride, int kx, int ky,
                            int border, int& sw, int& sh) {
    sw = (w + kx - 1) / kx;
    sh = (h + ky - 1) / ky;
    std::vector<uint8_t> out(static_cast<size_t>(sw) * sh * channels);
    std::vector<uint32_t> sums(static_cast<size_t>(sw) * channels);
    const uint32_t block = static_cast<uint32_t>(kx * ky);
    for (int by = 0; by < sh; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = by * ky; y < (by + 1) * ky; ++y) {
            if (y >= h) {
                for (auto& v : sums) v += static_cast<uint32_t>(border * kx);
                continue;
            }
            const uint8_t* row = p + static_cast<size_t>(y) * stride;
            for (int bx = 0; bx < sw; ++bx) {
                uint32_t* sum = sums.data() + static_cast<size_t>(bx) * channels;
                const int x0 = bx * kx, x1 = std::min(w, x0 + kx);
                for (const uint8_t* q = row + static_cast<size_t>(x0) * channels;
                     q < row + static_cast<size_t>(x1) * channels; q += channels)
                    for (int c = 0; c < channels; ++c) sum[c] += q[c];
                if (x1 - x0 < kx)
                    for (int c = 0; c < channels; ++c) sum[c] += static_cast<uint32_t>(border * (kx - (x1 - x0)));
            }
        }
        uint8_t* o = out.data() + static_cast<size_t>(by) * sw * channels;
        for (size_t i = 0; i < sums.size(); ++i) o[i] = static_cast<uint8_t>((sums[i] + block / 2) / block);
    }
    return out;
}

// Enlarges the small plane back over the picture, bilinearly.
void enlarge(const std::vector<uint8_t>& small, int sw, int sh, uint8_t* p, int w, int h, int channels,
             int stride, int kx, int ky) {
    std::vector<int> x0(w);
    std::vector<uint16_t> tx(w);  // weight of the right sample, in 1/256
    for (int x = 0; x < w; ++x) {
        const double f = std::max(0.0, (x + 0.5) / kx - 0.5);
        x0[x] = std::min(sw - 1, static_cast<int>(f));
        tx[x] = x0[x] + 1 < sw ? static_cast<uint16_t>(std::lround((f - x0[x]) * 256)) : 0;
    }
    // The two small rows an output row falls between, mixed once per row:
    // the same sums as mixing each output pixel's four samples, in fewer steps.
    std::vector<uint32_t> mixed(static_cast<size_t>(sw) * channels);
    for (int y = 0; y < h; ++y) {
        const double f = std::max(0.0, (y + 0.5) / ky - 0.5);
        const int y0 = std::min(sh - 1, static_cast<int>(f));
        const int y1 = std::min(sh - 1, y0 + 1);
        const uint32_t ty = static_cast<uint32_t>(std::lround((f - y0) * 256));
        const uint8_t* r0 = small.data() + static_cast<size_t>(y0) * sw * channels;
        const uint8_t* r1 = small.data() + static_cast<size_t>(y1) * sw * channels;
        for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = r0[i] * (256u - ty) + r1[i] * ty;
        uint8_t* out = p + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            const size_t a = static_cast<size_t>(x0[x]) * channels;
            const size_t b = tx[x] ? a + channels : a;
            const uint32_t right = tx[x], left = 256u - right;
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t>(x) * channels + c] =
                    static_cast<uint8_t>((mixed[a + c] * left + mixed[b + c] * right + 32768u) >> 16);
        }
    }
}

}  // namespace

int boxSize(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

int equivalentBox(int n, int passes) {
    if (passes <= kMaxPasses) return n;
    const double variance = passes * (static_cast<double>(n) * n - 1) / kMaxPasses + 1;
    return std::max(1, static_cast<int>(std::lround(std::sqrt(variance))));
}

uint64_t BlurPlan::work(int w, int h) const {
    if (none() || w <= 0 || h <= 0) return 0;
    const uint64_t sw = static_cast<uint64_t>((w + kx - 1) / kx), sh = static_cast<uint64_t>((h + ky - 1) / ky);
    const uint64_t sweeps = static_cast<uint64_t>(passes) * ((smallX() > 1) + (smallY() > 1));
    const uint64_t resample = kx == 1 && ky == 1 ? 0 : 2ull * w * h;  // shrink, then enlarge
    return sw * sh * sweeps + resample;
}

BlurPlan planBlur(int nx, int ny, int passes) {
    BlurPlan p;
    if (passes <= 0 || (nx <= 1 && ny <= 1)) return p;
    p.nx = equivalentBox(nx, passes);
    p.ny = equivalentBox(ny, passes);
    p.passes = std::min(passes, kMaxPasses);
    p.kx = p.nx > kMaxBox ? (p.nx + kMaxBox - 1) / kMaxBox : 1;
    p.ky = p.ny > kMaxBox ? (p.ny + kMaxBox - 1) / kMaxBox : 1;
    return p;
}

void blurPlane(uint8_t* p, int w, int h, int channels, int stride, const BlurPlan& plan, int border) {
    if (plan.none() || w <= 0 || h <= 0) return;
    static PlaneBlur scratch;  // its buffers serve every blur of the frame
    if (plan.kx == 1 && plan.ky == 1) {
        scratch.run(p, w, h, channels, stride, plan.nx, plan.ny, plan.passes, border);
        return;
    }
    int sw = 0, sh = 0;
    auto small = shrink(p, w, h, channels, stride, plan.kx, plan.ky, border, sw, sh);
    scratch.run(small.data(), sw, sh, channels, sw * channels, plan.smallX(), plan.smallY(), plan.passes, border);
    enlarge(small, sw, sh, p, w, h, channels, stride, plan.kx, plan.ky);
}

}  // namespace rt::render
