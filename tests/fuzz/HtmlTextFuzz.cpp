// Html text as a text field reads it: parsed into text and formats, which
// must cover the text in order with no gaps; the html written back from
// them parses again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/HtmlText.h"

namespace {

void checkRuns(const rt::RichText& rich) {
    size_t at = 0;
    for (const auto& run : rich.runs) {
        if (run.start != at) __builtin_trap();
        at += run.length;
    }
    if (at != rich.text.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    rt::CharFormat base;
    for (bool condense : {false, true}) {
        rt::HtmlOptions options;
        options.condenseWhite = condense;
        std::vector<std::string> problems;
        const rt::RichText rich = rt::parseHtml(html, base, options, &problems);
        checkRuns(rich);
        checkRuns(rt::parseHtml(rt::toHtml(rich), base));
    }
    return 0;
}
