#include "tools/miscutil/crc32.h"

#include "platform/services/ByteArray.h"

crc32::crc32() {
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        mTable[n] = c;
    }
}

std::uint32_t crc32::getCRC(const rt::ByteArray& bytes) const { return getCRC(bytes.data(), bytes.length()); }

std::uint32_t crc32::getCRC(const std::uint8_t* data, std::size_t size) const {
    std::uint32_t c = 0xFFFFFFFFu;
    std::size_t i = 0;
    // A little-endian word at a time: its low byte is the first byte, so
    // four table steps on the register give the same as four single steps.
    while (size - i > 4) {
        const std::uint32_t word = static_cast<std::uint32_t>(data[i]) |
                                   (static_cast<std::uint32_t>(data[i + 1]) << 8) |
                                   (static_cast<std::uint32_t>(data[i + 2]) << 16) |
                                   (static_cast<std::uint32_t>(data[i + 3]) << 24);
        c ^= word;
        c = mTable[c & 0xFFu] ^ (c >> 8);
        c = mTable[c & 0xFFu] ^ (c >> 8);
        c = mTable[c & 0xFFu] ^ (c >> 8);
        c = mTable[c & 0xFFu] ^ (c >> 8);
        i += 4;
    }
    for (; i < size; ++i) c = mTable[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
