// Bytes from the game server's side: the frame reader and the message
// decoder take any stream, split at every offset, without a crash, a hang
// or memory beyond the cap; the input also seeds a generated message that
// must read back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/NetFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;  // every split of the input is read: keep it quick
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    netfuzz::checkAnyStream(bytes);
    netMsg::decode(bytes);
    std::uint64_t seed = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) seed = seed << 8 | data[i];
    netfuzz::checkRoundTrip(seed);
    return 0;
}
