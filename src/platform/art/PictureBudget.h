#pragma once
// The memory one art movie may hold in pixels: decoded pictures and the
// rasters of its drawings together. A small compressed file may ask for a
// huge picture, so what counts is what decoding and rasterising make.
//
// Pixels adopted into the budget count until the last holder lets go of
// them (instances may keep a picture after the movie dropped it).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/pixels/PixelBuffer.h"

namespace rt {

class PictureBudget : public std::enable_shared_from_this<PictureBudget> {
public:
    // `refused(what, bytes)` is told, once per `what`, of pixels that did not fit.
    using RefusalReport = std::function<void(const std::string& what, uint64_t bytes)>;
    static std::shared_ptr<PictureBudget> create(uint64_t limit, RefusalReport refused = {});

    static uint64_t bytesFor(int width, int height) {
        return 4ull * static_cast<uint64_t>(std::max(0, width)) * static_cast<uint64_t>(std::max(0, height));
    }

    uint64_t limit() const { return limit_; }
    uint64_t used() const { return used_; }
    bool fits(uint64_t bytes) const { return bytes <= limit_ - std::min(limit_, used_); }
    // Tells the report, once per `what`, that `bytes` did not fit.
    void refuse(const std::string& what, uint64_t bytes);
    // The pixels, counted until the returned pointer and its copies are all
    // gone; null when they do not fit.
    std::shared_ptr<PixelBuffer> adopt(std::shared_ptr<PixelBuffer> pixels);

    PictureBudget(uint64_t limit, RefusalReport refused) : limit_(limit), refused_(std::move(refused)) {}

private:
    void give(uint64_t bytes) { used_ -= std::min(used_, bytes); }

    uint64_t limit_;
    uint64_t used_ = 0;
    RefusalReport refused_;
    std::set<std::string> reported_;
};

}  // namespace rt
