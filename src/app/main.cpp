// The game binary. Until the game's shell exists it shows the demo stage.
#include "app/DemoStage.h"
#include "platform/core/Context.h"
#include "platform/host/HostMain.h"

int main(int argc, char** argv) {
    // The services of this run; every static accessor reaches them while
    // it lives, and they go when main returns.
    rt::Context context;
    return rt::hostMain(argc, argv, demo::buildDemoStage);
}
