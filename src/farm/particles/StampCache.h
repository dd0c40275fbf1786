#pragma once
// Pictures of bitmap templates scaled to steps of 1/32, shared by the
// particles of one system: a small stamp is then one blit, not a resample.
// Each picture knows where its pixels are (the span of every row and their
// box), so a blit touches those alone and the erase clears that box alone.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "farm/particles/StampBlend.h"
#include "platform/pixels/PixelBuffer.h"

struct StampPicture;

// One stamp of a picture in a frame: its top-left, its alpha (in 256ths)
// and the box of the target it touches (inside the target; empty when it
// touches nothing).
struct StampPlacement {
    const StampPicture* picture = nullptr;
    int x = 0, y = 0;
    uint32_t alpha256 = 0;
    rt::IRect box;
};

struct StampPicture {
    // The box of every pixel that is not clear (empty for a clear picture).
    rt::IRect solid;
    // Per row of the picture, the columns [first, end) between its first
    // and last pixel that is not clear (first == end: a clear row).
    std::vector<std::pair<int, int>> rows;
    // The pixels of the solid box, each row followed by three clear ones,
    // so that any row's span rounded up to fours can be read whole.
    std::vector<uint32_t> texels;
    int texelStride = 0;

    static StampPicture of(const rt::PixelBuffer& pixels);

    // Where the picture goes with its top-left at (x, y) in the target.
    StampPlacement place(const stamp::Target& target, int x, int y, uint32_t alpha256) const;
    // Lays the placed picture over the target, in the rows [rowFrom, rowTo)
    // of its box.
    void blit(const stamp::Target& target, const StampPlacement& at, int rowFrom, int rowTo) const;
};

class StampCache {
public:
    static constexpr int kSteps = 32;
    static constexpr int kMaxScale = 2;
    // The source scaled to the nearest step; none outside 1/32 .. 2.
    std::shared_ptr<const StampPicture> scaled(const std::shared_ptr<rt::PixelBuffer>& source, double sx, double sy);
    // The step a scale falls on (its picture's key).
    static int step(double scale) {
        const double q = scale * kSteps;
        return q > -1e6 && q < 1e6 ? static_cast<int>(q < 0 ? q - 0.5 : q + 0.5) : 0;
    }
    void clear() { entries_.clear(); }

private:
    struct Key {
        const rt::PixelBuffer* source;
        int qx, qy;
        bool operator<(const Key& o) const { return std::tie(source, qx, qy) < std::tie(o.source, o.qx, o.qy); }
    };
    struct Entry {
        std::weak_ptr<rt::PixelBuffer> source;
        uint64_t version = 0;
        std::shared_ptr<const StampPicture> picture;
    };
    std::map<Key, Entry> entries_;
};
