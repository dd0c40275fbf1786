// A string file in the localizer's form, then a lookup of each key read
// with a few placeholder arguments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/localizer/Localizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool quoted : {false, true}) {
        Localizer table(std::nullopt, std::nullopt, nullptr, nullptr, quoted);
        table.missingStringOK(true);
        table.parseTextFile(text);
        (void)table.get("String5000", "a", 1, 2.5);
        (void)table.translateServerMessage(text);
    }
    return 0;
}
