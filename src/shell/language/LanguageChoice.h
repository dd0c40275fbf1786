#pragma once
// The game's language at start-up, worked out apart from the application so
// that each rule can be tried on its own.
//
// Codes: "en", "de", "es", "fr" and "ne" (Dutch is "ne" everywhere in the
// game; only the system list and the page parameter also accept "nl").
//
// On an installed application the system's preferred languages decide
// first, then a saved setting may replace them:
// - no list at all (the device reports none, not an empty list): "en", no
//   language button, and the saved setting is not read;
// - else the first entry starting with "en", "fr", "de", "nl" or "ne" wins
//   ("nl" gives "ne"); every other entry is skipped, so the system list never
//   gives Spanish; without a match the language stays as it was;
// - then a saved "de", "fr", "ne" or "es" replaces it; a saved "en", an
//   empty value or none leaves it (a saved "en" on a French system is
//   French).
// On a web page or a mobile device the page parameter "lang" may then set
// "de", "fr", "ne" or "es" ("nl" gives "ne"); anything else, "en" included,
// changes nothing.
#include <optional>
#include <string>
#include <vector>

class LanguageChoice {
public:
    // The system's preferred languages, most preferred first ("fr-FR");
    // nullopt when the device reports no list.
    using SystemList = std::optional<std::vector<std::string>>;

    struct Result {
        std::string lang;
        bool multiLang = true;  // whether the language button is offered
    };

    // The whole start-up choice of an installed application. readSaved is
    // asked for the saved "language" only when the system reports a list.
    template <class ReadSaved>
    static Result atStart(const SystemList& system, const std::string& current, ReadSaved&& readSaved) {
        if (!system) return {"en", false};
        std::string lang = fromSystemList(*system, current);
        lang = withSavedSetting(lang, readSaved());
        return {lang.empty() ? std::string("en") : lang, true};
    }

    // The first entry of the list that names one of the game's system
    // languages, as a game code; current when none does.
    static std::string fromSystemList(const std::vector<std::string>& list, const std::string& current);
    // The saved setting when it is "de", "fr", "ne" or "es"; else current.
    static std::string withSavedSetting(const std::string& current, const std::optional<std::string>& saved);
    // The page parameter "lang" applied to current.
    static std::string withPageParameter(const std::string& current, const std::string& param);
};
