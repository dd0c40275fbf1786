// The game binary. Until the game's shell exists it shows the demo stage.
#include "app/DemoStage.h"
#include "platform/host/HostMain.h"

int main(int argc, char** argv) { return rt::hostMain(argc, argv, demo::buildDemoStage); }
