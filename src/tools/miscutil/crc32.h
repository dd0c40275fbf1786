#pragma once
// The standard CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320,
// initial value and final exclusive-or 0xFFFFFFFF), as the web server
// sends it in the download-check header. Four bytes per step while more
// than four remain, one table look-up per byte; the result equals the
// byte-at-a-time computation.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rt {
class ByteArray;
}

class crc32 {
public:
    crc32();

    // The CRC-32 of the whole buffer from its first byte, whatever its read
    // position; the buffer's position and byte order are left as they were.
    std::uint32_t getCRC(const rt::ByteArray& bytes) const;
    std::uint32_t getCRC(const std::uint8_t* data, std::size_t size) const;

    // The 256 constants of the standard table.
    const std::array<std::uint32_t, 256>& table() const { return mTable; }

private:
    std::array<std::uint32_t, 256> mTable;
};
