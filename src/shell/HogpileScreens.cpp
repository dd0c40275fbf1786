// The offline player screens (first visit and returning player), the
// in-game menu over the same art, and the handlers the welcome-like screens
// share: Play / Back / New pig, How to play, change player, quit and full
// screen.
#include <cmath>
#include <utility>

#include "farm/FarmString.h"
#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/services/NativeApplication.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "rounds/fpClient.h"
#include "rounds/fpClientBase.h"
#include "screens/main/MainArtNaming.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {

using shellart::childOf;
using shellart::textOf;

void hide(const rt::DisplayObjectPtr& parent, const std::string& name) { shellart::setShown(parent, name, false); }

void removeFromParent(const rt::DisplayObjectPtr& o) {
    if (o && o->parent()) o->parent()->removeChild(o.get());
}

// A row of two leaves no hole: with one of them hidden, the button beside
// it (the one shown at the same height) takes the middle of their row. A
// row of more than two keeps its places.
void centreRowPartnerOf(const rt::DisplayObjectPtr& screen, const rt::DisplayObject& hidden) {
    auto* box = dynamic_cast<rt::Container*>(screen.get());
    if (!box) return;
    rt::DisplayObject* partner = nullptr;
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        if (c.get() == &hidden || !c->visible() || std::abs(c->y() - hidden.y()) >= 0.5) continue;
        if (!dynamic_cast<mButton*>(c.get()) && !c->name().ends_with("_mBtn")) continue;
        if (partner) return;
        partner = c.get();
    }
    if (partner) partner->setX((partner->x() + hidden.x()) / 2);
}

}  // namespace

std::string Hogpile::playerName() const { return m_userName.empty() ? defaultPlayerName : m_userName; }

bool Hogpile::hasSomethingToResume() { return hasRecoveryString() || hasRoundRecovery(); }

// Phones take the "PH" form whatever the language; elsewhere English has
// the base form and the other languages the "LOC" one.
std::string Hogpile::playerScreenSymbol(bool firstVisit) const {
    return mainart::formName(firstVisit ? "welcomeF1" : "welcomeF2", isPhone, lang);
}

// ---------------------------------------------------------------- building a screen

namespace {

// What a screen's buttons are made with: the screen, the key prefix
// ("f1", "f2") and the registry the buttons go into.
struct ScreenBuilder {
    Hogpile& h;
    Hogpile::Clip screen;
    std::string prefix;

    // A button over the named child, or none when the screen lacks it; the
    // caption comes from the key, else the built-in text (when given), else
    // the art's own. Names in captions are escaped before they become html.
    std::shared_ptr<mButton> button(const std::string& child, mButton::Callback callback, const std::string& key,
                                    const std::string& builtIn = "", const std::vector<std::string>& args = {},
                                    bool toggle = false) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(childOf(screen, child));
        if (!clip) return nullptr;
        auto b = mButton::create(0, clip, &h, std::move(callback), toggle, toggle);
        if (!key.empty() && !h.localizeButton(b.get(), key, args) && !builtIn.empty())
            b->setButtonText(rt::htmlEscape(builtIn));
        h.markButton(screen.get(), b);
        return b;
    }

    // The heading and the change-player link greet the player by name.
    void greeting(const std::string& name) {
        if (auto* hdr = textOf(screen, "hdr_txt"))
            if (!h.localizeText(hdr, prefix + "hdr_txt", {name}))
                Hogpile::setTextField2(hdr, rt::htmlEscape("Welcome, " + name + "!"));
        if (auto* server = textOf(screen, "server_txt")) Hogpile::setTextField2(server, "");
        h.changePlayer = button("chngPlayer_mBtn", [&hh = h](mButton* b) { hh.onChangePlayer(b); },
                                prefix + "chngPlayer_mBtn", "- If you're not " + name + ", click here -", {name});
    }

    // Sound, quit, how to play and full screen, as every player screen has them.
    void commonButtons() {
        Hogpile& hh = h;
        h.welcomeScreenSoundButton = button("audio_mBtn", [&hh](mButton* b) { hh.onAudio(b); }, "", "", {}, true);
        if (auto& s = h.welcomeScreenSoundButton) {
            s->setPushed(h.soundEnabled);
            const bool on = h.soundEnabled;
            if (!h.localizeButton(s.get(), prefix + (on ? "audio_mBtn" : "audio_mBtn2")))
                s->setButtonText(on ? "Turn sound off" : "Turn sound on");
        }
        h.quitButton = button("quit_mBtn", [&hh](mButton* b) { hh.onQuit(b); }, prefix + "quit_mBtn");
        h.tutorMe = button("howToPlay_mBtn", [&hh](mButton* b) { hh.onTutorMe(b); }, prefix + "howToPlay_mBtn");
        hide(screen, "howToPlay2_mBtn");
        if (childOf(screen, "fullScreen_mBtn")) {
            const bool full = h.isFullScreen();
            h.fullScreenButton = button("fullScreen_mBtn", [&hh](mButton* b) { hh.toggleFullScreen(b); },
                                        prefix + (full ? "fullScreen_mBtn2" : "fullScreen_mBtn"),
                                        full ? "Exit full screen" : "Enter full screen");
            if (h.fullScreenButton && (h.isMobile || h.isOnWebPage())) {
                h.fullScreenButton->setVisible(false);
                centreRowPartnerOf(screen, *h.fullScreenButton);
            }
        }
    }

