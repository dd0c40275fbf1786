/*
 * Turns a family name, the phone flag and a language code into the name of the symbol to create.
 * formName gets the family's rule from formRuleOf, which looks in a fixed table and then tries the
 * sign prefix, and appends the suffix that the rule gives. A name that matches neither comes back
 * unchanged.
 */
#include "screens/main/MainArtNaming.h"

#include <map>

namespace mainart {

namespace {

const std::map<std::string, FormRule>& ruleTable() {
    static const std::map<std::string, FormRule> table = {
        {"StatsDlg", FormRule::BaseOrPhone},         {"leadrboardDlg", FormRule::BaseOrPhone},
        {"map", FormRule::BaseOrPhone},              {"playDealerDlg", FormRule::BaseOrPhone},
        {"playDealerDlg2", FormRule::BaseOrPhone},   {"playDealer", FormRule::BaseOrPhone},
        {"tutorial", FormRule::BaseOrPhone},         {"eorW", FormRule::BaseOrPhone},
        {"eorNest", FormRule::BaseOrPhone},          {"welcomeF1", FormRule::PhoneElseLanguage},
        {"welcomeF2", FormRule::PhoneElseLanguage},  {"eorC", FormRule::PhoneElseLanguage},
        {"eorK2", FormRule::PhoneElseLanguage},      {"eorL", FormRule::PhoneElseLanguage},
        {"cardPlay", FormRule::AllFour},             {"winnerNest", FormRule::AllFour},
        {"welcomeScreen", FormRule::LanguageOnly},
    };
    return table;
}

const std::string kSignPrefix = "snackSign";

bool isEnglish(const std::string& language) { return language.empty() || language == "en"; }

// The sign's own code for a language: English signs have none.
std::string signSuffix(const std::string& language) {
    // A code outside this list gives the plain sign, whereas the LOC rules count any code but "en"
    // and the empty one as another language.
    for (const char* code : {"de", "es", "fr", "ne"})
        if (language == code) return code;
    return "";
}

}  // namespace

FormRule formRuleOf(const std::string& family, bool* known) {
    auto it = ruleTable().find(family);
    // compare takes at most the characters the name has, so a name shorter than the prefix simply
    // does not match.
    bool isSign = family.compare(0, kSignPrefix.size(), kSignPrefix) == 0;
    if (known) *known = it != ruleTable().end() || isSign;
    if (it != ruleTable().end()) return it->second;
    return isSign ? FormRule::SignLanguage : FormRule::BaseOrPhone;
}

std::string formName(const std::string& family, bool phone, const std::string& language) {
    bool known = false;
    FormRule rule = formRuleOf(family, &known);
    // The fallback rule is BaseOrPhone, which would add "PH" to an unlisted name on a phone, so
    // known is tested before the rule is used.
    if (!known) return family;
    const bool english = isEnglish(language);
    switch (rule) {
        case FormRule::BaseOrPhone:
            return phone ? family + "PH" : family;
        case FormRule::PhoneElseLanguage:
            if (phone) return family + "PH";
            return english ? family : family + "LOC";
        case FormRule::AllFour:
            if (english) return phone ? family + "PH" : family;
            // For "de" on a phone cardPlay becomes "cardPlayLOCPH" here, while eorC, under
            // PhoneElseLanguage, becomes "eorCPH".
            return phone ? family + "LOCPH" : family + "LOC";
        case FormRule::LanguageOnly:
            return english ? family : family + "LOC";
        case FormRule::SignLanguage:
            return family + signSuffix(language);
    }
    return family;
}

}  // namespace mainart
