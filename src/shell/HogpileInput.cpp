// The application's input hooks: keys to the player-list dialog or the
// round engine, the full-screen keys, Escape kept in full screen, the back
// key of devices, presses that no control took, and the teardown.
#include <string>

#include "mKit/mButton.h"
#include "platform/core/InputEvents.h"
#include "platform/services/NativeApplication.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {
bool isLetter(const std::string& ch, char lower) {
    return ch.size() == 1 && (ch[0] == lower || ch[0] == lower - 'a' + 'A');
}
}  // namespace

// ---------------------------------------------------------------- keys

bool Hogpile::keepsFullScreenFromEscape(unsigned charCode, rt::KeyboardEvent& event) {
    // The installed application's full screen is left by its own keys and
    // buttons only: the runtime's Escape action is prevented.
    if (!isApp || charCode != VK_ESCAPE) return false;
    event.preventDefault();
    return true;
}

bool Hogpile::onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    if (keepsFullScreenFromEscape(charCode, event)) return true;
    if (playerListerOpen() && isOnWebPage()) {
        // The dialog's name entry takes the letters on a page; Ctrl keys are
        // the page's and the shortcuts'.
        if (!event.ctrlKey) playerListerOnKey(ch, charCode, keyCode, event);
    } else if (fp) {
        fpOnKey(ch);
    }
    // Once per key-down, like the player's own keys: a held key (or a page
    // that echoes the same key-down again) does not switch back and forth.
    if (event.ctrlKey && !m_keyIsAutoRepeat) {
        if (isLetter(ch, 'f'))
            fullScreenKey(true);
        else if (isLetter(ch, 'y'))
            fullScreenKey(false);
    }
    return true;
}

// A held Escape repeats: the repeats must not leave full screen either.
bool Hogpile::onKeyRepeat(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    if (keepsFullScreenFromEscape(charCode, event)) return true;
    return mApp::onKeyRepeat(ch, charCode, keyCode, event);
}

void Hogpile::fullScreenKey(bool scaled) {
    if (isFullScreen()) {
        // Either key leaves full screen the same way; only Ctrl+F tells the
        // page wrapper.
        setFullScreen(false, supportsFullScreenScaled);
        saveFullScreenMode(false);
        if (!scaled) return;
    } else if (scaled) {
        setFullScreen(true, supportsFullScreenScaled);
        useFullScreenScaled = true;
        saveFullScreenMode(true);
    } else {
        setFullScreen(true, false);
        useFullScreenScaled = false;
        saveFullScreenMode(true);
    }
    if (wrapperH) {
        // The wrapper's high-quality full screen is the unscaled one.
        wrapperSetHQFullScreen(!scaled);
        onWrapperResized();
    }
}

bool Hogpile::onKeyChar(const std::string&) { return false; }

bool Hogpile::onKeyRelease(const std::string&, unsigned, unsigned, rt::KeyboardEvent&) {
    return skipSplashOnRelease();
}

bool Hogpile::skipSplashOnRelease() {
    if (!m_showingSplash) return false;
    forceNextSplash();
    return true;
}

// The back key of a device ends the program at once; deactivation has
// already saved the round.
void Hogpile::handleNativeKeys(rt::Event& event) {
    if (!isMobile) return;
    auto* key = dynamic_cast<rt::KeyboardEvent*>(&event);
    if (!key || key->keyCode != rt::vk::BROWSER_BACK) return;
    aboutToExit();
    rt::NativeApplication::instance().exit();
}

// ---------------------------------------------------------------- mouse

bool Hogpile::onLButtonDown(int stageX, int stageY) {
    if (langMenu) {
        cleanupLangMenu();
        return false;
    }
    if (hasBirdsEyeView()) return birdsEyeLButtonDown(stageX, stageY);
    // A press that no control took: an audible "no".
    if (sound) sound->play("InvalidMove");
    return false;
}

bool Hogpile::onLButtonUp(int, int) { return skipSplashOnRelease(); }

// ---------------------------------------------------------------- teardown

void Hogpile::dispose() {
    // A game's end still held goes to the store before the run ends.
    releaseGameEndSaves();
    closeChatChannels();
    mApp::dispose();
    finishRoundTimer = nullptr;
    killBarkerTimer();
    windowCloseSave_ = {};
}