    // The farm, stats and leaderboard of the returning-player screen.
    void farmAndInfoButtons() {
        Hogpile& hh = h;
        h.farmButton = button("myFarm_mBtn", [&hh](mButton* b) { hh.onMyFarm(b); }, "f2myFarm_mBtn");
        if (h.farmButton) h.farmButton->enable(h.hasFarmArt());
        h.statsBtn = button("myStats_mBtn", [&hh](mButton* b) { hh.onStats(b); }, "f2myStats_mBtn");
        h.leadersBtn = button("leaderboard_mBtn", [&hh](mButton* b) { hh.onLeaders(b); }, "f2leaderboard_mBtn");
    }
};

}  // namespace

Hogpile::Clip Hogpile::takeFirstScreen(const std::string& symbol, const std::string& what) {
    if (splashBm) {  // the first screen takes the built-in splash away
        removeFromParent(splashBm);
        splashBm.reset();
    }
    if (welc) return nullptr;
    Clip screen = myGetClip(symbol);
    if (!screen) {
        // Without the main art the failure message stays the only screen.
        rt::Log::line("Hogpile: no " + what + " \"" + symbol + "\" in the main art");
        return nullptr;
    }
    welc = screen;
    return screen;
}

void Hogpile::showChoosePlayer(bool hasRoundToResume) {
    const bool firstVisit = !hasRoundToResume && bestScore < 1;
    Clip screen = takeFirstScreen(playerScreenSymbol(firstVisit), "player screen");
    if (!screen) return;
    welcomeHasResume = hasRoundToResume;
    const std::string name = playerName();
    ScreenBuilder b{*this, screen, firstVisit ? "f1" : "f2"};
    b.greeting(name);
    if (firstVisit) {
        for (const char* body : {"body1_txt", "body2_txt", "body3_txt"})
            localizeText(textOf(screen, body), std::string("f1") + body);
        playNow = b.button("play_mBtn", [this](mButton* p) { onPlayNow(p); }, "f1play_mBtn");
    } else {
        if (auto* resume = textOf(screen, "resume_txt")) {
            localizeText(resume, "f2resume_txt");
            resume->setVisible(hasRoundToResume);
        }
        if (hasRoundToResume) {
            resumeBtn = b.button("resume_mBtn", [this](mButton*) {
                // The screen goes first: the resumed round takes its place.
                endWelcomeScreen();
                doRecovery();
            }, "f2resume_mBtn");
            newPigBtn = b.button("newPig_mBtn", [this](mButton* p) { onPlayNow(p); }, "f2newPig_mBtn");
            hide(screen, "play_mBtn");
        } else {
            playNow = b.button("play_mBtn", [this](mButton* p) { onPlayNow(p); }, "f2play_mBtn");
            hide(screen, "resume_mBtn");
            hide(screen, "newPig_mBtn");
        }
        b.farmAndInfoButtons();
    }
    b.commonButtons();
    myAddChild(screen);
    if ((isApp || isMobile) && multiLang) createLanguageButton();
    if (sound) sound->loop("IntroGAME_LOOP");
    startBarkerTimer();
}

// ---------------------------------------------------------------- the shared handlers

// The in-game menu goes: its buttons, its music and the barker; the engine
// hears that the menu is gone.
void Hogpile::closeMenu() {
    Clip menu = std::exchange(menuScreen, nullptr);
    cleanupButtons(menu.get());
    nullMenuButtonVars();
    playNow = tutorMe = resumeBtn = newPigBtn = nullptr;
    removeFromParent(menu);
    if (sound) sound->deloop();
    killBarkerTimer();
    if (fp) fp->showingMenu(false);
}

void Hogpile::onPlayNow(mButton*) {
    // A new pig starts without the progress point left at the farm's end.
    if (hasRoundRecovery()) {
        if (auto cut = farm::cutTrailingRoundRecord(pigsString))
            rt::Log::line("Hogpile: a new game drops the progress point at the farm's end");
    }
    if (menuScreen) {
        closeMenu();
        // The game goes on where it was; a round's dialog that stood under
        // the menu comes back as it was, over its board.
        auto* live = liveEngine();
        if (live && live->showingRoundDlg()) {
            toggleGameBitmap(true);
            live->toggleRoundDlg(true);
            return;
        }
        showGameElements(true, true);
        return;
    }
    endWelcomeScreen();
    realInit();
}

void Hogpile::onTutorMe(mButton*) {
    if (menuScreen) {
        closeMenu();
    } else {
        endWelcomeScreen();
    }
    beginTutor();
}

