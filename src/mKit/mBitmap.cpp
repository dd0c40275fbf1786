#include "mKit/mBitmap.h"

#include "platform/core/Log.h"

mBitmap::mBitmap(std::shared_ptr<rt::PixelBuffer> buffer) : bmd(std::move(buffer)) {}

std::shared_ptr<mBitmap> mBitmap::create(int width, int height) {
    try {
        return std::make_shared<mBitmap>(rt::PixelBuffer::create(width, height, true, 0x00000000));
    } catch (const rt::PixelError& e) {
        rt::Log::line(std::string("mBitmap::create: ") + e.what() + "; using 1 x 1");
        return std::make_shared<mBitmap>(rt::PixelBuffer::create(1, 1, true, 0x00000000));
    }
}

std::shared_ptr<mBitmap> mBitmap::create2(const mBitmap* colour, const mBitmap* mask, unsigned channel) {
    if (!colour || !mask || !colour->bmd || !mask->bmd) return nullptr;
    const rt::IRect area = colour->bmd->rect();
    auto out = rt::PixelBuffer::create(area.width, area.height, true, 0xFFFFFFFF);
    out->copyPixels(*colour->bmd, area, 0, 0, true);
    const int ch = channel == 0 ? rt::channel::GREEN : static_cast<int>(channel);
    out->copyChannel(*mask->bmd, area, 0, 0, ch, rt::channel::ALPHA);
    return std::make_shared<mBitmap>(out);
}

int mBitmap::getWidth() const { return bmd ? bmd->width() : 0; }
int mBitmap::getHeight() const { return bmd ? bmd->height() : 0; }

void mBitmap::fill(uint32_t colour, int x, int y, int width, int height) {
    if (bmd) bmd->fillRect({x, y, width, height}, colour);
}
