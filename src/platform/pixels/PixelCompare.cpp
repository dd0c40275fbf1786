/*
 * Compares two pixel buffers and reports how many pixels differ, by how much and where, in text a
 * failing test can print. A golden check loads its file, passes both buffers to the plain
 * comparison and, on failure, can save the actual picture and a diff image. The comparison and the
 * diff image apply the same premultiplied channel test, so at equal tolerance the red pixels are
 * exactly the counted ones.
 */
#include "platform/pixels/PixelCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rt {

namespace {

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// Takes the largest of the four byte differences, not their sum: 0xFF102030 against 0xFF132230
// gives 3.
int channelDelta(uint32_t a, uint32_t b) {
    int m = 0;
    for (int sh = 0; sh < 32; sh += 8)
        m = std::max(m, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
    return m;
}

std::string baseName(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    return name;
}

}  // namespace

PixelCompareResult PixelCompare::compare(const PixelBuffer& actual,
                                         const PixelBuffer& expected) const {
    PixelCompareResult res;
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        res.message = "size differs: actual " + std::to_string(actual.width()) + "x" +
                      std::to_string(actual.height()) + ", expected " +
                      std::to_string(expected.width()) + "x" + std::to_string(expected.height());
        // The larger area counts as differing, but match stays false whatever maxDiffering allows.
        res.differing = std::max(actual.width() * actual.height(),
                                 expected.width() * expected.height());
        return res;
    }
    std::ostringstream list;
    int listed = 0;
    // These start inverted, so the first differing pixel sets all four and maxX stays -1 when
    // there is none.
    int minX = actual.width(), minY = actual.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const uint32_t a = actual.getPixel32(x, y), e = expected.getPixel32(x, y);
            const int d = channelDelta(premultiply(a), premultiply(e));
            // Updated before the tolerance test, so a match can still report a nonzero maxDelta.
            res.maxDelta = std::max(res.maxDelta, d);
            if (d <= tolerance) continue;
            ++res.differing;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            // Rows are visited in ascending order, so the latest one is the maximum.
            maxY = y;
            if (listed < listLimit) {
                // Prints the unpremultiplied values, whose channels can lie further apart than the
                // difference that was measured.
                list << "\n  (" << x << "," << y << ") actual " << hex(a) << " expected " << hex(e);
                ++listed;
            }
        }
    }
    // Both ends are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    if (maxX >= 0) res.bounds = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    res.match = res.differing <= maxDiffering;
    if (!res.match) {
        std::ostringstream m;
        m << res.differing << " of " << actual.width() * actual.height()
          << " pixels differ by more than " << tolerance << " (allowed " << maxDiffering
          << "), largest channel difference " << res.maxDelta << ", within x=" << res.bounds.x
          << " y=" << res.bounds.y << " w=" << res.bounds.width << " h=" << res.bounds.height
          << list.str();
        if (res.differing > listed) m << "\n  ...";
        res.message = m.str();
    }
    return res;
}

PixelCompareResult PixelCompare::compareGolden(const PixelBuffer& actual,
                                               const std::string& pngPath) const {
    PixelCompareResult res;
    const char* update = std::getenv("HOGPILE_UPDATE_GOLDENS");
    // Only the exact value "1" switches to writing, and then nothing is loaded or compared.
    if (update && std::string(update) == "1") {
        res.match = actual.savePng(pngPath);
        if (!res.match) res.message = "cannot write golden " + pngPath;
        return res;
    }
    std::string error;
    auto expected = loadPictureFile(pngPath, &error);
    if (!expected) {
        res.message = "golden " + pngPath + " unreadable (" + error +
                      "); run with HOGPILE_UPDATE_GOLDENS=1 to write it";
    } else {
        res = compare(actual, *expected);
        if (res.match) return res;
        res.message = "against golden " + pngPath + ": " + res.message;
    }
    // Also reached when the golden could not be loaded; then only the actual picture is written.
    if (!failureDir.empty()) {
        const std::string stem = failureDir + "/" + baseName(pngPath);
        if (actual.savePng(stem + ".actual.png")) res.message += "\n  actual: " + stem + ".actual.png";
        if (expected) {
            // The diff is null when the sizes differ, and a path enters the message only once its
            // file is saved.
            if (auto diff = pixelDiffImage(actual, *expected, tolerance);
                diff && diff->savePng(stem + ".diff.png"))
                res.message += "\n  diff: " + stem + ".diff.png";
        }
    }
    return res;
}

std::shared_ptr<PixelBuffer> pixelDiffImage(const PixelBuffer& actual, const PixelBuffer& expected,
                                            int tolerance) {
    if (actual.width() != expected.width() || actual.height() != expected.height()) return nullptr;
    auto out = PixelBuffer::create(actual.width(), actual.height(), false, 0xFFFFFFFF);
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const uint32_t a = actual.getPixel32(x, y), e = expected.getPixel32(x, y);
            if (channelDelta(premultiply(a), premultiply(e)) > tolerance) {
                out->setPixel32(x, y, 0xFFFF0000);
            } else {
                const uint32_t p = premultiply(e);
                // The weights add up to 10, so lum stays within 0..255 and g within 192..255: an
                // opaque 0x808080 gives lum 128 and g 224.
                const uint32_t lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
                const uint32_t g = 192 + lum / 4;  // faded towards white
                out->setPixel32(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
            }
        }
    }
    return out;
}

std::shared_ptr<PixelBuffer> loadPictureFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePicture(bytes.data(), bytes.size(), error);
}

}  // namespace rt
