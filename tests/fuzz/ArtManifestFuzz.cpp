// A manifest's text alone: parsed, and when it parses, written back and
// parsed again, which must succeed (what the writer writes, the reader
// reads).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/art/format/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rt::art::Limits limits;
    rt::art::Movie movie;
    std::string error;
    if (!rt::art::parseManifest(reinterpret_cast<const char*>(data), size, limits, movie, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string written = rt::art::writeManifest(movie);
    rt::art::Movie again;
    if (!rt::art::parseManifest(written.data(), written.size(), limits, again, &error)) __builtin_trap();
    return 0;
}
