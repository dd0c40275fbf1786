// Language choice, the string file and host, and the text lookups.
#include "shell/Hogpile.h"
#include "tools/localizer/Localizer.h"

void Hogpile::setLanguage() { mTrace(kTraceInfo, "setLanguage: the language stays", lang); }

void Hogpile::linuxLanguage() { mTrace(kTraceInfo, "linuxLanguage: the language stays", lang); }

void Hogpile::applyLangParameter() { mTrace(kTraceInfo, "applyLangParameter: not applied"); }

Hogpile::StringFileChoice Hogpile::chooseStringFile() {
    // The least choice: the English file beside the program.
    return {"hp.en.txt?ver=1", std::nullopt};
}

std::optional<std::string> Hogpile::localizeString(const std::string& key, const std::vector<std::string>& args) {
    if (!locLoaded || !loc) return std::nullopt;
    if (args.empty()) return loc->get(key);
    return loc->getWithArgs(key, args);
}

bool Hogpile::localizeButton(mButton*, const std::string& key, const std::vector<std::string>&) {
    mTrace(kTraceInfo, "localizeButton", key, ": not written");
    return false;
}

bool Hogpile::localizeText(rt::TextField*, const std::string& key, const std::vector<std::string>&) {
    mTrace(kTraceInfo, "localizeText", key, ": not written");
    return false;
}
