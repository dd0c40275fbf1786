// The application object's life: construction (the platform, screen and
// layout detection of HogpileStartup.cpp), the modules it needs, and the
// small shared answers.
#include "shell/Hogpile.h"

#include <cctype>

#include "farm/screens/farmHost.h"
#include "farm/screens/farmScreens.h"
#include "shell/ProgramMovie.h"
#include "shell/widgets/txtSpr.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/localizer/Localizer.h"
#include "tools/reelloader/ReelLoader.h"
#include "tools/stats/StatsPanels.h"

void Hogpile::installServices() {
    RemoteFileLoader::installAsAppFileLoader();
    ReelLoader::install();
    StatsPanels::installAsAppOverlay();
    ProgramMovie::ensureLoaded();
}

Hogpile::Hogpile() {
    // The program movie's authored size is the design size while the stage
    // scales (the framework takes the stage's size when it does not).
    setAuthoredSize(ProgramMovie::authoredWidth(), ProgramMovie::authoredHeight());
    detectPlatform();
}

Hogpile::~Hogpile() = default;

int Hogpile::getRoundSnackNumber(int round) {
    if (!fp) return 0;
    return roundSnackNumberOfEngine(round);
}

bool Hogpile::isAllWhiteSpace(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

void Hogpile::onMouseOut() {}
