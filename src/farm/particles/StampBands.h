#pragma once
// A frame of picture stamps drawn a band of rows at a time: in each band
// last frame's boxes are erased and then every stamp that reaches into the
// band is laid over it, while the band's pixels are still in the cache. A
// stage-sized bitmap is larger than the cache, so erasing all of it before
// drawing all of it fetched every touched row twice.
//
// Per pixel the erase still comes first and the stamps follow in list
// order, so the pixels are those of erasing everything, then drawing each
// stamp in turn.
#include <vector>

#include "farm/particles/StampCache.h"

class StampBands {
public:
    static constexpr int kRows = 32;
    // Erases the boxes, then lays the stamps (in order) over the target.
    void run(const stamp::Target& target, const std::vector<rt::IRect>& erase,
             const std::vector<StampPlacement>& stamps);

private:
    // Boxes (inside the target) sorted by band, keeping their order: band b's are
    // order[first[b]] .. order[first[b + 1] - 1].
    struct Buckets {
        std::vector<int> first, order, next;
        template <class BoxOf>
        void fill(int bands, int count, BoxOf boxOf);
    };
    Buckets erase_, stamps_;
};
