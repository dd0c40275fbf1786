// The player screens and the in-game menu on a launched Hogpile over the
// built main art: which screen shows, the forms phones take, the greeting's
// escaping, Play starting a game, Resume, the main-menu button mid-round and
// between rounds, the farm button before the farm art, and the language
// menu's picks (only the latest applies, a failed load goes back).
#include <algorithm>

#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/fpClient.h"
#include "tools/localizer/Localizer.h"

namespace shelltest {
namespace {

// A Hogpile whose round recovery, player list and farm are recorded, with
// the answers a test sets.
class ScreensHogpile : public Hogpile {
public:
    std::vector<std::string> calls;
    bool snapshot = false, progressPoint = false;
    bool hasRecoveryString(const std::optional<std::string>&) override { return snapshot; }
    bool hasRoundRecovery(bool, const std::optional<std::string>&) override { return progressPoint; }
    void doRecovery() override { calls.push_back("doRecovery"); }
    void saveRoundInProgress(bool withLast) override {
        calls.push_back(withLast ? "saveRoundInProgress(true)" : "saveRoundInProgress(false)");
    }
    void openPlayerLister(int mode) override { calls.push_back("openPlayerLister " + std::to_string(mode)); }
    void onShowFarm(mButton*) override { calls.push_back("onShowFarm"); }
};

rt::DisplayObjectPtr childOf(const Hogpile::Clip& parent, const std::string& name) {
    auto* box = dynamic_cast<rt::Container*>(parent.get());
    return box ? box->getChildByName(name) : nullptr;
}

bool shown(const Hogpile::Clip& parent, const std::string& name) {
    auto c = childOf(parent, name);
    return c && c->visible();
}

class PlayerScreens : public ShellTest {
protected:
    // Without the splash pictures (the install has no branding folder) the
    // player screen follows the hand-over at once.
    std::shared_ptr<ScreensHogpile> started(const std::vector<std::string>& without = {}) {
        useInstallWithout(without);
        auto a = launch<ScreensHogpile>();
        EXPECT_TRUE(pumpUntil([&] { return a->welc != nullptr; })) << "no player screen";
        return a;
    }
    void click(const std::shared_ptr<mButton>& b) {
        ASSERT_TRUE(b);
        clickMiddleOf(*b);
    }
    static std::string headingOf(const Hogpile::Clip& screen) {
        auto* t = dynamic_cast<rt::TextField*>(childOf(screen, "hdr_txt").get());
        return t ? t->text() : "(no heading)";
    }
};

TEST_F(PlayerScreens, TheFirstVisitScreenExactlyWhenNothingIsToResumeAndTheBestIsBelowOne) {
    auto a = started();
    struct Case {
        int best;
        bool snapshot, progressPoint, firstVisit;
    } cases[] = {{0, false, false, true},  {-25, false, false, true}, {1, false, false, false},
                 {0, true, false, false},  {0, false, true, false},   {900, true, true, false}};
    for (const Case& c : cases) {
        a->endWelcomeScreen();
        a->bestScore = c.best;
        a->snapshot = c.snapshot;
        a->progressPoint = c.progressPoint;
        a->showChoosePlayer(a->hasSomethingToResume());
        ASSERT_TRUE(a->welc);
        const std::string what = "best " + std::to_string(c.best) + (c.snapshot ? " snapshot" : "") +
                                 (c.progressPoint ? " progress point" : "");
        // The first-visit screen has the introduction; the returning one Resume.
        EXPECT_EQ(static_cast<bool>(childOf(a->welc, "body1_txt")), c.firstVisit) << what;
        EXPECT_EQ(static_cast<bool>(childOf(a->welc, "resume_txt")), !c.firstVisit) << what;
        EXPECT_TRUE(a->playNow || a->resumeBtn) << what;
        const bool resume = c.snapshot || c.progressPoint;
        if (!c.firstVisit) {
            // A made button takes its clip's place; a hidden control stays a hidden clip.
            EXPECT_EQ(static_cast<bool>(a->resumeBtn), resume) << what;
            EXPECT_EQ(static_cast<bool>(a->newPigBtn), resume) << what;
            EXPECT_EQ(static_cast<bool>(a->playNow), !resume) << what;
            EXPECT_EQ(shown(a->welc, "resume_txt"), resume) << what;
            if (resume) EXPECT_FALSE(shown(a->welc, "play_mBtn")) << what;
            else EXPECT_FALSE(shown(a->welc, "resume_mBtn") || shown(a->welc, "newPig_mBtn")) << what;
        }
    }
}

// Every device profile: the screen shown at the start (English) and the
// forms in another language. Phones take the phone form in every language;
// tablets, the iPad among them, and the dual screen take the computer's.
TEST_F(PlayerScreens, EachDeviceTakesItsFormOfThePlayerScreen) {
    struct Case {
        const char* name;
        rt::DeviceProfile profile;
        std::string shown, lang, first, returning;
    } cases[] = {{"android-phone", rt::DeviceProfile::AndroidPhone, "welcomeF1PH", "de", "welcomeF1PH", "welcomeF2PH"},
                 {"android-phone", rt::DeviceProfile::AndroidPhone, "welcomeF1PH", "en", "welcomeF1PH", "welcomeF2PH"},
                 {"iphone", rt::DeviceProfile::IPhone, "welcomeF1PH", "ne", "welcomeF1PH", "welcomeF2PH"},
                 {"android-tablet", rt::DeviceProfile::AndroidTablet, "welcomeF1", "fr", "welcomeF1LOC", "welcomeF2LOC"},
                 {"ipad", rt::DeviceProfile::IPad, "welcomeF1", "de", "welcomeF1LOC", "welcomeF2LOC"},
                 {"ipad", rt::DeviceProfile::IPad, "welcomeF1", "en", "welcomeF1", "welcomeF2"},
                 {"dual-screen", rt::DeviceProfile::DualScreen, "welcomeF1", "es", "welcomeF1LOC", "welcomeF2LOC"},
                 {"desktop", rt::DeviceProfile::Desktop, "welcomeF1", "de", "welcomeF1LOC", "welcomeF2LOC"},
                 {"desktop", rt::DeviceProfile::Desktop, "welcomeF1", "en", "welcomeF1", "welcomeF2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.lang);
        useProfile(c.profile);
        auto a = launch<ScreensHogpile>();
        ASSERT_TRUE(pumpUntil([&] { return a->welc != nullptr; }));
        EXPECT_EQ(a->welc->className(), c.shown);
        a->lang = c.lang;
        EXPECT_EQ(a->playerScreenSymbol(true), c.first);
        EXPECT_EQ(a->playerScreenSymbol(false), c.returning);
        EXPECT_TRUE(a->myGetClip(c.first)) << c.first << " is in the art";
        EXPECT_TRUE(a->myGetClip(c.returning)) << c.returning << " is in the art";
        a->dispose();
        app.reset();
    }
}

TEST_F(PlayerScreens, ThePlayersNameIsShownLiterallyInTheGreetingAndTheLink) {
    for (bool strings : {true, false}) {
        auto a = started(strings ? std::vector<std::string>{} : std::vector<std::string>{"hp.en.txt"});
        EXPECT_EQ(a->locLoaded, strings);
        const std::string name = "<b>Al & \"Bo\"</b> %1";
        a->m_userName = name;
        a->endWelcomeScreen();
        a->showChoosePlayer(false);
        EXPECT_EQ(headingOf(a->welc), "Welcome, " + name + "!") << (strings ? "from the strings" : "built in");
        ASSERT_TRUE(a->changePlayer);
        std::string caption;
        a->changePlayer->performFunctionOnTextFields([&](rt::TextField& f) {
            if (caption.empty()) caption = f.text();
        });
        EXPECT_NE(caption.find(name), std::string::npos) << caption;
        a->dispose();
        app.reset();
        fs::remove_all(rt::AppFolders::install());
    }
}

TEST_F(PlayerScreens, PlayStartsAGameOnThePlayScreen) {
    auto a = started();
    ASSERT_TRUE(a->playNow);
    EXPECT_EQ(headingOf(a->welc), "Welcome, Farmer!");
    click(a->playNow);
    EXPECT_FALSE(a->welc) << "the player screen went";
    EXPECT_FALSE(a->playNow);
    ASSERT_TRUE(a->liveEngine()) << "a round engine";
    EXPECT_TRUE(a->cardArea && a->info) << "on the play screen";
    EXPECT_FALSE(a->barkerTimer) << "the barker is quiet in play";
}

TEST_F(PlayerScreens, ResumeAndChangePlayerGoWhereTheyBelong) {
    useInstallWithout({});
    auto a = launch<ScreensHogpile>();
    a->snapshot = true;
    ASSERT_TRUE(pumpUntil([&] { return a->welc != nullptr; }));
    ASSERT_TRUE(a->resumeBtn);
    click(a->changePlayer);
    click(a->resumeBtn);
    EXPECT_EQ(a->calls, (std::vector<std::string>{"openPlayerLister 0", "doRecovery"}));
    EXPECT_FALSE(a->welc) << "the resumed round takes the screen's place";
}

TEST_F(PlayerScreens, TheMainMenuButtonMidRoundSavesTheRoundAndTearsTheGameDown) {
    auto a = started();
    click(a->playNow);
    ASSERT_TRUE(a->mmBtn);
    ASSERT_FALSE(a->mmBtnEnableState) << "the round is running";
    a->goMenu(a->mmBtn.get());
    EXPECT_EQ(a->calls, (std::vector<std::string>{"saveRoundInProgress(true)"}));
    EXPECT_FALSE(a->fp) << "the game is gone";
    EXPECT_FALSE(a->menuScreen) << "no menu over a game that is gone";
    ASSERT_TRUE(a->welc);
    EXPECT_TRUE(a->resumeBtn && a->newPigBtn) << "the returning screen offers Resume and New pig";
}

TEST_F(PlayerScreens, BetweenRoundsTheMenuOpensOverTheGameWithBackAndNewPig) {
    auto a = started();
    click(a->playNow);
    auto* engine = a->liveEngine();
    ASSERT_TRUE(engine);
    a->mmBtnEnableState = true;  // between rounds
    a->goMenu(a->mmBtn.get());
    ASSERT_TRUE(a->menuScreen);
    EXPECT_TRUE(a->calls.empty());
    EXPECT_TRUE(a->resumeBtn) << "Back";
    EXPECT_TRUE(a->newPigBtn);
    EXPECT_FALSE(shown(a->menuScreen, "play_mBtn"));
    EXPECT_FALSE(shown(a->menuScreen, "resume_txt"));
    // Back: the same game goes on.
    click(a->resumeBtn);
    EXPECT_FALSE(a->menuScreen);
    EXPECT_EQ(a->liveEngine(), engine);
    // New pig: a new game on a new board.
    a->goMenu(a->mmBtn.get());
    ASSERT_TRUE(a->newPigBtn);
    click(a->newPigBtn);
    EXPECT_FALSE(a->menuScreen);
    EXPECT_TRUE(a->liveEngine());
    EXPECT_NE(a->liveEngine(), engine);
}

// What the returning screen hides leaves no hole: the menu's Back and New
// pig stand in Play's row, the middle of the room under the link, and where
// the full-screen button is hidden (devices) the sound button beside it
// takes the middle of their row. A computer keeps the art's places.
TEST_F(PlayerScreens, HiddenControlsOfTheReturningScreenLeaveNoHole) {
    for (rt::DeviceProfile profile : {rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidTablet,
                                      rt::DeviceProfile::AndroidPhone}) {
        const bool device = profile != rt::DeviceProfile::Desktop;
        SCOPED_TRACE(static_cast<int>(profile));
        useProfile(profile);
        useInstallWithout({});
        auto a = launch<ScreensHogpile>();
        ASSERT_TRUE(pumpUntil([&] { return a->welc != nullptr; }));
        // A player who has played: the returning screen, Play alone.
        a->endWelcomeScreen();
        a->bestScore = 1000;
        a->showChoosePlayer(false);
        ASSERT_TRUE(a->welc && a->playNow);
        auto art = a->myGetClip(a->playerScreenSymbol(false));  // the places as drawn
        ASSERT_TRUE(art);
        const auto drawn = [&](const char* name) { return childOf(art, name); };
        ASSERT_TRUE(a->welcomeScreenSoundButton);
        const double soundX = drawn("audio_mBtn")->x(), fullX = drawn("fullScreen_mBtn")->x();
        EXPECT_DOUBLE_EQ(a->welcomeScreenSoundButton->x(), device ? (soundX + fullX) / 2 : soundX);
        EXPECT_DOUBLE_EQ(a->welcomeScreenSoundButton->y(), drawn("audio_mBtn")->y());
        a->endWelcomeScreen();
        a->realInit();
        a->mmBtnEnableState = true;  // between rounds
        a->goMenu(a->mmBtn.get());
        ASSERT_TRUE(a->menuScreen && a->resumeBtn && a->newPigBtn);
        const double playY = drawn("play_mBtn")->y();
        EXPECT_DOUBLE_EQ(a->resumeBtn->y(), playY) << "Back";
        EXPECT_DOUBLE_EQ(a->newPigBtn->y(), playY);
        EXPECT_DOUBLE_EQ(a->resumeBtn->x(), drawn("resume_mBtn")->x());
        EXPECT_DOUBLE_EQ(a->newPigBtn->x(), drawn("newPig_mBtn")->x());
        a->dispose();
        app.reset();
    }
}

TEST_F(PlayerScreens, ADialogsMainMenuButtonOffersOnlyBack) {
    auto a = started();
    click(a->playNow);
    a->goMenu(nullptr);
    ASSERT_TRUE(a->menuScreen);
    EXPECT_TRUE(a->playNow) << "Back";
    EXPECT_FALSE(a->resumeBtn);
    EXPECT_FALSE(a->newPigBtn);
    EXPECT_FALSE(shown(a->menuScreen, "resume_mBtn"));
    EXPECT_FALSE(shown(a->menuScreen, "newPig_mBtn"));
    click(a->playNow);
    EXPECT_FALSE(a->menuScreen);
    EXPECT_TRUE(a->liveEngine());
}

TEST_F(PlayerScreens, TheFarmButtonBeforeTheFarmArtLeavesTheScreenStanding) {
    useInstallWithout({"wallow.reel"});
    auto a = launch<ScreensHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->welc != nullptr && !a->startupSteps.empty() &&
                                       a->startupSteps.back() == "farmIsLoaded"; }));
    a->endWelcomeScreen();
    a->bestScore = 10;
    a->showChoosePlayer(false);
    auto screen = a->welc;
    ASSERT_TRUE(a->farmButton);
    EXPECT_FALSE(a->farmButton->isEnabled());
    a->onMyFarm(a->farmButton.get());  // as a press that slipped past the disabled look
    EXPECT_EQ(a->welc, screen);
    EXPECT_TRUE(a->calls.empty());
}

