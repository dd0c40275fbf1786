#include "platform/art/PictureBudget.h"

namespace rt {

std::shared_ptr<PictureBudget> PictureBudget::create(uint64_t limit, RefusalReport refused) {
    return std::make_shared<PictureBudget>(limit, std::move(refused));
}

void PictureBudget::refuse(const std::string& what, uint64_t bytes) {
    if (refused_ && reported_.insert(what).second) refused_(what, bytes);
}

std::shared_ptr<PixelBuffer> PictureBudget::adopt(std::shared_ptr<PixelBuffer> pixels) {
    if (!pixels) return nullptr;
    const uint64_t bytes = bytesFor(pixels->width(), pixels->height());
    if (!fits(bytes)) return nullptr;
    used_ += bytes;
    // The holder gives the bytes back when the last user drops the pixels;
    // the budget may be gone by then (the movie was dropped first).
    struct Held {
        Held(std::shared_ptr<PixelBuffer> p, std::weak_ptr<PictureBudget> b, uint64_t n)
            : pixels(std::move(p)), budget(std::move(b)), bytes(n) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::shared_ptr<PixelBuffer> pixels;
        std::weak_ptr<PictureBudget> budget;
        uint64_t bytes;
        ~Held() {
            if (auto b = budget.lock()) b->give(bytes);
        }
    };
    auto held = std::make_shared<Held>(std::move(pixels), weak_from_this(), bytes);
    PixelBuffer* raw = held->pixels.get();
    return std::shared_ptr<PixelBuffer>(std::move(held), raw);
}

}  // namespace rt
