// The language concern on a launched Hogpile: the start-up language per
// profile (system list, "lang" parameter, mobile), the Linux computer that
// chooses as the others do, the string file and its host with refused host
// parameters, and the text lookups with their escaping.
#include <map>
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "SystemLanguages.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "shell/language/StartupStringFile.h"
#include "tools/localizer/Localizer.h"

namespace shelltest {
namespace {

// Launches a Hogpile under a chosen system language list, device profile and set of page
// parameters, then checks which language and string file it settles on and how its text lookups
// behave. The environment and parameters are put in place before the launch, since start-up
// chooses from them; the tests then pump until the string table has answered and compare the
// results. The saved-language tests add an earlier step, in which a first run or a wrapper's
// preference text leaves a language behind for the next launch to find.
class ShellLanguage : public ShellTest {
protected:
    // Launches and runs until the string table has answered.
    std::shared_ptr<Hogpile> launchUntilStrings() {
        auto a = launch();
        // The wait ends on the recorded start-up step, which says only that the table answered;
        // callers check locLoaded to learn whether it loaded. EXPECT is used because ASSERT cannot
        // return from a function with a result, so after a timeout the caller still gets the game.
        EXPECT_TRUE(pumpUntil([&] {
            for (auto& s : a->startupSteps)
                if (s == "onLocalizerLoaded") return true;
            return false;
        })) << "the string table never answered";
        return a;
    }
    // A game without a table yields a text that matches no file name, so the comparison fails with
    // a readable message instead of following a null pointer.
    std::string loadedFile(Hogpile& a) { return a.loc ? a.loc->filename() : std::string("(no table)"); }
};

struct ProfileCase {
    const char* name;
    rt::DeviceProfile profile;
    // The variables handed to SystemLanguages; an empty map stands for a computer with no language
    // list, which differs from a list that turns out empty, as with C.UTF-8.
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> params;
    // The game's own code, not the system's: nl_NL and lang=nl both become "ne".
    std::string lang;
    // Follows the presence of a system list, not its content: true for the C locale, false without
    // a list even when lang=es picks Spanish.
    bool multiLang;
    // The name with its query. English has two: hp.en.txt?ver=1 on computers and
    // hp.mobile.txt?ver=0 on phones, tablets and dual screens.
    std::string file;
};

TEST_F(ShellLanguage, StartUpLanguageAndStringFilePerProfile) {
    using P = rt::DeviceProfile;
    // The order of a system list does not decide alone: es_ES:fr_FR is expected to give "fr". On
    // devices the parameter wins over the list (French with lang=nl gives "ne"), except that
    // lang=en leaves French in place.
    const std::vector<ProfileCase> cases = {
        // A Linux computer chooses as the other computers do.
        {"Linux, German system", P::Desktop, {{"LANGUAGE", "de_DE"}, {"LANG", "de_DE.UTF-8"}}, {}, "de", true,
         "hp.de.txt?ver=1"},
        {"Linux, Spanish then French", P::Desktop, {{"LANGUAGE", "es_ES:fr_FR"}, {"LANG", "es_ES.UTF-8"}}, {},
         "fr", true, "hp.fr.txt?ver=1"},
        {"Linux, Dutch", P::Desktop, {{"LANG", "nl_NL.UTF-8"}}, {}, "ne", true, "hp.ne.txt?ver=1"},
        {"Linux, no list", P::Desktop, {}, {}, "en", false, "hp.en.txt?ver=1"},
        {"Linux, C locale: an empty list", P::Desktop, {{"LANG", "C.UTF-8"}}, {}, "en", true, "hp.en.txt?ver=1"},
        // An installed computer takes no page parameter.
        {"Linux ignores lang", P::Desktop, {{"LANG", "fr_FR.UTF-8"}}, {{"lang", "de"}}, "fr", true,
         "hp.fr.txt?ver=1"},
        // Devices: the system list, then the page parameter on top.
        {"Android phone, English", P::AndroidPhone, {{"LANG", "en_US.UTF-8"}}, {}, "en", true,
         "hp.mobile.txt?ver=0"},
        {"Android tablet, lang=nl", P::AndroidTablet, {{"LANG", "fr_FR.UTF-8"}}, {{"lang", "nl"}}, "ne", true,
         "hp.ne.txt?ver=1"},
        {"iPhone, lang=en keeps French", P::IPhone, {{"LANG", "fr_FR.UTF-8"}}, {{"lang", "en"}}, "fr", true,
         "hp.fr.txt?ver=1"},
        {"iPad, no list", P::IPad, {}, {{"lang", "es"}}, "es", false, "hp.es.txt?ver=1"},
        {"dual screen, Portuguese", P::DualScreen, {{"LANG", "pt_BR.UTF-8"}}, {}, "en", true,
         "hp.mobile.txt?ver=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemLanguages env(c.env);
        rt::Context fresh;  // each case its own services and runtime
        // The runtime is rebuilt inside the new context, before the profile and parameters are set
        // and the game is launched on it.
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        useProfile(c.profile);
        setParameters(c.params);
        auto a = launchUntilStrings();
        EXPECT_EQ(a->lang, c.lang);
        EXPECT_EQ(a->multiLang, c.multiLang);
        EXPECT_EQ(loadedFile(*a), c.file);
        EXPECT_TRUE(a->locLoaded) << "every chosen file is beside the binary";
        // The local pointer keeps the game alive to the end of the loop body, so dispose() shuts
        // it down explicitly while its runtime still exists. The fixture's app and runtime are
        // then dropped by hand, because as members they would outlive this case's context.
        a->dispose();
        app.reset();
        runtime.reset();
    }
}

TEST_F(ShellLanguage, AWebPageTakesItsLanguageFromTheLangParameterAlone) {
    // German is a decoy: if the system list counted on a web page, the result would be "de"
    // instead of "ne".
    SystemLanguages env(Env{{"LANG", "de_DE.UTF-8"}});
    rt::Capabilities web;
    web.playerType = "PlugIn";
    useCapabilities(web);
    useWebPage()->setFunction("isAdUp", [](const rt::ValueList&) { return rt::Value(false); });
    setParameters({{"lang", "nl"}});
    auto a = launchUntilStrings();
    EXPECT_EQ(a->lang, "ne");
    EXPECT_EQ(loadedFile(*a), "hp.ne.txt?ver=1");
}

TEST_F(ShellLanguage, TheGermanTableGreetsInGerman) {
    SystemLanguages env(Env{{"LANG", "de_DE.UTF-8"}});
    auto a = launchAndStart();
    ASSERT_TRUE(a->locLoaded);
    const auto hello = a->localizeString("f1hdr_txt", {"Bauer"});
    ASSERT_TRUE(hello);
    // Only the difference from the English greeting and the presence of the name are checked, so
    // the German wording may be edited freely; the exact match is kept for the short "pw_cancel".
    EXPECT_NE(*hello, "Welcome, Bauer!");
    EXPECT_NE(hello->find("Bauer"), std::string::npos);
    EXPECT_EQ(a->localizeString("pw_cancel"), std::optional<std::string>("Abbrechen"));
}

TEST_F(ShellLanguage, LookupsFillOnlyTheFirstTwoPlaceholders) {
    // An empty environment means no language list, which gives the English table whose wording the
    // expectations quote.
    SystemLanguages env(Env{});
    auto a = launchUntilStrings();
    ASSERT_TRUE(a->locLoaded);
    // Without arguments the text comes as stored, placeholder and all.
    EXPECT_EQ(a->localizeString("f1hdr_txt"), std::optional<std::string>("Welcome, {0}!"));
    EXPECT_EQ(a->localizeString("f1hdr_txt", {"Al"}), std::optional<std::string>("Welcome, Al!"));
    // A third argument is ignored, and only the first "{0}" and "{1}" are filled.
    const auto two = a->localizeString("mapbody_txt2", {"County", "State", "Extra"});
    ASSERT_TRUE(two);
    EXPECT_NE(two->find("the County fair"), std::string::npos);
    EXPECT_NE(two->find("the State fair"), std::string::npos);
    EXPECT_EQ(two->find("Extra"), std::string::npos);
    // A missing or empty key gives nothing.
    EXPECT_FALSE(a->localizeString("no_such_key"));
    // The argument makes no difference: an empty key is turned down before there is a text to
    // fill.
    EXPECT_FALSE(a->localizeString("", {"x"}));

    // localizeText: the same rules, written as html into the field.
    rt::TextField field;
    // A known starting text makes it visible whether a lookup wrote to the field.
    field.setText("art text");
    EXPECT_TRUE(a->localizeText(&field, "f1hdr_txt"));
    EXPECT_EQ(field.text(), "Welcome, {0}!");
    EXPECT_FALSE(a->localizeText(&field, "no_such_key", {"x"}));
    EXPECT_EQ(field.text(), "Welcome, {0}!") << "a missing key leaves the field as it was";
    // A null field is answered with false even though the key exists.
    EXPECT_FALSE(a->localizeText(nullptr, "f1hdr_txt"));
}

TEST_F(ShellLanguage, ArgumentsAreEscapedAndTheFilesMarkupStays) {
    SystemLanguages env(Env{});
    auto a = launchUntilStrings();
    ASSERT_TRUE(a->locLoaded);
    // "Your pig needed {0} snacks, but only got {1}.<br>But ..." in the file.
    rt::TextField field;
    // Both arguments carry markup, and the second a bare ampersand too. Reading them back letter
    // for letter from the field shows that they were escaped before the text was set as html;
    // parsed tags would have vanished from text().
    ASSERT_TRUE(a->localizeText(&field, "eorCsub_txt", {"<b>9</b>", "3 & <font size='80'>4</font>"}));
    EXPECT_NE(field.text().find("needed <b>9</b> snacks, but only got 3 & <font size='80'>4</font>."),
              std::string::npos)
        << field.text();
    EXPECT_EQ(field.numLines(), 2) << "the file's own <br> still breaks the line";
    // The range covers the whole text, and the answer must be a definite false: had <b>9</b> been
    // taken as markup, part of the text would be bold.
    EXPECT_EQ(field.getTextFormat(0, -1).bold, std::optional<bool>(false));

    // A button's caption: the same escaping.
    auto clip = std::make_shared<rt::MovieClip>();
    auto caption = std::make_shared<rt::TextField>();
    // The name matters: the button's text is written to the field called "button_txt", as the
    // checks on this caption show.
    caption->setName("button_txt");
    clip->addChild(caption);
    auto button = mButton::create(1, clip, a.get());
    ASSERT_TRUE(a->localizeButton(button.get(), "f1chngPlayer_mBtn", {"<i>Al</i>"}));
    EXPECT_NE(caption->text().find("not <i>Al</i>, click"), std::string::npos) << caption->text();
    EXPECT_FALSE(a->localizeButton(button.get(), "no_such_key"));
    EXPECT_NE(caption->text().find("<i>Al</i>"), std::string::npos) << "a missing key leaves the caption";
    EXPECT_FALSE(a->localizeButton(nullptr, "f1chngPlayer_mBtn"));

    // localizeString gives plain text: its arguments are not touched.
    EXPECT_EQ(a->localizeString("f1hdr_txt", {"<b>"}), std::optional<std::string>("Welcome, <b>!"));
}

TEST_F(ShellLanguage, EveryLookupAnswersNothingBeforeTheStrings) {
    SystemLanguages env(Env{});
    // Plain launch() without pumping, so the string table has had no chance to answer yet;
    // launchUntilStrings() would defeat the test.
    auto a = launch();
    EXPECT_FALSE(a->locLoaded);
    rt::TextField field;
    field.setText("art text");
    EXPECT_FALSE(a->localizeString("f1hdr_txt"));
    EXPECT_FALSE(a->localizeText(&field, "f1hdr_txt", {"Al"}));
    // The lookup fails before it touches the field, so the art's own text stays on screen until
    // the strings arrive.
    EXPECT_EQ(field.text(), "art text");
    auto button = mButton::create(1, std::make_shared<rt::MovieClip>(), a.get());
    EXPECT_FALSE(a->localizeButton(button.get(), "f1hdr_txt"));
}

TEST_F(ShellLanguage, ARefusedLocalizerFileNameIsLoggedAndTheEnglishFileLoads) {
    SystemLanguages env(Env{});
    // The path climbs out of the program's folder with "..", and that is what gets it refused. The
    // user name is supplied here as well as in the accepted case below, so the file name is the
    // only difference that counts.
    setParameters({{"username", "al"}, {"localizerFileName", "../../etc/passwd"}});
    auto a = launchUntilStrings();
    EXPECT_TRUE(log.contains("localizerFileName \"../../etc/passwd\" refused")) << log.lines.size();
    EXPECT_EQ(loadedFile(*a), "hp.en.txt?ver=1");
    EXPECT_TRUE(a->locLoaded);
}

TEST_F(ShellLanguage, ARelativeLocalizerFileNameIsTakenWithAUserName) {
    SystemLanguages env(Env{});
    setParameters({{"username", "al"}, {"localizerFileName", "hp.fr.txt?ver=5"}});
    auto a = launchUntilStrings();
    // The parameter replaces the file alone: lang stays "en" although the texts that follow are
    // French.
    EXPECT_EQ(a->lang, "en");
    // The query is kept as given, and the file still loads with ver=5 in place of the usual ver=1.
    EXPECT_EQ(loadedFile(*a), "hp.fr.txt?ver=5");
    EXPECT_TRUE(a->locLoaded);
    EXPECT_EQ(a->localizeString("pw_cancel"), std::optional<std::string>("Annuler"));
}

TEST_F(ShellLanguage, AWebHostThatIsNotHttpIsRefused) {
    SystemLanguages env(Env{});
    setParameters({{"username", "al"}, {"webhost", "file:///etc"}});
    auto a = launchUntilStrings();
    EXPECT_TRUE(log.contains("webhost \"file:///etc\" refused")) << log.lines.size();
    EXPECT_EQ(loadedFile(*a), "hp.en.txt?ver=1") << "the program's own file, not one under file:///etc";
    EXPECT_TRUE(a->locLoaded);
}


// What a run saved decides the next run's language, on a Linux computer as
// on the others; a saved "en" never overrides the system, and without a
// list of languages the saved one is not read.
struct SavedCase {
    const char* name;
    // Chooses the reported computer: false keeps the plain Desktop profile, true replaces its
    // capabilities with Windows ones.
    bool windows;
    // The language the first run writes to its settings.
    std::string saved;
    // The list seen by the second run only.
    Env system;
    std::string lang;
    bool multiLang;
};

TEST_F(ShellLanguage, ALanguageSavedInOneRunIsTheLanguageOfTheNext) {
    const std::vector<SavedCase> cases = {
        {"Linux, saved Spanish on French", false, "es", {{"LANG", "fr_FR.UTF-8"}}, "es", true},
        {"Linux, saved English on German", false, "en", {{"LANG", "de_DE.UTF-8"}}, "de", true},
        {"Linux, saved French, C locale", false, "fr", {{"LANG", "C.UTF-8"}}, "fr", true},
        {"Linux, saved German, no list", false, "de", {}, "en", false},
        {"Windows, saved Dutch on English", true, "ne", {{"LANG", "en_GB.UTF-8"}}, "ne", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Context fresh;
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        useProfile(rt::DeviceProfile::Desktop);
        if (c.windows) {
            rt::Capabilities caps;
            caps.manufacturer = "Hogpile Windows";
            caps.os = "Windows 10";
            useCapabilities(caps);
        }
        // The storage folder is shared by all cases, so it is emptied first; otherwise a language
        // saved by the case before could be read here.
        std::filesystem::remove_all(dir / "storage");
        {
            auto first = launchUntilStrings();
            // Set directly, so whatever language the first run chose at start-up has no influence
            // on what is saved.
            first->lang = c.saved;
            first->saveLanguage();
            // Stops here if nothing was written, since the second run would then test an ordinary
            // start without a saved language.
            ASSERT_TRUE(first->settingsSaved());
            first->dispose();
            // The inner block and this reset let go of the first game before the second starts, so
            // the language can pass between them only through what was saved.
            app.reset();
        }
        SystemLanguages env(c.system);
        auto next = launchUntilStrings();
        EXPECT_EQ(next->lang, c.lang);
        EXPECT_EQ(next->multiLang, c.multiLang);
        // A language for which no file is known falls back to the English name.
        const auto file = StartupStringFile::fileForLanguage(c.lang).value_or("hp.en.txt?ver=1");
        EXPECT_EQ(loadedFile(*next), file);
        next->dispose();
        app.reset();
        runtime.reset();
    }
}

// A Hogpile whose settings live in a page wrapper's preferences.
class WrapperSettingsHogpile : public Hogpile {
public:
    // Static because launch() creates the game itself: the text must be there before any instance
    // exists, and the test has no instance to hand it to.
    static inline std::string prefs;
    bool settingsInPageWrapper() const override { return true; }
    std::optional<std::string> wrapperLoadPrefs() override { return prefs; }
    // Answers true to report the save as done, and replaces the whole text, so a later load
    // returns what was written last.
    bool wrapperSavePrefs(const std::string& text) override {
        prefs = text;
        return true;
    }
};

TEST_F(ShellLanguage, ALinuxComputerReadsTheSavedLanguageWhereTheSettingsLive) {
    SystemLanguages env(Env{{"LANG", "fr_FR.UTF-8"}});
    WrapperSettingsHogpile::prefs = "<settings><language>de</language><volume>0.4</volume></settings>";
    // launchUntilStrings() launches the plain Hogpile, so this test launches its own class and
    // waits for the hand-over instead.
    auto a = launch<WrapperSettingsHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    EXPECT_EQ(a->lang, "de");
    EXPECT_EQ(loadedFile(*a), "hp.de.txt?ver=1");
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.4) << "the whole document came from the wrapper";
    // The text outlives the test as a static, so it is emptied for whichever test uses the class
    // next.
    WrapperSettingsHogpile::prefs.clear();
}

}  // namespace
}  // namespace shelltest
