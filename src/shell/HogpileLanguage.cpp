// Language choice, the string file and host, and the text lookups.
#include <algorithm>

#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/services/HostBridges.h"
#include "platform/text/HtmlText.h"
#include "shell/Hogpile.h"
#include "shell/language/LanguageChoice.h"
#include "tools/localizer/Localizer.h"

namespace {
// At most the first two arguments take part in a lookup.
std::vector<std::string> firstTwo(const std::vector<std::string>& args, bool escaped) {
    // Further arguments are dropped silently: a, b and c give a and b. Fewer than two are taken as
    // they are.
    std::vector<std::string> out(args.begin(), args.begin() + std::min<size_t>(args.size(), 2));
    if (escaped)
        for (auto& a : out) a = rt::htmlEscape(a);
    return out;
}
}  // namespace

namespace {
void logLanguage(const Hogpile& app) {
    rt::Log::line("Hogpile: language " + app.lang + (app.multiLang ? "" : " (the device reports no languages)"));
}
}  // namespace

void Hogpile::setLanguage() {
    const auto result = LanguageChoice::atStart(rt::preferredLanguages(), lang, [this] {
        return savedSetting("language");
    });
    // lang is both an input to the choice and its result, so a value set earlier can influence it.
    lang = result.lang;
    multiLang = result.multiLang;
    logLanguage(*this);
}

void Hogpile::linuxLanguage() {
    // The system list now; the saved setting once the settings can be read
    // from where they live (chooseStringFile).
    const auto result = LanguageChoice::atStart(rt::preferredLanguages(), lang, [] {
        return std::optional<std::string>();
    });
    lang = result.lang;
    multiLang = result.multiLang;
    // The saved setting is looked up later only when the device reported languages. The log line
    // waits with it, so that it names the final language.
    savedLanguagePending_ = multiLang;
    if (!savedLanguagePending_) logLanguage(*this);
}

void Hogpile::applyLangParameter() { lang = LanguageChoice::withPageParameter(lang, getStringParam("lang", "")); }

Hogpile::StringFileChoice Hogpile::chooseStringFile() {
    // Runs once: the flag is cleared first, so a later call does not put the saved setting over a
    // language chosen since.
    if (savedLanguagePending_) {
        savedLanguagePending_ = false;
        lang = LanguageChoice::withSavedSetting(lang, savedSetting("language"));
        logLanguage(*this);
    }
    StartupStringFile::Inputs in;
    in.lang = lang;
    in.isMobile = isMobile;
    in.allowOffline = allowOffline;
    in.userName = m_userName;
    // The file name parameter and web host are left out only when there is no user name and
    // offline play is allowed; the choice then sees the defaults of Inputs.
    if (!m_userName.empty() || !allowOffline) {
        in.localizerFileName = getStringParam("localizerFileName", "");
        in.webHost = m_webHost;
    }
    auto source = StartupStringFile::choose(in);
    // Refusals are only reported; the source chosen is returned all the same.
    for (const auto& line : source.refused) {
        rt::Log::line("Hogpile: " + line);
        mTrace(kTraceWarning, line);
    }
    return source;
}

namespace {
std::optional<std::string> lookUp(Localizer* table, const std::string& key, const std::vector<std::string>& args,
                                  bool escaped) {
    // No table or an empty key counts as "no text", which leaves the fallback to the caller.
    if (!table || key.empty()) return std::nullopt;
    if (args.empty()) return (*table)[key];  // as stored: no placeholder is filled
    return table->getWithArgs(key, firstTwo(args, escaped));
}
}  // namespace

std::optional<std::string> Hogpile::localizeString(const std::string& key, const std::vector<std::string>& args) {
    // Until a string table has loaded, null is passed in place of loc, so lookups give nothing.
    // Arguments stay unescaped here because the caller gets a plain string.
    return lookUp(locLoaded ? loc.get() : nullptr, key, args, false);
}

bool Hogpile::localizeButton(mButton* button, const std::string& key, const std::vector<std::string>& args) {
    if (!button) return false;
    auto text = lookUp(locLoaded ? loc.get() : nullptr, key, args, true);
    // On false the button keeps the text it had.
    if (!text) return false;
    button->setButtonText(*text);
    return true;
}

bool Hogpile::localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) {
    if (!field) return false;
    // Arguments are escaped as for buttons; without a text the field is left untouched.
    auto text = lookUp(locLoaded ? loc.get() : nullptr, key, args, true);
    if (!text) return false;
    setTextField2(field, *text);
    return true;
}
