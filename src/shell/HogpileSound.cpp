// The sound facade's creation, the cue registration and the volume slider's
// pointer hook (the classes are in sound/).
#include "shell/Hogpile.h"

void Hogpile::createSound() { mTrace(kTraceInfo, "createSound: no sound facade yet"); }

void Hogpile::preloadSound(const std::string& symbol, const std::string& cue, ReelLoader*) {
    mTrace(kTraceInfo, "preloadSound", symbol, cue, ": not registered");
}

void Hogpile::preloadSounds() { mTrace(kTraceInfo, "preloadSounds: no cue registered"); }

bool Hogpile::onMoveMouse(int stageX, int stageY) { return mApp::onMoveMouse(stageX, stageY); }
