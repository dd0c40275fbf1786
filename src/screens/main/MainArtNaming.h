#pragma once
// Which form of a main-art family a creator asks for. A family comes in a
// base form, a phone form ("PH"), a form for the languages other than
// English ("LOC", shared by German, Spanish, French and Dutch) and the
// phone form of that ("LOCPH"); the snack signs carry a language code
// instead. Each family follows one rule; the table in the .cpp says which.
#include <string>

namespace mainart {

enum class FormRule {
    BaseOrPhone,        // "PH" on a phone, else the base, in every language
    PhoneElseLanguage,  // "PH" on a phone in every language; else base or "LOC" ("LOCPH" never asked for)
    AllFour,            // base / "PH" for English, "LOC" / "LOCPH" for other languages
    LanguageOnly,       // base for English, "LOC" otherwise; no phone form
    SignLanguage,       // the snack signs: "", "de", "es", "fr" or "ne" behind the name
};

// The rule of a family ("welcomeF1", "eorW", "snackSign7" ...); families
// without forms of their own answer BaseOrPhone's base form through
// formName, which leaves their name as it is.
FormRule formRuleOf(const std::string& family, bool* known = nullptr);

// The name of the form to create. `language` is the game's own code ("en",
// "de", "es", "fr", "ne"); an empty code counts as English. The phone test
// comes before the language test. A family that has no forms (not in the
// table) is its own name.
std::string formName(const std::string& family, bool phone, const std::string& language);

}  // namespace mainart
