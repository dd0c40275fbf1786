#pragma once
// Captures the debug output for the life of a test: every line the program
// logs lands in `lines` instead of on stderr, and the previous sink and
// echo come back afterwards.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        previous_ = rt::Log::setSink([this](std::string_view l) { lines.emplace_back(l); });
        rt::Log::setEchoToStderr(false);
    }
    ~LogCapture() {
        rt::Log::setSink(previous_);
        rt::Log::setEchoToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines that hold `part` somewhere.
    int count(std::string_view part) const {
        int n = 0;
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    bool contains(std::string_view part) const { return count(part) > 0; }
    // Lines that are `line` exactly.
    int exactly(std::string_view line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }

    std::vector<std::string> lines;

private:
    rt::Log::Sink previous_;
};

}  // namespace testsupport
