#include "shell/widgets/FittedName.h"

#include <vector>

#include "platform/base/Utf8.h"
#include "platform/text/TextField.h"

namespace widgets {
namespace {

// The field's text stays inside its box, less the two gutters.
bool fits(const rt::TextField& field) { return field.textWidth() <= field.fieldWidth() - 4; }

}  // namespace

void writeFittingName(rt::TextField* field, const std::string& name,
                      const std::function<void(const std::string& name)>& write) {
    write(name);
    if (!field || field->wordWrap() || fits(*field)) return;
    // Where each character starts: the name is cut only between characters.
    std::vector<size_t> starts;
    rt::utf8::forEachChar(name, [&, at = size_t{0}](const rt::utf8::Char& c, std::string_view) mutable {
        starts.push_back(at);
        at += c.length;
    });
    const auto shortened = [&](size_t keep) { return name.substr(0, starts[keep]) + "\xE2\x80\xA6"; };
    // The longest fitting form: keep characters [0, keep) and the ellipsis.
    size_t low = 0, high = starts.size();  // `low` fits (or is the floor), `high` does not
    while (high - low > 1) {
        const size_t mid = (low + high) / 2;
        write(shortened(mid));
        if (fits(*field)) low = mid;
        else high = mid;
    }
    write(shortened(low));
}

}  // namespace widgets
