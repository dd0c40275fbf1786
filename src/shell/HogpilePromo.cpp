// The shell's cross promotion and ad wrapper: `xpromo` (house ads from the
// web host given by "webhost"; without one nothing is requested) and `ac`
// (300 s between ads, the build's ad network ids, the program movie's close
// button "adClosePH" and count-down circle "adTimer"; not inside a web
// page, whose own ads the shell shows there).
#include <memory>
#include <stdexcept>
#include <string>

#include "portals/AdColony.h"
#include "portals/CrossPromoMine.h"
#include "shell/Hogpile.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {

constexpr double kSecondsBetweenAds = 300;

rt::MovieClipPtr programClip(Hogpile& app, const std::string& name) {
    SymbolClass cls = app.getClass(name);
    auto clip = cls.newObject ? std::dynamic_pointer_cast<rt::MovieClip>(cls.newObject()) : nullptr;
    if (!clip) app.mTrace(mApp::kTraceWarning, "the program movie has no " + name);
    return clip;
}

}  // namespace

void Hogpile::createCrossPromo() {
    xpromo = std::make_shared<CrossPromoMine>(this, "Hogpile", nullptr,
                                              [this](bool ready) { readyForCrossPromoAd(ready); });
}

void Hogpile::createAdWrapper() {
    // Inside a web page the network's extension cannot be set up: the page
    // shows its own ads ("startAd"), and doInit's guard leaves `ac` empty.
    if (isOnWebPage()) throw std::runtime_error("the ad network's extension cannot be set up inside a web page");
    ac = std::make_shared<AdColony>(kSecondsBetweenAds, HOGPILE_ADCOLONY_APP_ID, HOGPILE_ADCOLONY_ZONE_ID, xpromo,
                                    programClip(*this, "adClosePH"), programClip(*this, "adTimer"));
}

bool Hogpile::adWrapperNeedsAd() { return ac && ac->needAd(); }

void Hogpile::adWrapperShowAd(std::function<void()> next) {
    if (ac) ac->showAd(std::move(next));
    else if (next) next();
}
