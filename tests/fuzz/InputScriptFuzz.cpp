// The headless host's input script: any text parses or fails naming a
// line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/HostScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = rt::HostScript::parse(std::string(reinterpret_cast<const char*>(data), size), &error, "fuzz");
    if (!script && error.rfind("fuzz:", 0) != 0) __builtin_trap();
    return 0;
}