class LanguageMenu : public PlayerScreens {
protected:
    std::shared_ptr<ScreensHogpile> withMenu(const std::vector<std::string>& without = {}) {
        auto a = started(without);
        a->isApp = true;  // an installed application offers the language button
        a->multiLang = true;
        a->endWelcomeScreen();
        a->showChoosePlayer(false);
        EXPECT_TRUE(a->langButton);
        return a;
    }
};

TEST_F(LanguageMenu, OnlyTheLatestPickApplies) {
    auto a = withMenu();
    a->onChangeLanguage();
    ASSERT_TRUE(a->langMenu);
    a->onLangDe();
    auto german = a->locT;
    a->onLangFr();
    EXPECT_NE(a->locT, german);
    ASSERT_TRUE(pumpUntil([&] { return !a->locT; }));
    for (int i = 0; i < 50; ++i) runtime->advance(1);  // the German file has long arrived too
    EXPECT_EQ(a->lang, "fr");
    EXPECT_EQ(a->localizeString("f1play_mBtn"), "Jouer");
    EXPECT_EQ(a->savedSetting("language"), "fr");
    ASSERT_TRUE(a->welc);
    EXPECT_TRUE(childOf(a->welc, "langNull_mc"));
    EXPECT_EQ(a->playerScreenSymbol(true), "welcomeF1LOC");
}

TEST_F(LanguageMenu, AFailedLoadGivesBackTheLanguageFlagAndStoredChoice) {
    auto a = withMenu({"hp.de.txt"});
    auto screen = a->welc;
    a->onLangDe();
    EXPECT_EQ(a->savedSetting("language"), "de");
    ASSERT_TRUE(pumpUntil([&] { return !a->locT; }));
    EXPECT_EQ(a->lang, "en");
    EXPECT_EQ(a->savedSetting("language"), "en");
    ASSERT_TRUE(a->langButtonClip);
    EXPECT_EQ(a->langButtonFlag, "enMbtn");
    EXPECT_EQ(a->localizeString("f1play_mBtn"), "Play Now") << "the old strings stay";
    EXPECT_EQ(a->welc, screen) << "the screen stays as it was";
    EXPECT_TRUE(log.contains("did not load"));
}

}  // namespace
}  // namespace shelltest
