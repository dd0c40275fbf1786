#pragma once
// The game binary's command line: how to host the stage (window or
// headless), a script for the headless host, a device profile, an output
// size, a seed for the random source, and the movie's host parameters
// given as name=value words.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Capabilities.h"

namespace rt {

class Stage;

struct HostOptions {
    bool headless = false;
    bool help = false;
    std::string scriptPath;      // headless: the input script to run
    std::string screenshotPath;  // written when the run ends
    int frames = -1;             // -1: not given (headless runs 1, the window runs until closed)
    DeviceProfile profile = DeviceProfile::Desktop;
    std::optional<std::pair<int, int>> size;  // window / screenshot size in pixels
    std::optional<uint64_t> seed;             // the random source's seed (else the clock's)
    // name=value words in command-line order (the movie's host parameters).
    std::vector<std::pair<std::string, std::string>> parameters;

    // The value of a host parameter, or fallback when it was not given
    // (a later word wins over an earlier one of the same name).
    std::string parameter(const std::string& name, const std::string& fallback = "") const;
    bool hasParameter(const std::string& name) const;

    // Frames the run takes: what --frames said, else 1 headless and
    // 0 (until closed) in a window.
    int framesToRun() const { return frames >= 0 ? frames : (headless ? 1 : 0); }
};

struct HostOptionsResult {
    HostOptions options;
    std::string error;  // empty when the command line was good
    bool ok() const { return error.empty(); }
};

// Parses argv[1..argc-1]. Unknown options, missing or malformed values
// give an error text naming the word; nothing throws.
HostOptionsResult parseHostOptions(int argc, const char* const* argv);
HostOptionsResult parseHostOptions(const std::vector<std::string>& words);

// The --help text.
std::string hostUsage(const std::string& program);

// Puts a device profile in force: the capability report, the stage's
// mouse-cursor and touch-screen flags and its orientation support.
void applyDeviceProfile(DeviceProfile profile, Stage& stage);

}  // namespace rt
