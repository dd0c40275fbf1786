#include "platform/core/Log.h"

#include "platform/base/ControlChars.h"

#include <cstdio>
#include <string>

namespace rt {
namespace {
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
}  // namespace

void Log::line(std::string_view raw) {
    // Names from files and replies reach the log: a control character in
    // one must not drive the terminal. A line feed stays, as the break in
    // an entry of several lines (a message and its stack, say).
    const std::string text = escapeControlChars(raw, LineFeeds::Keep);
    if (echo()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (auto& s = sink()) {
        // A sink that throws must not take the caller down with it.
        try { s(text); } catch (...) {}
    }
}

Log::Sink Log::setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void Log::setEchoToStderr(bool e) { echo() = e; }

}  // namespace rt
