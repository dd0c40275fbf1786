// Operations that later work builds (screens, splash, server, chat pane,
// ads, rounds). Each body is the least that keeps the
// start-up chain going; docs/shell.md lists them.
#include "shell/Hogpile.h"

#include "rounds/fpClient.h"


// A game end that waits for the name entry is done before the program goes.
void Hogpile::aboutToExit() {
    if (auto* live = liveEngine()) live->completeDeferredGameEnd();
}
void Hogpile::cancelPlayScreenControllers() {}
void Hogpile::cancelExtraSnackAnimations() {}
void Hogpile::cancelPlayScreenTimers() {}
void Hogpile::removeDoggyBag() {}
void Hogpile::cancelSavedLiveEngine() {}
void Hogpile::clearSnackState() {}
