// CRC-32 of IEEE 802.3: the check value, agreement with zlib on buffers of
// every length around the four-byte steps, and the buffer left untouched.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "platform/services/ByteArray.h"
#include "tools/miscutil/crc32.h"

TEST(Crc32, TheStandardCheckValueAndTable) {
    // The word class is needed because zlib declares a function named crc32, which hides the class
    // of the same name in ordinary lookup.
    class crc32 c;
    const std::string check = "123456789";
    EXPECT_EQ(c.getCRC(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(c.getCRC(nullptr, 0), 0u);
    EXPECT_EQ(c.table()[1], 0x77073096u);
    EXPECT_EQ(c.table()[255], 0x2D02EF8Du);
}

TEST(Crc32, AgreesWithTheByteAtATimeComputationForEveryLength) {
    // The generator's sequence is fixed by the C++ standard, so seed 42 gives the same bytes on
    // every run and a failure at one length can be repeated.
    std::mt19937 rng(42);
    class crc32 c;
    for (std::size_t n = 0; n < 70; ++n) {
        std::vector<std::uint8_t> data(n);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const auto expected = static_cast<std::uint32_t>(::crc32(0L, data.data(), static_cast<uInt>(n)));
        EXPECT_EQ(c.getCRC(data.data(), n), expected) << n;
    }
}

TEST(Crc32, CoversTheWholeBufferWhateverItsPositionAndLeavesIt) {
    rt::ByteArray bytes;
    bytes.writeUTFBytes("the whole buffer, not from the position");
    // A position and a byte order other than the starting ones make it visible if getCRC begins at
    // the position, or moves either of them and does not put it back.
    bytes.setPosition(7);
    bytes.setEndian(rt::ByteArray::Endian::Little);
    class crc32 c;
    const auto expected = static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.length())));
    EXPECT_EQ(c.getCRC(bytes), expected);
    EXPECT_EQ(bytes.position(), 7u);
    EXPECT_EQ(bytes.endian(), rt::ByteArray::Endian::Little);
}
