// PNG and JPEG bytes: a picture within the size limits or null with a
// message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixels/PixelBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto picture = rt::decodePicture(data, size, &error);
    if (picture) {
        if (picture->width() <= 0 || picture->height() <= 0 || picture->width() > rt::PixelBuffer::kMaxSide ||
            picture->height() > rt::PixelBuffer::kMaxSide)
            __builtin_trap();
        (void)picture->getPixel32(picture->width() - 1, picture->height() - 1);
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
