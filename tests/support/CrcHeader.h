#pragma once
// The value of the file cache's CRC-32 header ("X-Orvane-Crc32b") for a
// body, as a web host of a test sends it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/miscutil/crc32.h"

namespace testsupport {

inline std::string crcHeader(const std::string& body) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x",
                  crc32().getCRC(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    return buf;
}

}  // namespace testsupport
