// A run of the game that prepares the store for the next, as a player's
// earlier runs would have left it. It starts Hogpile headless from the
// storage folder of its environment, waits for the hand-over, makes its
// change through the shell's own operations and saves. The end-to-end
// tests then start the game binary over the same folder.
//
//   hogpile_store_setup language CODE
//       the language stored as the language menu's pick stores it
//   hogpile_store_setup farm NAME PIGS WEIGHT [ROUND]
//       NAME becomes the player (a chosen name), with PIGS (up to 400) kept
//       pigs of WEIGHT each on the farm, in the eight colours and three spot
//       sets in turn, a best score of 1000 (a player who has played, so the
//       returning player screen with its farm button shows) and, with
//       ROUND, the progress point of a game whose next round has that
//       0-based number
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "farm/FarmString.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/host/HostOptions.h"
#include "platform/services/AppFolders.h"
#include "shell/Hogpile.h"

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s language CODE | farm NAME PIGS WEIGHT [ROUND]\n", program);
    return 2;
}

bool wholeNumber(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    int pigs = 0, weight = 0, round = -1;
    if (verb == "language") {
        if (argc != 3) return usage(argv[0]);
    } else if (verb == "farm") {
        if (argc != 5 && argc != 6) return usage(argv[0]);
        if (!wholeNumber(argv[3], 0, 400, pigs) || !wholeNumber(argv[4], 1, 999, weight) ||
            (argc == 6 && !wholeNumber(argv[5], 0, 99, round)))
            return usage(argv[0]);
    } else {
        return usage(argv[0]);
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
    if (verb == "language") {
        app->lang = argv[2];
        app->saveLanguage();
    } else {
        app->setPlayerList({argv[2]});
        app->playerNameSelected(std::string(argv[2]));
        std::string farm = farm::fixupPigsString(app->pigsString);
        for (int i = 0; i < pigs; ++i)
            farm = farm::appendKeptPig(farm, i % 8, i % 3, weight);
        app->pigsString = farm;
        app->pigCount = pigs;
        app->totWeight = pigs * weight;
        app->bestScore = std::max(app->bestScore, 1000);
        app->saveOfflineSettings();
        if (round >= 0) app->setProgressPoint(0, 20, round, 0);
    }
    const bool saved = app->settingsSaved();
    app->dispose();
    return saved ? 0 : 1;
}