void Hogpile::endWelcomeScreen() {
    if (sound) sound->deloop();
    killBarkerTimer();
    if (langButton) {
        langButton->dispose();
        langButton = nullptr;
    }
    removeFromParent(langButtonClip);
    langButtonClip = nullptr;
    if (langMenu) cleanupLangMenu();
    if (welc) {
        Clip screen = std::exchange(welc, nullptr);
        cleanupButtons(screen.get());
        removeFromParent(screen);
    }
    showGameElements(true, true);
    for (auto* b : {&playNow, &tutorMe, &farmButton, &welcomeScreenSoundButton, &changePlayer, &quitButton,
                    &fullScreenButton, &statsBtn, &leadersBtn, &resumeBtn, &newPigBtn}) {
        if (*b) (*b)->dispose();
        *b = nullptr;
    }
}

void Hogpile::nullMenuButtonVars() {
    changePlayer = welcomeScreenSoundButton = quitButton = fullScreenButton = farmButton = statsBtn = leadersBtn =
        nullptr;
}

void Hogpile::onMyFarm(mButton* button) {
    // Before the farm art is in there is no farm to show: the screen stays.
    if (!hasFarmArt()) {
        mTrace(kTraceInfo, "the farm art has not loaded yet; the farm button waits");
        return;
    }
    onShowFarm(button);
}

// ---------------------------------------------------------------- the in-game menu

void Hogpile::goMenu(mButton* button) {
    const bool fromHud = button && button == mmBtn.get();
    if (fromHud && !mmBtnEnableState) {
        // Mid-round: the round is kept to resume, and the game goes.
        saveRoundInProgress(true);
        cleanupForRelaunch();
        showChoosePlayer(true);
        return;
    }
    showGameElements(false, true);
    if (!menuScreen && (fp || !welc)) {
        Clip menu = myGetClip(playerScreenSymbol(false));
        if (!menu) {
            rt::Log::line("Hogpile: no in-game menu \"" + playerScreenSymbol(false) + "\" in the main art");
        } else {
            menuScreen = menu;
            ScreenBuilder b{*this, menu, "f2"};
            b.greeting(playerName());
            hide(menu, "resume_txt");
            if (fromHud) {
                hide(menu, "play_mBtn");
                resumeBtn = b.button("resume_mBtn", [this](mButton* p) { onPlayNow(p); }, "f2back", "Back");
                newPigBtn = b.button("newPig_mBtn", [this](mButton* p) { onGoMenuNewPig(p); }, "f2newPig_mBtn");
                // Without the question above them, Back and New pig stand
                // where Play would: in the middle of the room under the link.
                if (auto play = childOf(menu, "play_mBtn"))
                    for (const auto& row : {resumeBtn, newPigBtn})
                        if (row) row->setY(play->y());
            } else {
                hide(menu, "resume_mBtn");
                hide(menu, "newPig_mBtn");
                playNow = b.button("play_mBtn", [this](mButton* p) { onPlayNow(p); }, "f2back", "Back");
            }
            b.commonButtons();
            b.farmAndInfoButtons();
            myAddChild(menu);
            if (sound) sound->loop("IntroGAME_LOOP");
            startBarkerTimer();
        }
    }
    if (fp) fp->showingMenu(true);
}

void Hogpile::goMenu2() {
    // Leaving the farm is the farm code's; the menu follows.
    goMenu(nullptr);
}

void Hogpile::onGoMenuNewPig(mButton*) {
    nullMenuButtonVars();
    playNow = tutorMe = resumeBtn = newPigBtn = nullptr;
    cleanupForRelaunch();
    onPlayNow();
}

void Hogpile::onChangePlayer(mButton*) {
    if (playerListerOpen()) return;
    openPlayerLister(0);
}

// The dialog chooses its keyboard: on-screen on touch devices without dual artwork.
void Hogpile::openPlayerLister(int mode) { openPlayerGetter(mode, nullptr); }

void Hogpile::onQuit(mButton*) {
    // The round is kept first either way: the page's close ends the run too.
    saveRoundInProgress(false);
    aboutToExit();
    // Under a page wrapper the page closes it; should the page fail, the
    // game closes itself rather than leave Quit doing nothing.
    if (wrapperH && wrapperExitApp()) return;
    rt::NativeApplication::instance().exit();
}

void Hogpile::toggleFullScreen(mButton*) {
    const bool leaving = isFullScreen();
    if (leaving) {
        setFullScreen(false, supportsFullScreenScaled);
        saveFullScreenMode(false);
    } else {
        setFullScreen(true, useFullScreenScaled && supportsFullScreenScaled);
        saveFullScreenMode(true);
    }
    if (fullScreenButton && !localizeButton(fullScreenButton.get(), leaving ? "f1fullScreen_mBtn" : "f1fullScreen_mBtn2"))
        fullScreenButton->setButtonText(leaving ? "Enter full screen" : "Exit full screen");
    if (!leaving && wrapperH) {
        wrapperSetHQFullScreen(!useFullScreenScaled);
        onWrapperResized();
    }
}

void Hogpile::onTutor(mButton*) { beginTutor(); }
