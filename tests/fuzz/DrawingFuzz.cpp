// SVG drawings: parsed, and a parsed drawing rastered at a small scale, as
// an instance would draw it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/art/VectorArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto doc = rt::SvgDocument::parse(data, size, &error);
    if (!doc) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // A small raster keeps each run quick; the size cap itself is the
    // drawing's own business.
    const double side = doc->width() > doc->height() ? doc->width() : doc->height();
    if (side > 0) (void)doc->raster(64.0 / side);
    return 0;
}
