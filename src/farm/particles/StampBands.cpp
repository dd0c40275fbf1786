/*
 * Draws one frame's stamps by horizontal bands of the target. run first sorts the erase boxes and
 * the stamp boxes into per-band lists of indices, then goes down the bands, clearing and stamping
 * only the rows that belong to the current one. A box that crosses a band edge is listed in each
 * band it reaches and handled in slices.
 */
#include "farm/particles/StampBands.h"

#include <algorithm>

template <class BoxOf>
void StampBands::Buckets::fill(int bands, int count, BoxOf boxOf) {
    // Counts go in one slot late, so the running sum turns first[b] into the start of band b and
    // the final slot into the total.
    first.assign(size_t(bands) + 1, 0);
    // Count each box in every band it reaches, then place them in order.
    auto eachBand = [&](const rt::IRect& box, auto&& fn) {
        if (box.empty()) return;
        // A box at y 30 with height 10 ends on row 39, so it is listed in bands 0 and 1.
        const int last = std::min(bands - 1, static_cast<int>((box.bottom() - 1) / kRows));
        for (int b = std::max(0, box.y / kRows); b <= last; ++b) fn(b);
    };
    for (int i = 0; i < count; ++i) eachBand(boxOf(i), [&](int b) { ++first[size_t(b) + 1]; });
    for (int b = 0; b < bands; ++b) first[size_t(b) + 1] += first[size_t(b)];
    order.resize(size_t(first[size_t(bands)]));
    // Write cursors, kept apart so that first stays intact for run.
    next.assign(first.begin(), first.end() - 1);
    for (int i = 0; i < count; ++i) eachBand(boxOf(i), [&](int b) { order[size_t(next[size_t(b)]++)] = i; });
}

void StampBands::run(const stamp::Target& target, const std::vector<rt::IRect>& erase,
                     const std::vector<StampPlacement>& stamps) {
    if (!target.data || target.height <= 0) return;
    const int bands = (target.height + kRows - 1) / kRows;
    erase_.fill(bands, static_cast<int>(erase.size()), [&](int i) -> const rt::IRect& { return erase[size_t(i)]; });
    stamps_.fill(bands, static_cast<int>(stamps.size()),
                 [&](int i) -> const rt::IRect& { return stamps[size_t(i)].box; });
    for (int b = 0; b < bands; ++b) {
        const int top = b * kRows, bottom = std::min(target.height, top + kRows);
        for (int k = erase_.first[size_t(b)]; k < erase_.first[size_t(b) + 1]; ++k) {
            const rt::IRect& box = erase[size_t(erase_.order[size_t(k)])];
            const int from = std::max(box.y, top), to = static_cast<int>(std::min<int64_t>(box.bottom(), bottom));
            stamp::erase(target, {box.x, from, box.width, to - from});
        }
        for (int k = stamps_.first[size_t(b)]; k < stamps_.first[size_t(b) + 1]; ++k) {
            const StampPlacement& at = stamps[size_t(stamps_.order[size_t(k)])];
            at.picture->blit(target, at, top, bottom);
        }
    }
}
