#pragma once
// Text made safe for a terminal or a log file: a name taken from a file or
// a reply could otherwise write control sequences (colours, cursor moves)
// or lines of its own.
#include <string>
#include <string_view>

namespace rt {

// Whether a line feed is escaped too, or kept as the break between the
// lines of one multi-line entry.
enum class LineFeeds { Escape, Keep };

// text with every control character written as \xNN escapes of its bytes:
// C0 controls (tab, carriage return and, unless kept, line feed), DEL, the
// C1 controls U+0080 to U+009F, and every byte that is not well-formed
// UTF-8. Other characters stay as they are.
std::string escapeControlChars(std::string_view text, LineFeeds lineFeeds = LineFeeds::Escape);

}  // namespace rt
