#include "platform/core/Log.h"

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

void Log::line(std::string_view text) {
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
