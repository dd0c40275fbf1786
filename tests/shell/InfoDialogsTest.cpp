// The stats dialog and the local leaderboard on a launched Hogpile over the
// built main art: the lines filled and emptied, the rows shown and hidden
// for short and full lists, the ribbon words in capitals in every language,
// hostile stored lists, names shown literally (also after a restart), one
// dialog at a time, and closing leaving nothing behind.
#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"

namespace shelltest {
namespace {

using rt::Value;

// Looks up a named child and gives null when the parent is null or no container. The other helpers
// can therefore be chained on a missing dialog or row, and the test fails on a comparison instead
// of crashing.
rt::DisplayObjectPtr childOf(const Hogpile::Clip& parent, const std::string& name) {
    auto* box = dynamic_cast<rt::Container*>(parent.get());
    return box ? box->getChildByName(name) : nullptr;
}

// A missing field gives a text that names it, not an empty one. Checks for an emptied field would
// otherwise pass when the field does not exist.
std::string textIn(const Hogpile::Clip& parent, const std::string& name) {
    auto* t = dynamic_cast<rt::TextField*>(childOf(parent, name).get());
    return t ? t->text() : "(no field " + name + ")";
}

// False for a hidden child and also for one that does not exist.
bool shown(const Hogpile::Clip& parent, const std::string& name) {
    auto c = childOf(parent, name);
    return c && c->visible();
}

// Goes through the row's clip: row 3 and score_txt read the field score_txt inside row3_mc.
std::string rowText(const Hogpile::Clip& dialog, int row, const std::string& field) {
    return textIn(childOf(dialog, "row" + std::to_string(row) + "_mc"), field);
}

// Score and weight are taken as Value, so that tests can store texts where numbers belong.
Value record(const std::string& name, Value score, Value weight) {
    return Value::object({{"name", name}, {"score", std::move(score)}, {"weight", std::move(weight)}});
}

class InfoDialogs : public ShellTest {
protected:
    // Starts up to the first screen and confirms offline mode, on which the local leaderboard and
    // its hidden tabs depend.
    std::shared_ptr<Hogpile> started() {
        auto a = launchAndStart();
        EXPECT_TRUE(a->offlineMode) << "a computer without a server plays offline";
        return a;
    }
    // n games of falling scores, weights climbing through the bands.
    static Value games(int n) {
        Value list = Value::array();
        // The first entry is p1 with 2000000 and weight 50, the tenth p10 with 1991000 and weight
        // 95. Scores fall with the index, so ranking keeps this order; n of 0 gives an empty list.
        for (int i = 0; i < n; ++i)
            list.push_back(record("p" + std::to_string(i + 1), 2000000 - i * 1000, 50 + i * 5));
        return list;
    }
    // Replaces the list directly in the settings and saves it, without going through
    // checkHighScore. That lets tests store lists the game itself would not build.
    static void storeLeaders(Hogpile& a, Value list) {
        a.getSettingsData()["leaderBoard"] = std::move(list);
        a.saveSettingsData(a.currentSettingsObject);
    }
    // The info dialogs on the application's top level.
    static int infoDialogsShown(Hogpile& a) {
        int n = 0;
        // Recognises a dialog by its heading field, so it also counts one that infoDlg no longer
        // points to.
        for (int i = 0; i < a.numChildren(); ++i) {
            auto c = a.getChildAt(i);
            n += childOf(c, "statsHdr_txt") || childOf(c, "leaderHdr_txt");
        }
        return n;
    }
    // Presses by position, so whatever lies on top at the button's middle receives the click. A
    // null button ends only this helper, not the calling test.
    void click(const std::shared_ptr<mButton>& b) {
        ASSERT_TRUE(b);
        clickMiddleOf(*b);
    }
    static std::shared_ptr<mButton> backOf(Hogpile& a) {
        if (!a.buttonHolder) return nullptr;
        // Buttons are registered under the dialog they belong to. The first one is taken as Back;
        // without a holder or a button the result is null.
        auto buttons = a.buttonHolder->buttonsOf(a.infoDlg);
        return buttons.empty() ? nullptr : buttons.front();
    }
};

TEST_F(InfoDialogs, StatsFillLinesOneTwoFourAndSixFromTheFarmAndEmptyTheRest) {
    // Each pass is a complete launch. The line captions expected below are the same in both, so
    // the built-in English has to match the string file.
    for (bool strings : {true, false}) {
        SCOPED_TRACE(strings ? "from the string file" : "built-in English");
        // Must come before the launch, which loads the string file.
        if (!strings) useInstallWithout({"hp.en.txt"});
        auto a = started();
        EXPECT_EQ(a->locLoaded, strings);
        a->pigsString = "T0001234000056789";  // 1234 pigs of 56789 in all
        a->losses = 3;
        // A negative score checks that the sign is kept and no thousands separator is put in.
        a->bestScore = -25;
        a->m_userName = "Al";
        a->onStats(nullptr);
        ASSERT_TRUE(a->infoDlg);
        const Hogpile::Clip& d = a->infoDlg;
        EXPECT_EQ(a->pigCount, 1234) << "counted again from the farm";
        EXPECT_EQ(a->totWeight, 56789);
        EXPECT_EQ(textIn(d, "sub_txt"), "Stats for Al");
        if (strings) {
            EXPECT_EQ(textIn(d, "statsHdr_txt"), "My Stats");
        }
        const std::map<int, std::pair<std::string, std::string>> filled = {
            {1, {"Keepers", "1,234"}}, {2, {"Total Pig Weight", "56,789"}}, {4, {"Runaways", "3"}},
            {6, {"Best Score", "-25"}}};
        for (int line = 1; line <= 8; ++line) {
            const std::string left = textIn(d, "listleft" + std::to_string(line) + "_txt");
            const std::string right = textIn(d, "listright" + std::to_string(line) + "_txt");
            auto it = filled.find(line);
            EXPECT_EQ(left, it == filled.end() ? "" : it->second.first) << "line " << line;
            EXPECT_EQ(right, it == filled.end() ? "" : it->second.second) << "line " << line;
        }
        ASSERT_TRUE(backOf(*a)) << "Back is wrapped and registered under the dialog";
        EXPECT_EQ(backOf(*a)->getClip()->name(), "back_mbtn");
        if (strings) {
            std::string caption;
            backOf(*a)->performFunctionOnTextFields([&](rt::TextField& f) { caption = f.text(); });
            EXPECT_EQ(caption, "Back");
        }
        // Ends this pass's application so that the next launch starts anew with the other install.
        a->dispose();
        app.reset();
    }
}

TEST_F(InfoDialogs, TheLeaderboardShowsAnEntryPerRowAndHidesTheRowsPastTheLast) {
    auto a = started();
    // Covers the empty list, lists shorter than the ten rows, and lists far longer, up to the 50
    // entries that are kept.
    for (int n : {0, 1, 3, 49, 50}) {
        SCOPED_TRACE(std::to_string(n) + " entries");
        storeLeaders(*a, games(n));
        a->onLeaders(nullptr);
        ASSERT_TRUE(a->infoDlg);
        const Hogpile::Clip& d = a->infoDlg;
        for (const char* tab : {"alltime_mBtn", "monthly_mBtn", "weekly_mBtn", "today_mBtn"})
            EXPECT_FALSE(shown(d, tab)) << tab << ": offline there are no tabs";
        EXPECT_EQ(textIn(d, "leaderHdr_txt"), "Leaderboard");
        EXPECT_EQ(textIn(d, "player_hdr"), "Player");
        EXPECT_EQ(textIn(d, "score_hdr"), "Score");
        // The dialog has ten rows, so 49 and 50 entries fill the same rows as 10 would.
        const int rows = std::min(n, 10);
        for (int row = 1; row <= 10; ++row)
            EXPECT_EQ(shown(d, "row" + std::to_string(row) + "_mc"), row <= rows) << "row " << row;
        if (n == 0) {
            EXPECT_EQ(textIn(d, "pigname_txt"), "No leaders yet");
            EXPECT_EQ(textIn(d, "player_txt"), "");
            EXPECT_EQ(textIn(d, "pig_hdr"), "") << "an empty list clears the ribbon heading";
            EXPECT_EQ(textIn(d, "weight_hdr"), "");
            for (const char* f : {"rank_txt", "username_txt", "pigname_txt", "pigweight_txt", "score_txt"})
                EXPECT_EQ(rowText(d, 1, f), "") << f;
        } else {
            EXPECT_EQ(textIn(d, "pigname_txt"), "p1");
            EXPECT_EQ(textIn(d, "player_txt"), "2,000,000");
            EXPECT_EQ(textIn(d, "pig_hdr"), "Ribbon");
            EXPECT_EQ(textIn(d, "weight_hdr"), "Weight");
        }
        // Row r has the weight 45 + 5r. Row 5 with 70 is still white, rows 6 to 9 run from 75 to
        // 90 and are yellow, and row 10 with 95 is green.
        const char* const capitals[] = {"WHITE", "WHITE", "WHITE", "WHITE", "WHITE",
                                        "YELLOW", "YELLOW", "YELLOW", "YELLOW", "GREEN"};
        for (int row = 1; row <= rows; ++row) {
            EXPECT_EQ(rowText(d, row, "rank_txt"), std::to_string(row));
            EXPECT_EQ(rowText(d, row, "username_txt"), "p" + std::to_string(row));
            EXPECT_EQ(rowText(d, row, "pigname_txt"), capitals[row - 1]) << "weight " << 45 + row * 5;
            EXPECT_EQ(rowText(d, row, "pigweight_txt"), std::to_string(45 + row * 5));
            // Row 2 has 1999000, which the formula builds as 1, 999 and 000. Row 1 is written out,
            // because the formula would give 1,1000,000 for it.
            EXPECT_EQ(rowText(d, row, "score_txt"), row == 1 ? "2,000,000" : "1," + std::to_string(1000 - row + 1) + ",000");
        }
        a->closeInfo();
    }
    // A list that grows again shows its rows again in a new dialog.
    storeLeaders(*a, games(2));
    a->onLeaders(nullptr);
    // The dialog before this one belonged to a longer list; row 2 shown and row 3 hidden prove
    // that the rows follow the current list.
    EXPECT_TRUE(shown(a->infoDlg, "row2_mc"));
    EXPECT_FALSE(shown(a->infoDlg, "row3_mc"));
}

TEST_F(InfoDialogs, RibbonWordsAreInCapitalsInEveryLanguage) {
    struct Case {
        std::string lang;
        std::vector<std::string> words;  // white .. purple
    } cases[] = {
        {"de", {"WEISS", "GELB", "GRÜN", "ROT", "BLAU", "LILA"}},
        {"es", {"BLANCO", "AMARILLO", "VERDE", "ROJO", "AZUL", "MORADO"}},
        {"fr", {"BLANC", "JAUNE", "VERT", "ROUGE", "BLEU", "VIOLET"}},
        {"ne", {"WIT", "GEEL", "GROEN", "ROOD", "BLAUW", "PAARS"}},
        {"en", {"WHITE", "YELLOW", "GREEN", "RED", "BLUE", "PURPLE"}},
    };
    // One weight per ribbon, in the order of the words. 73 and 74 lie on either side of the border
    // between white and yellow.
    const int weights[] = {73, 74, 91, 109, 138, 169};
    auto a = started();
    Value list = Value::array();
    // The scores fall from 600 to 595 so that ranking leaves the entries in the order of the
    // weights, and row i + 1 shows word i.
    for (int i = 0; i < 6; ++i) list.push_back(record("p", 600 - i, weights[i]));
    storeLeaders(*a, list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The language menu's pick, as a player makes it.
        a->pickLanguage(c.lang);
        // The string file arrives some time after the pick. Opening the dialog earlier could still
        // show the words of the previous language.
        ASSERT_TRUE(pumpUntil([&] { return a->loadedLanguage == c.lang; })) << "the string file loads";
        a->onLeaders(nullptr);
        ASSERT_TRUE(a->infoDlg);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(rowText(a->infoDlg, i + 1, "pigname_txt"), c.words[i]) << "weight " << weights[i];
            // Asks the function directly as well, so a failure shows whether the word or the row
            // is wrong.
            EXPECT_EQ(a->ribbonCapitals(weights[i]), c.words[i]);
        }
    }
}

TEST_F(InfoDialogs, CapitalsFollowUnicodeRulesWhateverTheStringFileHolds) {
    // A translator's words with accents, a sharp s and a ligature.
    useInstallWithout({});
    const fs::path file = rt::AppFolders::install() / "hp.en.txt";
    std::ifstream in(file);
    std::stringstream out;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests whether the line starts with the key. Other lines are copied
        // unchanged, so the rest of the string file still loads.
        if (line.rfind("justClr1=", 0) == 0) line = "justClr1=crème brûlée";
        if (line.rfind("justClr2=", 0) == 0) line = "justClr2=straße";
        if (line.rfind("justClr3=", 0) == 0) line = "justClr3=ĳsblauw";
        out << line << "\n";
    }
    // Closed before writing, because opening the same path for output empties the file. The whole
    // text is held in memory by then.
    in.close();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // launch reads it.
    std::ofstream(file) << out.str();
    auto a = started();
    // The weights 10, 80 and 100 fall into the white, yellow and green bands, whose words were
    // replaced above.
    EXPECT_EQ(a->ribbonCapitals(10), "CRÈME BRÛLÉE");
    // The sharp s becomes two letters, so the capitals are longer than the word. A conversion
    // character by character could not do this.
    EXPECT_EQ(a->ribbonCapitals(80), "STRASSE");
    EXPECT_EQ(a->ribbonCapitals(100), "ĲSBLAUW");
    EXPECT_EQ(a->getRibbonText(80), "straße") << "the word itself stays as written";
}

