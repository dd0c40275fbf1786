// Which form of a family a creator asks for, by phone and language.
#include <gtest/gtest.h>

#include "screens/main/MainArtNaming.h"

namespace {

struct Case {
    const char* family;
    bool phone;
    const char* language;
    const char* form;
};

TEST(MainArtNaming, EachRuleGivesItsFormForPhoneAndLanguage) {
    const Case cases[] = {
        // Base or phone, whatever the language: eorW has no "LOC" form.
        {"eorW", false, "en", "eorW"},
        {"eorW", false, "de", "eorW"},
        {"eorW", true, "fr", "eorWPH"},
        {"tutorial", true, "en", "tutorialPH"},
        {"StatsDlg", false, "ne", "StatsDlg"},
        // Phone before language: a German phone gets "PH", never "LOCPH".
        {"welcomeF1", false, "en", "welcomeF1"},
        {"welcomeF1", false, "de", "welcomeF1LOC"},
        {"welcomeF1", true, "de", "welcomeF1PH"},
        {"welcomeF2", true, "es", "welcomeF2PH"},
        {"eorC", true, "fr", "eorCPH"},
        {"eorK2", true, "ne", "eorK2PH"},
        {"eorL", false, "es", "eorLLOC"},
        {"eorL", true, "en", "eorLPH"},
        // All four forms.
        {"cardPlay", false, "en", "cardPlay"},
        {"cardPlay", true, "en", "cardPlayPH"},
        {"cardPlay", false, "fr", "cardPlayLOC"},
        {"winnerNest", true, "de", "winnerNestLOCPH"},
        // Language only: no phone form.
        {"welcomeScreen", true, "en", "welcomeScreen"},
        {"welcomeScreen", true, "es", "welcomeScreenLOC"},
        // The snack signs carry the game's language code (Dutch is "ne").
        {"snackSign7", false, "en", "snackSign7"},
        {"snackSign7", true, "de", "snackSign7de"},
        {"snackSign29", false, "ne", "snackSign29ne"},
        {"snackSign1", false, "fr", "snackSign1fr"},
        {"snackSign", false, "es", "snackSignes"},
        // An empty code is English; a family without forms keeps its name.
        {"winnerNest", false, "", "winnerNest"},
        {"volCntrl", true, "de", "volCntrl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainart::formName(c.family, c.phone, c.language), c.form)
            << c.family << (c.phone ? " phone " : " ") << c.language;
}

TEST(MainArtNaming, NoFamilyIsEverAskedForTheFormsItNeverShows) {
    // Over every phone and language, the five families of the phone-first
    // rule never yield "LOCPH", and eorW never yields "LOC".
    for (const char* family : {"welcomeF1", "welcomeF2", "eorC", "eorK2", "eorL", "eorW"})
        for (bool phone : {false, true})
            for (const char* lang : {"en", "de", "es", "fr", "ne"}) {
                std::string form = mainart::formName(family, phone, lang);
                EXPECT_EQ(form.find("LOCPH"), std::string::npos) << form;
                if (std::string(family) == "eorW") {
                    EXPECT_EQ(form.find("LOC"), std::string::npos) << form;
                }
            }
}

}  // namespace
