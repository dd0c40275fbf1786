#pragma once
// Comparing pixel buffers for golden-image tests. Pixels are compared on
// their premultiplied channels (what shows when composited), so fully
// transparent pixels match whatever colour they nominally carry.
#include <string>

#include "platform/pixels/PixelBuffer.h"

namespace rt {

struct PixelCompareResult {
    bool match = false;
    int differing = 0;        // pixels with a channel off by more than the tolerance
    int maxDelta = 0;         // largest channel difference seen
    IRect bounds;             // smallest rectangle holding every differing pixel
    std::string message;      // empty on a match; else what differs and where
    explicit operator bool() const { return match; }
};

struct PixelCompare {
    int tolerance = 0;     // per channel, 0..255
    int maxDiffering = 0;  // how many pixels may exceed the tolerance
    int listLimit = 8;     // differing pixels spelled out in the message
    // When set, a failed golden comparison writes <name>.actual.png and
    // <name>.diff.png into this folder.
    std::string failureDir;

    PixelCompareResult compare(const PixelBuffer& actual, const PixelBuffer& expected) const;

    // Compares against a PNG file. With the environment variable
    // HOGPILE_UPDATE_GOLDENS=1 the file is (re)written from actual and the
    // comparison passes; a missing golden fails with a message saying so.
    PixelCompareResult compareGolden(const PixelBuffer& actual, const std::string& pngPath) const;
};

// A picture of where two equal-sized buffers differ: differing pixels red
// over a faded grey copy of expected. Null when the sizes differ.
std::shared_ptr<PixelBuffer> pixelDiffImage(const PixelBuffer& actual, const PixelBuffer& expected,
                                            int tolerance = 0);

// Reads a PNG or JPEG file into a buffer (null and *error on failure).
std::shared_ptr<PixelBuffer> loadPictureFile(const std::string& path, std::string* error = nullptr);

}  // namespace rt
