// The binary form of a value (as the local store keeps documents): decoded,
// and a decoded value written again decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/services/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = rt::json::decodeBinary(data, size);
    if (!value) return 0;
    const std::vector<uint8_t> once = rt::json::encodeBinary(*value);
    auto again = rt::json::decodeBinary(once.data(), once.size());
    if (!again || rt::json::encodeBinary(*again) != once) __builtin_trap();
    return 0;
}
