/*
 * Turns a template bitmap into a scaled picture once, then places and draws it many times.
 * StampCache::scaled makes or reuses the picture for a rounded scale, StampPicture::of trims it to
 * its non-clear pixels, place computes the visible box and blit blends a range of its rows. A
 * placement points at its picture without owning it, so the picture must outlive it.
 */
#include "farm/particles/StampCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

StampPicture StampPicture::of(const rt::PixelBuffer& pixels) {
    StampPicture picture;
    const stamp::Target m = stamp::Target::of(pixels);
    // Inverted bounds: the first row with a pixel replaces them all, while a wholly clear picture
    // keeps top >= bottom and returns early with no texels.
    int top = m.height, bottom = 0, left = m.width, right = 0;
    picture.rows.resize(size_t(m.height), {0, 0});
    for (int y = 0; y < m.height; ++y) {
        const uint32_t* row = m.data + size_t(y) * m.stride;
        int first = 0, end = m.width;
        while (first < end && !row[first]) ++first;
        while (end > first && !row[end - 1]) --end;
        if (first == end) continue;
        picture.rows[size_t(y)] = {first, end};
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, end);
    }
    if (top >= bottom) return picture;
    picture.solid = {left, top, right - left, bottom - top};
    picture.texelStride = picture.solid.width + 3;
    picture.texels.assign(size_t(picture.texelStride) * picture.solid.height, 0u);
    for (int y = top; y < bottom; ++y)
        std::copy_n(m.data + size_t(y) * m.stride + left, picture.solid.width,
                    picture.texels.begin() + ptrdiff_t(y - top) * picture.texelStride);
    return picture;
}

StampPlacement StampPicture::place(const stamp::Target& target, int x, int y, uint32_t alpha256) const {
    StampPlacement at{this, x, y, alpha256, {}};
    if (alpha256 != 0) at.box = rt::IRect{x + solid.x, y + solid.y, solid.width, solid.height}.intersect(target.rect());
    return at;
}

void StampPicture::blit(const stamp::Target& target, const StampPlacement& at, int rowFrom, int rowTo) const {
    const int64_t left = at.box.x, right = at.box.right();
    const int top = std::max(at.box.y, rowFrom), bottom = static_cast<int>(std::min<int64_t>(at.box.bottom(), rowTo));
    const int sx = at.x + solid.x, sy = at.y + solid.y;  // the solid box's place in the target
    for (int y = top; y < bottom; ++y) {
        // Spans and rows are counted from the picture's own corner, while texels start at the
        // corner of the solid box, hence the two origins at.x and sx.
        const auto [first, end] = rows[size_t(y - at.y)];
        const int from = static_cast<int>(std::max<int64_t>(int64_t(at.x) + first, left));
        const int to = static_cast<int>(std::min<int64_t>(int64_t(at.x) + end, right));
        if (from >= to) continue;
        uint32_t* d = target.data + size_t(y) * target.stride + from;
        const uint32_t* s = texels.data() + size_t(y - sy) * texelStride + (from - sx);
        // Rounded up to fours while that stays inside the target's row (the
        // texels past a row's end are clear).
        const int n = to - from, fours = (n + 3) & ~3;
        // A span of 5 becomes 8. When the target's right edge has cut the span, any rounding up
        // fails this test, so the extra texels read are clear ones.
        if (from + fours <= target.width)
            stamp::blendOverByFours(d, s, n, at.alpha256);
        else
            stamp::blendOver(d, s, n, at.alpha256);
    }
}

std::shared_ptr<const StampPicture> StampCache::scaled(const std::shared_ptr<rt::PixelBuffer>& source, double sx,
                                                       double sy) {
    const int qx = step(sx), qy = step(sy);
    // A scale of 0.01 rounds to step 0 and 2.02 to step 65; both give null before an entry is
    // made.
    if (qx < 1 || qy < 1 || qx > kMaxScale * kSteps || qy > kMaxScale * kSteps) return nullptr;
    auto& entry = entries_[Key{source.get(), qx, qy}];
    // The key holds a bare address, which a new buffer may reuse after the old one dies; the weak
    // pointer detects that, and the version detects changed pixels.
    if (!entry.picture || entry.source.lock() != source || entry.version != source->version()) {
        const double ex = double(qx) / kSteps, ey = double(qy) / kSteps;
        const int w = std::max(1, static_cast<int>(std::ceil(source->width() * ex)));
        const int h = std::max(1, static_cast<int>(std::ceil(source->height() * ey)));
        auto pixels = rt::PixelBuffer::create(w, h, true, 0);
        stamp::resampleOver(stamp::Target::of(*pixels), *source, ex, ey, 0, 0, 1);
        pixels->markDirty();
        entry.picture = std::make_shared<const StampPicture>(StampPicture::of(*pixels));
        entry.source = source;
        entry.version = source->version();
    }
    return entry.picture;
}
