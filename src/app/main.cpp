// The game binary: runs the game's main class Hogpile in a window or
// headless (scripts/run; --help lists the options).
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostMain.h"
#include "shell/Hogpile.h"

namespace {

void startHogpile(rt::Runtime& runtime, const rt::HostOptions& options) {
    const auto [w, h] = Hogpile::stageSizeFor(options.profile);
    runtime.stage().setStageSize(w, h);
    Hogpile::installServices();
    // The stage holds the application for the rest of the run.
    mApp::launch<Hogpile>(runtime.stage());
}

}  // namespace

int main(int argc, char** argv) {
    // The services of this run; every static accessor reaches them while
    // it lives, and they go when main returns.
    rt::Context context;
    return rt::hostMain(argc, argv, startHogpile);
}