TEST_F(InfoDialogs, AHostileStoredLeaderboardShowsWithDefaultsAndATrace) {
    auto a = started();
    Value list = Value::array();
    list.push_back(record("lots", "a great many", 200));  // non-numeric score
    list.push_back(Value::object({{"score", "90"}}));     // no name, no weight
    list.push_back("a plain text");                       // no record
    list.push_back(record("heavy", "95", "very"));       // non-numeric weight
    // Scores run from 0 to 8 in turn, and 22 fillers have an 8. After 95 and 90 these take rows 3
    // to 10. With the four entries above, 204 are stored.
    for (int i = 0; i < 200; ++i) list.push_back(record("filler" + std::to_string(i), i % 9, 100));
    storeLeaders(*a, list);
    a->onLeaders(nullptr);
    ASSERT_TRUE(a->infoDlg);
    const Hogpile::Clip& d = a->infoDlg;
    EXPECT_TRUE(log.contains("counts as 0"));
    EXPECT_TRUE(log.contains("without a name"));
    EXPECT_TRUE(log.contains("no record"));
    EXPECT_TRUE(log.contains("204 entries stored"));
    // In order: 95 and 90 first, then the best fillers; the unreadable ones
    // count as 0 and fall below the list's end.
    EXPECT_EQ(textIn(d, "pigname_txt"), "heavy");
    EXPECT_EQ(rowText(d, 1, "pigweight_txt"), "0");
    // The unreadable weight counts as 0 and falls into the lowest band, so the row still gets a
    // ribbon.
    EXPECT_EQ(rowText(d, 1, "pigname_txt"), "WHITE");
    EXPECT_EQ(rowText(d, 2, "username_txt"), "");
    EXPECT_EQ(rowText(d, 2, "score_txt"), "90");
    EXPECT_EQ(rowText(d, 3, "score_txt"), "8");
    for (int row = 1; row <= 10; ++row) EXPECT_TRUE(shown(d, "row" + std::to_string(row) + "_mc"));
    // The 95, the 90, 22 eights, 22 sevens and four sixes make up the 50. The entry whose score
    // counts as 0 is therefore not among them.
    EXPECT_EQ(a->getHighScores().size(), 50u) << "the stored list keeps its best 50";
}

