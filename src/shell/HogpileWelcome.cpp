// The online welcome screen: Play, How to play, the farm and the sound
// switch over the main art's "welcomeScreen" ("welcomeScreenLOC" in the
// other languages). It opens disabled while the connection and the login
// are under way; the login's player info enables it. Its buttons share the
// player screens' handlers and teardown (HogpileScreens.cpp).
#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"

using shellart::clipOf;
using shellart::textOf;

std::string Hogpile::welcomeScreenSymbol() const { return lang == "en" ? "welcomeScreen" : "welcomeScreenLOC"; }

void Hogpile::startWelcomeScreen(bool disabled) {
    // A screen already up (after Retry, or a player screen) stays as it is.
    Clip screen = takeFirstScreen(welcomeScreenSymbol(), "welcome screen");
    if (!screen) return;
    welcomeHasResume = false;
    // The texts have no built-in words: a missing key leaves the art's own.
    for (const char* field : {"hdr_txt", "body1_txt", "body2_txt", "body3_txt"})
        localizeText(textOf(screen, field), std::string("ws") + field);

    auto button = [&](const char* child, int id, mButton::Callback callback, bool toggle = false) {
        std::shared_ptr<mButton> b;
        if (auto clip = clipOf(screen, child)) {
            b = mButton::create(id, clip, this, std::move(callback), toggle, toggle);
            markButton(screen.get(), b);
        } else {
            rt::Log::line(std::string("Hogpile: the welcome screen has no \"") + child + "\"");
        }
        return b;
    };
    playNow = button("play_mbtn", 1, [this](mButton* b) { onPlayNow(b); });
    if (playNow) localizeButton(playNow.get(), "wsplay_mbtn");
    tutorMe = button("howToPlay_mBtn", 2, [this](mButton* b) { onTutorMe(b); });
    if (tutorMe) localizeButton(tutorMe.get(), "wshowToPlay_mBtn");
    farmButton = button("myFarm_mBtn", 3, [this](mButton* b) { onShowFarm(b); });
    if (farmButton) {
        farmButton->setButtonText("Show Farm");
        localizeButton(farmButton.get(), "wsmyFarm_mBtn2");
    }
    welcomeScreenSoundButton = button("audio_mBtn", 4, [this](mButton* b) { onAudio(b); }, true);

    if (disabled) {
        for (auto* b : {playNow.get(), tutorMe.get(), farmButton.get(), welcomeScreenSoundButton.get()})
            if (b) b->enable(false);
    } else {
        fixWelcomeScreenButtons();
    }
    myAddChild(screen);
}

void Hogpile::fixWelcomeScreenButtons() {
    if (playNow) playNow->enable(true);
    if (tutorMe) tutorMe->enable(true);
    // A guest's farm lives only in the farm art: without it the button waits
    // (farmIsLoaded enables it for a named player).
    if (farmButton && (!m_userNameLc.empty() || hasFarmArt())) farmButton->enable(true);
    if (welc) setTextField2(textOf(welc, "server_txt"), "");
    if (welcomeScreenSoundButton) {
        welcomeScreenSoundButton->enable(true);
        welcomeScreenSoundButton->setPushed(soundEnabled);
    }
}
