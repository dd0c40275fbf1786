/*
 * Builds small JPEG and PNG pictures in memory and feeds them whole, cut or damaged to
 * decodePicture, pictureSize and looksLikePicture. makeJpeg drives libjpeg directly, while makePng
 * goes through PixelBuffer and its encodePng, so the PNG tests rest on that encoder too. Expected
 * colours are 0xAARRGGBB values, compared exactly for PNG and with a tolerance for JPEG. For bad
 * input the tests want a null or false result and a fitting text in the error string.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdlib>
#include <random>

#include "platform/pixels/PixelBuffer.h"

namespace rt {
namespace {

enum class Jpeg { Rgb, Gray, Cmyk };

// A JPEG made here: left half red, right half blue (or grey levels).
// CMYK is written inverted with an Adobe marker, as Photoshop does.
std::vector<uint8_t> makeJpeg(int w, int h, Jpeg kind, int quality = 95) {
    const bool gray = kind == Jpeg::Gray, cmyk = kind == Jpeg::Cmyk;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so a wrong parameter here
    // stops the whole test program.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null pointer with size 0 makes jpeg_mem_dest allocate and grow the buffer itself; the
    // caller then owns it.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = w;
    c.image_height = h;
    // Component count and colour space must be set before jpeg_set_defaults, which derives the
    // file's colour space from them. For CMYK input that call also switches on the Adobe marker.
    c.input_components = gray ? 1 : cmyk ? 4 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * c.input_components);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            if (gray) {
                row[x] = left ? 40 : 200;
            } else if (cmyk) {
                // Red is C0 M100 Y100 K0, blue C100 M100 Y0 K0; inverted.
                unsigned char* p = &row[x * 4];
                // The stored byte is 255 minus the ink, so red's C0 M100 Y100 K0 becomes 255, 0,
                // 0, 255.
                p[0] = left ? 255 : 0;
                p[1] = 0;
                p[2] = left ? 0 : 255;
                p[3] = 255;
            } else {
                row[x * 3 + 0] = left ? 255 : 0;
                row[x * 3 + 1] = 0;
                row[x * 3 + 2] = left ? 0 : 255;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // mem and memSize are final only after this call has flushed the last bytes. Destroying the
    // compressor does not release mem, so it is copied and then freed by hand.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + memSize);
    std::free(mem);
    return out;
}

// The left half is opaque green and the right half is red at alpha 0x80. Both colours come through
// premultiplication unchanged, so tests can compare them exactly.
std::vector<uint8_t> makePng() {
    auto b = PixelBuffer::create(16, 8, true, 0x00000000);
    b->fillRect({0, 0, 8, 8}, 0xFF00FF00);
    b->fillRect({8, 0, 8, 8}, 0x80FF0000);
    return b->encodePng();
}

// Comparing byte by byte keeps a small difference in one channel from counting as a huge one in
// the whole number. With want 0x28 and tol 12, a channel passes up to 0x34.
void expectNear(uint32_t got, uint32_t want, int tol) {
    for (int sh = 0; sh < 32; sh += 8)
        EXPECT_NEAR(int((got >> sh) & 0xFF), int((want >> sh) & 0xFF), tol)
            << std::hex << got << " vs " << want;
}

TEST(Picture, DecodesJpegColourAndGrey) {
    struct Case { Jpeg kind; uint32_t left, right; } cases[] = {
        {Jpeg::Rgb, 0xFFFF0000, 0xFF0000FF},
        {Jpeg::Gray, 0xFF282828, 0xFFC8C8C8},
        {Jpeg::Cmyk, 0xFFFF0000, 0xFF0000FF},
    };
    for (auto c : cases) {
        const auto jpg = makeJpeg(32, 16, c.kind);
        std::string err;
        auto b = decodePicture(jpg.data(), jpg.size(), &err);
        ASSERT_TRUE(b) << err;
        EXPECT_EQ(b->width(), 32);
        EXPECT_EQ(b->height(), 16);
        EXPECT_FALSE(b->transparent());
        // Columns 4 and 28 lie far from the colour edge at column 16, where JPEG's lossy coding
        // could mix the halves.
        expectNear(b->getPixel32(4, 8), c.left, 12);
        expectNear(b->getPixel32(28, 8), c.right, 12);
    }
}

TEST(Picture, DecodesPngWithAlpha) {
    const auto png = makePng();
    std::string err;
    auto b = decodePicture(png.data(), png.size(), &err);
    ASSERT_TRUE(b) << err;
    EXPECT_TRUE(b->transparent());
    EXPECT_EQ(b->getPixel32(2, 2), 0xFF00FF00u);
    EXPECT_EQ(b->getPixel32(12, 2), 0x80FF0000u);
}

TEST(Picture, BrokenInputGivesErrorNotCrash) {
    const auto png = makePng();
    const auto jpg = makeJpeg(32, 16, Jpeg::Rgb);
    // The width is big-endian at byte 16, after 8 signature bytes, 4 of chunk length and 4 of
    // chunk type: 00 01 86 A0 is 100000. The chunk's checksum is not made again, so the size must
    // be refused before a checksum error is reported.
    std::vector<uint8_t> forgedPng = png;
    // IHDR width 100000: refused before anything is allocated.
    forgedPng[16] = 0x00; forgedPng[17] = 0x01; forgedPng[18] = 0x86; forgedPng[19] = 0xA0;
    std::vector<uint8_t> corruptJpeg = jpg;
    // Starting at 2 leaves the FF D8 start marker in place while the segments after it are wiped.
    for (size_t i = 2; i < 40 && i < corruptJpeg.size(); ++i) corruptJpeg[i] = 0x00;
    const std::string text = "<html>not found</html>";

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* errorPart; } cases[] = {
        {"empty", {}, "no data"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "not a PNG or JPEG"},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "PNG"},
        {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "PNG"},
        {"png forged size", forgedPng, "unsupported size"},
        {"jpeg cut in half", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2), "JPEG"},
        {"jpeg header only", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 3), "JPEG"},
        {"jpeg corrupt", corruptJpeg, "JPEG"},
    };
    for (const auto& c : cases) {
        std::string err;
        auto b = decodePicture(c.bytes.data(), c.bytes.size(), &err);
        EXPECT_FALSE(b) << c.name;
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.name << ": " << err;
    }
    // Here the pointer is null although the length is not, and no error string is passed; both
    // must be tolerated.
    EXPECT_FALSE(decodePicture(nullptr, 10));
}

TEST(Picture, EveryTruncationAndRandomDamageIsSurvived) {
    // Whatever comes back, nothing crashes and a null always carries a reason.
    std::mt19937 rng(1234);
    for (const auto& good : {makePng(), makeJpeg(24, 24, Jpeg::Rgb, 70)}) {
        // n stays below the full size, so even a prefix that lacks just the closing bytes has to
        // be refused.
        for (size_t n = 0; n < good.size(); n += 7) {
            std::string err;
            auto b = decodePicture(good.data(), n, &err);
            EXPECT_FALSE(b) << "prefix " << n << " of " << good.size();
            EXPECT_FALSE(err.empty());
        }
        // Each round damages a fresh copy in up to four places, from byte 8 on, so the PNG
        // signature stays whole. The fixed seed repeats the same damage on every run.
        for (int round = 0; round < 200; ++round) {
            auto bad = good;
            for (int k = 0; k < 4; ++k)
                bad[8 + rng() % (bad.size() - 8)] = static_cast<uint8_t>(rng());
            std::string err;
            auto b = decodePicture(bad.data(), bad.size(), &err);
            // Damage may still leave a decodable picture, so both outcomes are accepted.
            if (!b) EXPECT_FALSE(err.empty());
            else EXPECT_GT(b->width(), 0);
        }
    }
}

TEST(Picture, SizeComesFromTheHeaderAlone) {
    // Enough to check a budget before decoding: the header, not the data.
    const auto png = makePng();
    const auto jpg = makeJpeg(40, 24, Jpeg::Rgb);
    size_t sof = 0;
    for (size_t i = 2; i + 1 < jpg.size() && !sof; ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) sof = i;  // start of scan: the header is done
    ASSERT_GT(sof, 0u);
    // A null errorPart marks a row that must succeed. The PNG header ends at byte 33: 8 of
    // signature, then 4 + 4 + 13 + 4 for the first chunk. The JPEG's scan header takes 14 bytes,
    // so sof + 16 keeps two bytes of picture data.
    struct Case { const char* name; std::vector<uint8_t> bytes; int w, h; const char* errorPart; } cases[] = {
        {"png", png, 16, 8, nullptr},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 33), 16, 8, nullptr},
        {"jpeg", jpg, 40, 24, nullptr},
        {"jpeg up to its first scan", std::vector<uint8_t>(jpg.begin(), jpg.begin() + sof + 16), 40, 24, nullptr},
        {"jpeg cut in its header", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20), 0, 0, "JPEG: data ends"},
        {"png without header", std::vector<uint8_t>(png.begin(), png.begin() + 12), 0, 0, "PNG: missing header"},
        {"gif", {'G', 'I', 'F', '8', '9', 'a'}, 0, 0, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        // Starting at -1 exposes a call that reports success without setting the size.
        int w = -1, h = -1;
        std::string err;
        const bool ok = pictureSize(c.bytes.data(), c.bytes.size(), w, h, &err);
        EXPECT_EQ(ok, c.errorPart == nullptr) << c.name << ": " << err;
        if (ok) {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
        } else {
            EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.name << ": " << err;
        }
    }
    // Cut after its header, a JPEG stops decoding where its data ends.
    std::string err;
    // pictureSize accepted this same prefix above.
    EXPECT_FALSE(decodePicture(jpg.data(), sof + 16, &err));
    EXPECT_EQ(err, "JPEG: data ends before the end of the picture");
}

TEST(Picture, SignatureSniffing) {
    const auto png = makePng();
    const auto jpg = makeJpeg(8, 8, Jpeg::Gray);
    EXPECT_TRUE(looksLikePicture(png.data(), png.size()));
    EXPECT_TRUE(looksLikePicture(jpg.data(), jpg.size()));
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(looksLikePicture(gif, sizeof gif));
}

}  // namespace
}  // namespace rt
