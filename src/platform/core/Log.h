#pragma once
// The platform's debug output: the one place where trace lines, loader lines
// and caught exceptions end up. Lines go to stderr and to an optional sink
// (tests capture them; the game may mirror them to a file).
#include <functional>
#include <string>
#include <string_view>

namespace rt {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line of debug output. Control characters other than the
    // line feed (and bytes that are not UTF-8) are written as \xNN escapes,
    // on stderr and to the sink.
    static void line(std::string_view text);
    // Replaces the sink; returns the previous one. Passing nullptr restores stderr only.
    static Sink setSink(Sink sink);
    // When false, lines are not echoed on stderr (the sink still gets them).
    static void setEchoToStderr(bool echo);
};

// Convenience: rt::debugLine("text") == rt::Log::line("text").
inline void debugLine(std::string_view text) { Log::line(text); }

}  // namespace rt
