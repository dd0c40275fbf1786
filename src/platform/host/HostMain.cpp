/*
 * Takes the program from its command line to its exit code. Options and script are read before
 * anything is built, so a mistake in either ends the run early with code 2. The seed, the host
 * parameters and the device profile are then put in force ahead of setup, which may depend on
 * them. Last, one of the two hosts runs and its result is combined with the application's own exit
 * code.
 */
#include "platform/host/HostMain.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostScript.h"
#include "platform/host/WindowHost.h"
#include "platform/services/HostParameters.h"
#include "platform/services/NativeApplication.h"

namespace rt {

namespace {

int fail(const std::string& program, const std::string& what, int code) {
    std::cerr << program << ": " << what << "\n";
    return code;
}

int runHeadless(Runtime& rt, const HostOptions& o, const std::optional<HostScript>& script,
                const std::string& program) {
    int w = 0, h = 0;
    if (o.size) { w = o.size->first; h = o.size->second; }
    HeadlessHost host(rt, w, h);
    // The script meets a stage that has already run its frames; with --frames 0 it starts on the
    // stage just as setup left it.
    host.frames(o.framesToRun());
    if (script) {
        std::string error;
        if (!script->run(host, &error)) return fail(program, error, 1);
    }
    if (!o.screenshotPath.empty()) {
        std::string error;
        if (!host.screenshot(o.screenshotPath, &error)) return fail(program, error, 1);
    }
    return 0;
}

int runWindow(Runtime& rt, const HostOptions& o, const std::string& program) {
    WindowHostOptions wo;
    if (o.size) { wo.width = o.size->first; wo.height = o.size->second; }
    wo.quitAfterFrames = o.framesToRun();
    // The optional lets the host be built inside the try block and used after it. A HostError
    // thrown later, by run, is not caught here.
    std::optional<WindowHost> host;
    try {
        host.emplace(rt, wo);
    } catch (const HostError& e) {
        return fail(program, std::string(e.what()) + " (--headless runs without a display)", 1);
    }
    host->run();
    // This saves the buffer as the loop last drew it, while the headless screenshot draws the
    // stage anew.
    if (!o.screenshotPath.empty() && !host->view().buffer().savePng(o.screenshotPath))
        return fail(program, "cannot write the screenshot " + o.screenshotPath, 1);
    return 0;
}

}  // namespace

int hostMain(int argc, const char* const* argv, const StageSetup& setup) {
    const std::string program = argc > 0 && argv[0] ? argv[0] : "hogpile";
    HostOptionsResult parsed = parseHostOptions(argc, argv);
    if (!parsed.ok()) return fail(program, parsed.error + " (see --help)", 2);
    const HostOptions& o = parsed.options;
    if (o.help) {
        std::cout << hostUsage(program);
        return 0;
    }
    std::optional<HostScript> script;
    if (!o.scriptPath.empty()) {
        std::string error;
        script = HostScript::load(o.scriptPath, &error);
        if (!script) return fail(program, error, 2);
    }

    // A seed given on the command line makes the run repeatable.
    if (o.seed) Context::current().random().seed(*o.seed);

    HostParameters params;
    for (auto& [name, value] : o.parameters) params.set(name, value);
    HostParameters::setCurrent(params);

    // HeadlessHost throws on a runtime without a manual clock, so this choice must follow the same
    // flag as the choice of host below.
    Runtime rt(o.headless ? std::make_unique<ManualClock>() : nullptr);
    applyDeviceProfile(o.profile, rt.stage());
    try {
        if (setup) setup(rt, o);
    } catch (const std::exception& e) {
        return fail(program, std::string("could not build the stage: ") + e.what(), 1);
    }
    // The application was started with these words (the invoke event).
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    // With an error code current_path does not throw; on failure it gives an empty path.
    std::error_code ec;
    NativeApplication::instance().notifyInvoked(words, std::filesystem::current_path(ec).string());
    const int result = o.headless ? runHeadless(rt, o, script, program) : runWindow(rt, o, program);
    // A game that exits through the application object chooses the code.
    return result != 0 ? result : NativeApplication::instance().exitCode();
}

}  // namespace rt
