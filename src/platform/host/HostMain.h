#pragma once
// The game binary's main, shared by whatever the binary shows: parses the
// command line, puts the device profile, the host parameters and the seed
// in force in the current services context,
// lets `setup` build the stage, then runs the window or the headless host.
#include <functional>

#include "platform/host/HostOptions.h"

namespace rt {

class Runtime;

using StageSetup = std::function<void(Runtime& rt, const HostOptions& options)>;

// Returns the process exit code: 0 on success, 1 when the run failed (no
// window, a script command or screenshot that failed, setup threw), 2 for
// a bad command line or script.
//
// Headless: frames run first (--frames, default 1), then the script, then
// the screenshot. In a window: the loop runs until the window closes (or
// for --frames frames), then the screenshot is written.
int hostMain(int argc, const char* const* argv, const StageSetup& setup);

}  // namespace rt
