// The player screen's language button and menu. A pick stores the new
// language and loads its string file; the player screen is rebuilt in it
// when the file has come. Only the latest pick's table is applied, and a
// pick whose file fails gives back the language of the table in use.
#include <utility>

#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "shell/Hogpile.h"
#include "tools/localizer/Localizer.h"

namespace {

rt::Container* holderOf(const Hogpile::Clip& screen) {
    auto* box = dynamic_cast<rt::Container*>(screen.get());
    if (!box) return nullptr;
    return dynamic_cast<rt::Container*>(box->getChildByName("langNull_mc").get());
}

bool isOtherLanguage(const std::string& code) { return code == "de" || code == "es" || code == "fr" || code == "ne"; }

}  // namespace

std::string Hogpile::languageStringFile(const std::string& code, bool touchDevice) {
    if (isOtherLanguage(code)) return "hp." + code + ".txt?ver=1";
    return touchDevice ? "hp.mobile.txt?ver=1" : "hp.en.txt?ver=1";
}

void Hogpile::createLanguageButton() {
    rt::Container* holder = holderOf(welc);
    if (!holder) return;
    if (langButton) {
        langButton->dispose();
        langButton = nullptr;
    }
    if (langButtonClip && langButtonClip->parent()) langButtonClip->parent()->removeChild(langButtonClip.get());
    langButtonClip = nullptr;
    const std::string flag = (isOtherLanguage(lang) ? lang : std::string("en")) + "Mbtn";
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(myGetClip(flag));
    if (!clip) {
        rt::Log::line("Hogpile: no language button \"" + flag + "\" in the main art");
        return;
    }
    // The button takes the flag's place in the holder, below an open menu.
    holder->addChildAt(clip, 0);
    langButtonClip = clip;
    langButtonFlag = flag;
    langButton = mButton::create(0, clip, this, [this](mButton* b) { onChangeLanguage(b); });
}

void Hogpile::onChangeLanguage(mButton*) {
    rt::Container* holder = holderOf(welc);
    if (!holder) return;
    if (langMenu) cleanupLangMenu();
    Clip menu = myGetClip("langMenu");
    if (!menu) {
        rt::Log::line("Hogpile: no language menu \"langMenu\" in the main art");
        return;
    }
    holder->addChild(menu);
    langMenu = menu;
    struct Pick {
        const char* child;
        const char* code;
    };
    const std::string current = isOtherLanguage(lang) ? lang : "en";
    for (Pick p : {Pick{"de_mBtn", "de"}, {"es_mBtn", "es"}, {"fr_mBtn", "fr"}, {"ne_mBtn", "ne"}, {"en_mBtn", "en"}}) {
        auto* box = dynamic_cast<rt::Container*>(menu.get());
        auto clip = box ? std::dynamic_pointer_cast<rt::MovieClip>(box->getChildByName(p.child)) : nullptr;
        if (!clip) continue;
        const std::string code = p.code;
        auto b = mButton::create(0, clip, this, [this, code](mButton*) {
            // The current language's button does nothing.
            if (code == (isOtherLanguage(lang) ? lang : std::string("en"))) return;
            pickLanguage(code);
        }, true, false);
        b->setPushed(code == current);
        markButton(menu.get(), b);
    }
}

void Hogpile::cleanupLangMenu() {
    if (!langMenu) return;
    Clip menu = std::exchange(langMenu, nullptr);
    cleanupButtons(menu.get());
    if (menu->parent()) menu->parent()->removeChild(menu.get());
}

void Hogpile::pickLanguage(const std::string& code) {
    // With no pick under way the language in use is the loaded table's.
    if (!locT) loadedLanguage = lang;
    lang = code;
    resetLanguage();
}

void Hogpile::resetLanguage() {
    cleanupLangMenu();
    saveLanguage();
    createLanguageButton();
    const std::string file = languageStringFile(lang, isMobile);
    rt::Log::line("Hogpile: loading the strings " + file + " for the language picked");
    // Each pick has a table of its own; the completion knows which it is.
    // (The load completes in a later event, after the slot is filled.)
    auto slot = std::make_shared<std::weak_ptr<Localizer>>();
    auto table = std::make_shared<Localizer>(
        std::nullopt, file, [this, slot](bool ok) { reloadWelcomeLang(slot->lock(), ok); }, this, true);
    *slot = table;
    locT = table;
}

void Hogpile::reloadWelcomeLang(const std::shared_ptr<Localizer>& table, bool ok) {
    // A later pick has replaced this one: its table is not applied.
    if (!table || table != locT) return;
    locT = nullptr;
    if (ok) {
        loc = table;
        locLoaded = true;
        loadedLanguage = lang;
        const bool resume = welcomeHasResume;
        endWelcomeScreen();
        showChoosePlayer(resume);
        return;
    }
    // The old table stays, and with it its language everywhere.
    mTrace(kTraceWarning, "the strings of", lang, "did not load; back to", loadedLanguage);
    rt::Log::line("Hogpile: the strings of \"" + lang + "\" did not load; the language stays \"" + loadedLanguage +
                  "\"");
    lang = loadedLanguage;
    saveLanguage();
    createLanguageButton();
}
