// A run of the game that stores a language as the language menu's pick
// does: it starts Hogpile headless from the storage folder of its
// environment, waits for the hand-over, sets the language given on its
// command line and saves it. The end-to-end test
// then starts the game binary over the same folder.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/host/HostOptions.h"
#include "platform/services/AppFolders.h"
#include "shell/Hogpile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LANGUAGE-CODE\n", argv[0]);
        return 2;
    }
    rt::Context context;
    rt::AppFolders::setInstall(HOGPILE_BESIDE_BINARY_DIR);
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    rt::applyDeviceProfile(rt::DeviceProfile::Desktop, runtime.stage());
    Hogpile::installServices();
    auto app = mApp::launch<Hogpile>(runtime.stage());
    for (int turn = 0; turn < 100000 && !app->handedOver(); ++turn) runtime.advance(1);
    if (!app->handedOver()) {
        std::fprintf(stderr, "the game did not reach its first screen\n");
        return 1;
    }
    app->lang = argv[1];
    app->saveLanguage();
    const bool saved = app->settingsSaved();
    app->dispose();
    return saved ? 0 : 1;
}
