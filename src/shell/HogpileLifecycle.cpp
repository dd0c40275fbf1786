// Activation and deactivation, the orientation of devices, a finished
// game's report, the teardown back to the player screens, and the small
// callbacks of the cross promotion.
#include <exception>
#include <string>
#include <utility>

#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Stage.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

// ---------------------------------------------------------------- activation

void Hogpile::onActivate(rt::Event&) {
    currentlyActivated = true;
    if (isMobile || offlineMode) {
        if (fp) fpGoForeground();
        if (isMobile)
            if (rt::Stage* s = stage()) s->setFrameRate(kForegroundFrameRate);
    }
    if (soundEnabled && sound) sound->enable(true);
}

void Hogpile::onDeActivate(rt::Event&) {
    currentlyActivated = false;
    if (isMobile) {
        // Saved here: the back key and the system may end the program at
        // any time once it is in the background.
        saveRoundInProgress(false);
        if (roundInPlay())
            goMenu(mmBtn.get());
        else if (fp)
            fpGoBackground();
        if (rt::Stage* s = stage()) s->setFrameRate(kBackgroundFrameRate);
    } else if (isDesktop && offlineMode) {
        if (roundInPlay()) goMenu(mmBtn.get());
    }
    if (soundEnabled && sound) sound->enable(false);
}

bool Hogpile::roundInPlay() {
    if (!fp) return false;
    const auto snapshot = fpRoundInProgress(true);
    return snapshot && !snapshot->empty();
}

void Hogpile::onOrientationChanging(rt::Event& event) {
    auto* change = dynamic_cast<rt::OrientationEvent*>(&event);
    if (!change) return;
    // The game's layouts are landscape: only the two rotated orientations fit.
    if (change->afterOrientation == rt::Orientation::UpsideDown ||
        change->afterOrientation == rt::Orientation::Default)
        event.preventDefault();
}

// Opened again with arguments: nothing to do, the game goes on as it stands.
void Hogpile::onBrowserInvoke(rt::Event&) {}

void Hogpile::readyForCrossPromoAd(bool) {}
void Hogpile::onCrossPromoDone() {}

void Hogpile::createStatsPanels() {
    if (!m_statsPanels) mApp::createStatsPanels();
}

// ---------------------------------------------------------------- game over

void Hogpile::gameOver(int score, int seconds) {
    // The game's end is one save: the cleared records here, the farm and
    // the scores with sendGameOverMessage.
    holdGameEndSaves();
    // A finished game can be resumed neither from its snapshot nor from its
    // last progress point.
    forgetProgressPoint();
    // Both records cleared, then one save.
    rt::Value& settings = getSettingsData();
    settings[playerSettingsKey(lrcName)] = "";
    settings[playerSettingsKey(ripName)] = "";
    saveSettingsData(currentSettingsObject);
    lastLeaderBoardScore = score;
    lastGameSeconds = seconds;
}

void Hogpile::submitScore() {
    if (lastLeaderBoardScore < 0) return;
    const int score = lastLeaderBoardScore;
    // Forgotten first, so the game is reported once however often the
    // end-of-game dialog is left, on a page or off it.
    lastLeaderBoardScore = -1;
    if (isOnWebPage()) callJavaScript("appletEvent", {rt::Value("leaderboardscore"), rt::Value(score)});
}

// ---------------------------------------------------------------- teardown

void Hogpile::ignoringErrors(const char* step, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        mTrace(kTraceWarning, std::string("cleanupForRelaunch: ") + step + ": " + e.what() + " (ignored)");
    } catch (...) {
        mTrace(kTraceWarning, std::string("cleanupForRelaunch: ") + step + ": unknown error (ignored)");
    }
}

void Hogpile::removeScreenForRelaunch(Clip& screen, const char* step) {
    if (!screen) return;
    Clip gone = std::move(screen);
    screen = nullptr;
    ignoringErrors(step, [&] {
        cleanupButtons(gone.get());
        if (auto* parent = gone->parent()) parent->removeChild(gone.get());
    });
}

void Hogpile::cleanupForRelaunch(bool keepMenu) {
    // 1. The bag.
    snacksInBag = 0;
    // 2. The characters and the play screen's clip players, each forgotten
    //    even when its cancel fails.
    ignoringErrors("pig", [&] { cancelPig(); });
    piggie = nullptr;
    ignoringErrors("vendor", [&] { cancelVendor(); });
    guy = nullptr;
    ignoringErrors("play-screen controllers", [&] { cancelPlayScreenControllers(); });
    // 3. The farm's views.
    ignoringErrors("walking pigs", [&] { cleanupWalkers(); });
    ignoringErrors("bird's-eye view and pool", [&] { exitBirdsEyeAndPool(); });
    // 4, 5. Pending bag-snack animations, then the timers.
    ignoringErrors("extra-snack animations", [&] { cancelExtraSnackAnimations(); });
    ignoringErrors("play-screen timers", [&] { cancelPlayScreenTimers(); });
    ignoringErrors("barker", [&] { killBarkerTimer(); });
    // 6. The screens.
    removeScreenForRelaunch(welc, "welcome or player screen");
    ignoringErrors("fair map", [&] { removeFairMap(); });
    if (!keepMenu) removeScreenForRelaunch(menuScreen, "in-game menu");
    ignoringErrors("info dialog", [&] { removeInfoDialog(); });
    removeScreenForRelaunch(cardArea, "card table");
    dropGamePicture();  // the board's picture under a winner dialog
    ignoringErrors("farm screens", [&] { removeFarmScreens(); });
    removeScreenForRelaunch(sysDlgMc, "system message");
    // 7, 8. The doggy bag, and the live board kept aside by the tutorial.
    ignoringErrors("doggy bag", [&] { removeDoggyBag(); });
    ignoringErrors("tutorial's saved board", [&] { removeSavedLiveBoard(); });
    // 9. A new, empty root layer in the old one's place.
    ignoringErrors("root layer", [&] {
        if (auto old = std::exchange(display, nullptr)) {
            if (auto* parent = old->parent()) parent->removeChild(old.get());
            old->dispose();
        }
    });
    display = mSprite::make<mCompLayer>(0, std::nullopt, this);
    display->setWidth(DWIDTH);
    display->setHeight(DHEIGHT);
    myAddChild(display);
    // 10. The tutorial's saved live engine, then the current engine.
    ignoringErrors("tutorial's saved engine", [&] { cancelSavedLiveEngine(); });
    if (auto engine = std::exchange(fp, nullptr))
        ignoringErrors("round engine", [&] { fpCancelControllers(*engine); });
    // 11. No snack in play, the bag's state off.
    ignoringErrors("snack state", [&] { clearSnackState(); });
}
