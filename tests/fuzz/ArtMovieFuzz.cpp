// An art movie's bytes through the whole reading path: the zip container,
// the manifest and the cross-symbol checks. Any input must load or fail
// with a message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/art/format/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::art::LoadedMovie movie;
    std::string error;
    if (!rt::art::readMovie(data, size, rt::art::Limits{}, movie, &error) && error.empty()) __builtin_trap();
    return 0;
}
