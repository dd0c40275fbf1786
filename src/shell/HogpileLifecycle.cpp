// Activation, deactivation, orientation, invoke and the debug overlay.
#include "shell/Hogpile.h"

void Hogpile::onActivate(rt::Event&) { mTrace(kTraceInfo, "onActivate"); }
void Hogpile::onDeActivate(rt::Event&) { mTrace(kTraceInfo, "onDeActivate"); }
void Hogpile::onOrientationChanging(rt::Event&) { mTrace(kTraceInfo, "onOrientationChanging"); }
void Hogpile::onBrowserInvoke(rt::Event&) { mTrace(kTraceInfo, "onBrowserInvoke"); }
void Hogpile::readyForCrossPromoAd(bool ready) { mTrace(kTraceInfo, "readyForCrossPromoAd", ready); }
void Hogpile::createStatsPanels() { mApp::createStatsPanels(); }