TEST_F(InfoDialogs, NamesShowLiterallyAndSurviveARestart) {
    // Holds tags, an ampersand, quotes and two kinds of placeholder, so that a field reading
    // markup or a formatter filling in values would change it.
    const std::string markup = "<b>Al & \"Bo\"</b> %1 {0}";
    const std::string emoji = "9 Pig \xF0\x9F\x90\xB7 \xC3\xA9";
    const std::string longName(500, 'W');
    {
        auto a = started();
        long long score = 300;
        for (const std::string& name : {markup, emoji, longName}) {
            a->m_userName = a->m_userNameLc = name;
            // The scores passed are 300, 299 and 298, which puts the names in rows 1 to 3 in this
            // order. The weight of 120 gives the red ribbon checked in row 3.
            ASSERT_TRUE(a->checkHighScore(score--, true, 120));
        }
        a->m_userName = markup;
        a->onStats(nullptr);
        EXPECT_EQ(textIn(a->infoDlg, "sub_txt"), "Stats for " + markup);
        a->dispose();
        // Together with the end of the block this lets go of the last pointers to the first run,
        // so the names below come from the store.
        app.reset();
    }
    auto a = started();
    a->onLeaders(nullptr);
    ASSERT_TRUE(a->infoDlg);
    EXPECT_EQ(textIn(a->infoDlg, "pigname_txt"), markup);
    EXPECT_EQ(rowText(a->infoDlg, 1, "username_txt"), markup);
    EXPECT_EQ(rowText(a->infoDlg, 2, "username_txt"), emoji);
    EXPECT_EQ(rowText(a->infoDlg, 3, "pigname_txt"), "RED");
    // A name too long for its field ends in "…" at a whole character, inside the field.
    const std::string ellipsis = "\xE2\x80\xA6";
    auto* cell = dynamic_cast<rt::TextField*>(childOf(childOf(a->infoDlg, "row3_mc"), "username_txt").get());
    ASSERT_TRUE(cell);
    const std::string shortened = cell->text();
    // Asks for at least four letters before the ellipsis, which takes three bytes. A field cut
    // down to nearly nothing would not pass.
    ASSERT_GT(shortened.size(), ellipsis.size() + 3);
    EXPECT_EQ(shortened.substr(shortened.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(shortened.substr(0, shortened.size() - ellipsis.size()),
              std::string(shortened.size() - ellipsis.size(), 'W'));
    EXPECT_LE(cell->textWidth(), cell->fieldWidth() - 4);
    // The emoji name is cut between characters only, never inside one.
    a->closeInfo();
    // The emoji stands directly before the long run of letters. The check below finds it whole
    // after the caption, followed by at least two of them.
    a->m_userName = "\xF0\x9F\x90\xB7" + longName;
    a->onStats(nullptr);
    auto* sub = dynamic_cast<rt::TextField*>(childOf(a->infoDlg, "sub_txt").get());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->text().rfind("Stats for \xF0\x9F\x90\xB7WW", 0), 0u) << sub->text();
    EXPECT_LE(sub->textWidth(), sub->fieldWidth() - 4);
}

TEST_F(InfoDialogs, OpeningOneClosesTheOtherAndBackLeavesNothingBehind) {
    auto a = started();
    storeLeaders(*a, games(3));
    // The number of children before any dialog is the measure for the end: closing must bring the
    // screen back to exactly this.
    const int before = a->numChildren();
    a->onStats(nullptr);
    // This pointer keeps the clip alive after it has been closed, so its missing parent and its
    // buttons can still be checked.
    Hogpile::Clip stats = a->infoDlg;
    ASSERT_TRUE(stats);
    // Held weakly so that the test itself does not keep the button alive.
    std::weak_ptr<mButton> statsBack = backOf(*a);
    ASSERT_FALSE(statsBack.expired());

    a->onLeaders(nullptr);
    Hogpile::Clip leaders = a->infoDlg;
    ASSERT_TRUE(leaders);
    EXPECT_NE(leaders, stats);
    EXPECT_FALSE(stats->parent()) << "the stats dialog went first";
    EXPECT_TRUE(a->buttonHolder->buttonsOf(stats).empty()) << "with its buttons";
    EXPECT_EQ(infoDialogsShown(*a), 1);

    a->onStats(nullptr);
    EXPECT_FALSE(leaders->parent()) << "and the other way round";
    EXPECT_EQ(infoDialogsShown(*a), 1);
    a->onStats(nullptr);
    EXPECT_EQ(infoDialogsShown(*a), 1) << "a second press shows one dialog";

    // Back, pressed as a player would.
    Hogpile::Clip last = a->infoDlg;
    click(backOf(*a));
    EXPECT_FALSE(a->infoDlg);
    EXPECT_FALSE(last->parent());
    EXPECT_TRUE(a->buttonHolder->buttonsOf(last).empty());
    EXPECT_EQ(a->numChildren(), before) << "nothing left on the screen";
    for (auto& tab : a->leaderboardTabs) EXPECT_FALSE(tab);
    // Closing empties the tab slots but keeps all five of them.
    EXPECT_EQ(a->leaderboardTabs.size(), 5u);
    a->closeInfo();  // a second close does nothing
    EXPECT_EQ(a->numChildren(), before);
}

TEST_F(InfoDialogs, ThePlayerScreenTheWinnerDialogAndTheTeardownReachTheDialogs) {
    auto a = started();
    // A best score above 0 stands for a player who has played before. It has to be set before
    // showChoosePlayer builds the screen.
    a->bestScore = 10;  // the returning-player screen, with its stats and leaderboard buttons
    a->endWelcomeScreen();
    a->showChoosePlayer(false);
    ASSERT_TRUE(a->statsBtn && a->leadersBtn);
    click(a->statsBtn);
    ASSERT_TRUE(a->infoDlg);
    EXPECT_TRUE(childOf(a->infoDlg, "statsHdr_txt"));
    // The dialog covers the screen: a press on the leaderboard button under
    // it does not reach that button.
    click(a->leadersBtn);
    EXPECT_TRUE(childOf(a->infoDlg, "statsHdr_txt")) << "the press landed on the dialog";
    // With the dialog gone the same press now reaches the leaderboard button, which shows that the
    // dialog alone had stopped it.
    a->closeInfo();
    click(a->leadersBtn);
    ASSERT_TRUE(a->infoDlg);
    EXPECT_TRUE(childOf(a->infoDlg, "leaderHdr_txt"));
    a->closeInfo();

    // The winner dialog's leaderboard button.
    a->roundShell().onLeaders();
    ASSERT_TRUE(a->infoDlg);
    EXPECT_TRUE(childOf(a->infoDlg, "leaderHdr_txt"));
    // Keeps the clip alive beyond the teardown, so that its removal from the screen can be checked
    // as well as the cleared infoDlg.
    Hogpile::Clip open = a->infoDlg;
    a->cleanupForRelaunch();
    EXPECT_FALSE(a->infoDlg) << "the teardown of a game removes it";
    EXPECT_FALSE(open->parent());
}

TEST_F(InfoDialogs, EveryEditionTakesItsFormAndOnlineAskingOpensNothing) {
    struct Case {
        const char* edition;
        rt::DeviceProfile profile;
        bool large;
        std::string stats, leaders;
    } cases[] = {{"standard", rt::DeviceProfile::Desktop, false, "StatsDlg", "leadrboardDlg"},
                 {"large", rt::DeviceProfile::Desktop, true, "StatsDlg", "leadrboardDlg"},
                 {"dual", rt::DeviceProfile::DualScreen, false, "StatsDlg", "leadrboardDlg"},
                 {"phone", rt::DeviceProfile::AndroidPhone, false, "StatsDlgPH", "leadrboardDlgPH"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        // Each pass gets its own context and runtime. Profile and install are set after these and
        // before the launch, which derives the artwork flags from them.
        rt::Context fresh;
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        useProfile(c.profile);
        rt::AppFolders::setInstall(besideBinary());
        if (c.large) {
            useInstallWithout({});
            installCopy("hogpile_LRG.reel", "program.reel");  // a program movie authored 1024 wide
        }
        auto a = launchAndStart();
        EXPECT_EQ(a->useLargeArtwork, c.large);
        EXPECT_EQ(a->useDualArtwork, c.profile == rt::DeviceProfile::DualScreen);
        a->onStats(nullptr);
        ASSERT_TRUE(a->infoDlg);
        // Standard, large and dual screen share one class name for each dialog; the phone takes
        // the names ending in PH.
        EXPECT_EQ(a->infoDlg->className(), c.stats);
        EXPECT_TRUE(backOf(*a));
        a->onLeaders(nullptr);
        ASSERT_TRUE(a->infoDlg);
        EXPECT_EQ(a->infoDlg->className(), c.leaders);
        EXPECT_EQ(textIn(a->infoDlg, "pigname_txt"), "No leaders yet");
        a->closeInfo();

        // Online the lists come from the server: the request waits, nothing opens.
        a->offlineMode = false;
        a->onLeaders(nullptr);
        EXPECT_FALSE(a->infoDlg);
        // The flag records that the leaderboard was asked for while the lists are still to come.
        EXPECT_TRUE(a->wantLeaders);
        a->dispose();
        app.reset();
        // The runtime goes before the context declared in this pass, which is destroyed at the end
        // of the loop body.
        runtime.reset();
    }
}

}  // namespace
}  // namespace shelltest
