#pragma once
// Internal to rt_render: the box blur of 8-bit sample planes that the
// filters are made of (a blur filter's premultiplied pixels, a shadow's
// alpha), planned for bounded cost.
#include <cstdint>

namespace rt::render {

// Past three passes a repeated box blur is already close to a gaussian:
// more passes only widen it. They are run as three passes of the box that
// spreads as far (the same variance), at a fifth of the work for quality 15.
constexpr int kMaxPasses = 3;
int equivalentBox(int n, int passes);

// A box of `size` samples, at least one.
int boxSize(double size);

// How a plane's blur runs: the box sizes and passes after the equivalences
// above, and the whole factor the plane is shrunk by first (1: not shrunk).
struct BlurPlan {
    int nx = 1, ny = 1, passes = 0, kx = 1, ky = 1;
    bool none() const { return passes <= 0 || (nx <= 1 && ny <= 1); }
    // The box sizes on the shrunk plane.
    int smallX() const { return kx == 1 ? nx : boxSize(double(nx) / kx); }
    int smallY() const { return ky == 1 ? ny : boxSize(double(ny) / ky); }
    // Pixel-passes: every sweep over the plane counts its pixels.
    uint64_t work(int w, int h) const;
};

// The plan for boxes of nx x ny samples repeated `passes` times.
BlurPlan planBlur(int nx, int ny, int passes);

// Blurs w x h pixels of `channels` interleaved bytes in place, rows
// `stride` bytes apart; samples outside the plane read as `border`. Each
// pass averages a box along x, then along y; for an even box the window
// leans left or up, and the other way on alternate passes, so the result
// stays centred. Every average is (sum * m + 2^15) >> 16 with
// m = round(2^16 / n), clamped to 255.
void blurPlane(uint8_t* p, int w, int h, int channels, int stride, const BlurPlan& plan, int border);

}  // namespace rt::render
