// The page wrapper's side of the shell (making it, the settings text through
// its preferences, the full-screen kind, quitting) and the handlers of the
// web portal's bridge.
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "portals/WrapperPrefs.h"
#include "portals/wrapperHandler.h"
#include "shell/Hogpile.h"
#include "tools/miscutil/MSNZone.h"

// ---------------------------------------------------------------- the page wrapper

void Hogpile::createWrapperHandler() {
    auto wrapper = std::make_shared<wrapperHandler>(*this, [this] { onWrapperResized(); });
    if (wrapper->invalidWrapper) {
        // Dropped at once: its page callbacks do nothing from here on, and
        // the game runs as if there were no wrapper.
        rt::Log::line("Hogpile: the page wrapper reported itself invalid; the game runs without it");
        return;
    }
    wrapperH = std::move(wrapper);
}

std::optional<std::string> Hogpile::wrapperLoadPrefs() {
    if (!wrapperH) return std::string();
    try {
        return wrapperH->loadPrefs();
    } catch (const std::exception& e) {
        rt::Log::line(std::string("settings: the page wrapper's preferences could not be read (") + e.what() + ")");
        return std::nullopt;
    }
}

bool Hogpile::wrapperSavePrefs(const std::string& text) {
    if (!wrapperH) return false;
    try {
        // The wrapper writes "<" and ">" as "((" and "))"; brackets of the
        // document's own would come back changed, so none is left in it.
        wrapperH->savePrefs(wrapperprefs::parenthesesAsReferences(text));
        return true;
    } catch (const std::exception& e) {
        rt::Log::line(std::string("settings: the page wrapper failed while storing the settings (") + e.what() + ")");
        return false;
    }
}

void Hogpile::wrapperSetHQFullScreen(bool hq) {
    if (wrapperH) wrapperH->setHQFullScreen(hq);
}

bool Hogpile::wrapperExitApp() {
    if (!wrapperH) return false;
    try {
        wrapperH->exitApp();
        return true;
    } catch (const std::exception& e) {
        rt::Log::line(std::string("Hogpile: the page wrapper did not close the application (") + e.what() + ")");
        return false;
    }
}

// ---------------------------------------------------------------- the web portal

void Hogpile::msnStarted() {
    if (msnZone) msnZone->setGameEndEvery(kPortalGameEndEverySeconds);
    if (auto next = std::exchange(afterPortalStart, nullptr)) next();
}

void Hogpile::msnPaused(bool on) { setVolume(on ? 0 : lastVolume, false); }

void Hogpile::msnMuted(bool on) { setVolume(on ? 0 : lastVolume, false); }

void Hogpile::msnContinue() {
    resumeApp();
    runEndOfAdFunc();
}
