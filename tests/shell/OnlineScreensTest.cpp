// The online screens on a launched Hogpile against the loopback game
// server: the welcome screen (disabled while the login runs, then enabled,
// kept across Retry, back after the tutorial), Play from it, the server's
// leaderboards with their tabs and their age, the lists' wrong shapes, and
// the progress point sent inside the farm.
#include "OnlineFixture.h"
#include "farm/FarmString.h"
#include "rounds/fpClient.h"
#include "shell/ArtChildren.h"
#include "shell/sound/hpAudio.h"

namespace shelltest {
namespace {

using OnlineScreens = OnlineTest;
using shellart::textOf;

// A missing field gives a text of its own, so a comparison with "" also proves that the field
// exists.
std::string fieldText(const Hogpile::Clip& screen, const std::string& name) {
    auto* t = textOf(screen, name);
    return t ? t->text() : "(no field)";
}

// The order matters: the first test expects the button ids 1 to 4 in just this sequence. The
// pointers are null while no welcome screen is up.
std::vector<mButton*> welcomeButtons(Hogpile& a) {
    return {a.playNow.get(), a.tutorMe.get(), a.farmButton.get(), a.welcomeScreenSoundButton.get()};
}

// Counts instead of answering yes or no, so a loop started twice shows up as 2.
int introLoops(Hogpile& a) {
    int n = 0;
    for (const auto& loop : a.sound->loops()) n += loop.second == "IntroGAME_LOOP";
    return n;
}

TEST_F(OnlineScreens, TheWelcomeScreenWaitsDisabledForTheLoginThenOpens) {
    // The delay holds the login back long enough to look at the screen while "loading..." still
    // stands in for the player info.
    server.setReplyDelay(std::chrono::milliseconds(400));
    auto a = launchOnline(server.port());
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver() && a->welc; }));
    EXPECT_EQ(a->welc->className(), "welcomeScreen");
    EXPECT_TRUE(a->myAvatarString == "loading...") << "the login is still under way";
    const std::vector<mButton*> buttons = welcomeButtons(*a);
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_TRUE(buttons[i]) << i;
        EXPECT_EQ(buttons[i]->getId(), static_cast<int>(i) + 1);
        EXPECT_FALSE(buttons[i]->isEnabled()) << i;
    }
    EXPECT_EQ(caption(*a->playNow), "Play Now");
    EXPECT_EQ(caption(*a->tutorMe), "How to Play");
    EXPECT_EQ(caption(*a->farmButton), "Show Farm");
    EXPECT_EQ(fieldText(a->welc, "hdr_txt"), "Welcome to the County Fair!");
    // The wording belongs to the art, so it is only required not to be empty; after the login the
    // same field must be blank.
    const std::string notice = fieldText(a->welc, "server_txt");
    EXPECT_FALSE(notice.empty()) << "the art's connecting notice stays until the login";
    EXPECT_EQ(introLoops(*a), 0) << "the screen opens silent";

    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    for (mButton* b : welcomeButtons(*a)) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(fieldText(a->welc, "server_txt"), "");
    EXPECT_EQ(a->welcomeScreenSoundButton->getPushed(), a->soundEnabled);
    EXPECT_EQ(introLoops(*a), 1);
}

TEST_F(OnlineScreens, TheFarmButtonAtLoginWantsANamedPlayerOrTheFarmArt) {
    auto a = loggedIn();
    ASSERT_TRUE(pumpUntil([&] { return a->hasFarmArt(); }));
    // Kept aside because the loop sets farmReel to null for some cases; it is put back at the end
    // of the test.
    const Hogpile::Clip farmArt = a->farmReel;
    struct Case {
        std::string userLc;
        bool farmArt;
        bool enabled;
    } cases[] = {{"tester", false, true}, {"tester", true, true}, {"", true, true}, {"", false, false}};
    for (const Case& c : cases) {
        // The old screen has to go first, since startWelcomeScreen leaves one that is already up
        // untouched and the case would test stale buttons.
        a->endWelcomeScreen();
        a->m_userNameLc = c.userLc;
        a->farmReel = c.farmArt ? farmArt : nullptr;
        a->startWelcomeScreen(true);
        ASSERT_TRUE(a->farmButton);
        EXPECT_FALSE(a->farmButton->isEnabled());
        // Plays the part of the finished login: started with true, the screen opens with its
        // buttons disabled, and this call enables those that qualify.
        a->fixWelcomeScreenButtons();
        EXPECT_EQ(a->farmButton->isEnabled(), c.enabled) << "\"" << c.userLc << "\" farm art " << c.farmArt;
        EXPECT_TRUE(a->playNow->isEnabled());
    }
    a->farmReel = farmArt;
}

TEST_F(OnlineScreens, AScreenAlreadyUpStaysAndOtherLanguagesTakeTheLocForm) {
    auto a = loggedIn();
    const Hogpile::Clip first = a->welc;
    ASSERT_TRUE(first);
    // On a new screen, true would disable the buttons. Here it must change nothing, neither the
    // clip nor the button states.
    a->startWelcomeScreen(true);
    EXPECT_EQ(a->welc, first);
    for (mButton* b : welcomeButtons(*a)) EXPECT_TRUE(b->isEnabled()) << "its buttons keep their states";

    a->endWelcomeScreen();
    EXPECT_FALSE(a->welc);
    for (mButton* b : welcomeButtons(*a)) EXPECT_FALSE(b);
    EXPECT_FALSE(first->parent());
    // Set between closing and opening, since the class of the screen is chosen when it opens.
    // Passing false then brings it up with its buttons enabled at once.
    a->lang = "fr";
    a->startWelcomeScreen(false);
    ASSERT_TRUE(a->welc);
    EXPECT_EQ(a->welc->className(), "welcomeScreenLOC");
    for (mButton* b : welcomeButtons(*a)) EXPECT_TRUE(b && b->isEnabled());
}

TEST_F(OnlineScreens, PlayCutsAProgressPointOffTheFarmAndStartsAGame) {
    auto a = loggedIn();
    const std::string farm = "A0000001000000120abcde";
    // Two lengths of record, the second six digits longer, so a cut of a fixed number of
    // characters would fail on one of them.
    for (const std::string record : {"R001500030002000R", "R001500030002000003001R"}) {
        a->pigsString = farm + record;
        ASSERT_TRUE(farm::endsWithRoundRecord(a->pigsString)) << a->pigsString;
        a->onPlayNow(a->playNow.get());
        EXPECT_EQ(a->pigsString, farm) << record;
        EXPECT_FALSE(a->welc);
        EXPECT_TRUE(a->fp);
        // Playing closed the screen and cleared its buttons; the next pass needs a playNow again.
        a->startWelcomeScreen(false);
    }
}

TEST_F(OnlineScreens, TheTutorialEndsOnAnEnabledSilentWelcomeScreen) {
    auto a = loggedIn();
    ASSERT_TRUE(a->tutorMe);
    a->onTutorMe(a->tutorMe.get());
    EXPECT_FALSE(a->welc);
    EXPECT_EQ(introLoops(*a), 0);
    // The tutorial's way back differs from the login's: the buttons are enabled straight away, but
    // the intro loop is not started.
    a->endTutor();
    ASSERT_TRUE(a->welc);
    for (mButton* b : welcomeButtons(*a)) EXPECT_TRUE(b && b->isEnabled());
    EXPECT_EQ(introLoops(*a), 0) << "no music after the tutorial";
}

TEST_F(OnlineScreens, RetryKeepsTheScreenAndTheSecondLoginStartsNoSecondLoop) {
    auto a = loggedIn();
    const Hogpile::Clip screen = a->welc;
    server.closeAll();
    ASSERT_TRUE(pumpReal([&] { return a->sysDlgMc != nullptr; }));
    EXPECT_EQ(a->welc, screen) << "a lost connection does not close the screen";
    // The placeholder is restored by hand; otherwise the wait below would be over at once on the
    // text left from the first login.
    a->myAvatarString = "loading...";
    a->retryConnect(nullptr);
    EXPECT_EQ(a->welc, screen);
    ASSERT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; }));
    // Two connections prove that Retry really logged in again, so the single loop checked next is
    // not just the effect of a login that never happened.
    EXPECT_EQ(server.clientsSeen(), 2);
    EXPECT_EQ(introLoops(*a), 1);
    for (mButton* b : welcomeButtons(*a)) EXPECT_TRUE(b->isEnabled());
}

// ---- leaderboards ----

std::shared_ptr<netMsg> record(const std::string& name, const std::string& score) {
    // The score travels as text, which lets the tests send values such as "-5" or "1e300" and see
    // how they are read.
    auto r = std::make_shared<netMsg>();
    r->addStringProperty("name", name);
    r->addStringProperty("score", score);
    return r;
}

NetValue list(std::initializer_list<std::pair<const char*, const char*>> entries) {
    NetValue::List items;
    for (auto& [n, s] : entries) items.emplace_back(record(n, s));
    return NetValue(std::move(items));
}

// Each list is led by a record named after its own period, so the champion on the board tells
// which list is showing.
netMsg lists(const std::vector<std::string>& periods, const std::string& flags) {
    netMsg m;
    m.addStringProperty("messageType", "MSG_GLINTGAMES_HIGHSCORELISTS");
    for (const std::string& p : periods) m.set(p, list({{p.c_str(), "100"}, {"Bo", "90"}}));
    m.addStringProperty("flags", flags);
    return m;
}

// The tabs the open board shows, by tab index, and the pushed one (-1: none).
struct Tabs {
    std::vector<bool> shown;
    int pushed = -1;
};
// A tab that does not exist counts as not shown. Should several be pushed, the one with the
// highest index is reported.
Tabs tabsOf(Hogpile& a) {
    Tabs t;
    for (int i = 0; i < 4; ++i) {
        const auto& tab = a.leaderboardTabs[static_cast<size_t>(i)];
        t.shown.push_back(tab && tab->visible());
        if (tab && tab->getPushed()) t.pushed = i;
    }
    return t;
}

std::string champion(Hogpile& a) { return fieldText(a.infoDlg, "pigname_txt"); }

TEST_F(OnlineScreens, ListsAskedForOpenWithATabPerListAndTheFlaggedOneFirst) {
    auto a = loggedIn();
    // The flags are read as bits and the highest one set picks the tab: "6" is 4 + 2 and opens
    // index 2, monthly, while "0" falls back to daily. A daily list alone shows no tabs, and
    // "yesterday" adds none. All cases run on one application, so the fourth also shows that
    // weekly and monthly lists kept from the third are dropped when they don't come again.
    struct Case {
        std::vector<std::string> periods;
        std::string flags;
        std::vector<bool> shown;  // daily, weekly, monthly, all time
        int first;
        std::string champion;
    } cases[] = {
        {{"daily"}, "1", {false, false, false, false}, -1, "daily"},
        {{"daily", "yesterday", "weekly", "monthly", "alltime"}, "6", {true, true, true, true}, 2, "monthly"},
        {{"daily", "weekly", "monthly", "alltime"}, "0", {true, true, true, true}, 0, "daily"},
        {{"daily", "alltime"}, "15", {true, false, false, true}, 3, "alltime"},
        {{"weekly"}, "2", {false, true, false, false}, 1, "weekly"},
    };
    for (const Case& c : cases) {
        a->closeInfo();
        // Set directly instead of through onLeaders, which would ask the server and bring in its
        // own lists beside the ones sent here.
        a->wantLeaders = true;
        serverSends(lists(c.periods, c.flags));
        ASSERT_TRUE(a->infoDlg) << c.flags;
        EXPECT_FALSE(a->wantLeaders);
        const Tabs t = tabsOf(*a);
        EXPECT_EQ(t.shown, c.shown) << c.flags;
        EXPECT_EQ(t.pushed, c.first) << c.flags;
        EXPECT_EQ(champion(*a), c.champion) << c.flags;
        EXPECT_EQ(fieldText(a->infoDlg, "pig_hdr"), "") << "no ribbon columns online";
    }
    // The pushed tab does nothing; another moves the pushed state and shows its list.
    a->closeInfo();
    a->wantLeaders = true;
    // "8" opens the board on all time, so the first click below lands on the tab that is already
    // pushed.
    serverSends(lists({"daily", "weekly", "monthly", "alltime"}, "8"));
    clickMiddleOf(*a->leaderboardTabs[Hogpile::TABS_ALLTIME]);
    EXPECT_EQ(tabsOf(*a).pushed, Hogpile::TABS_ALLTIME);
    EXPECT_EQ(champion(*a), "alltime");
    clickMiddleOf(*a->leaderboardTabs[Hogpile::TABS_WEEKLY]);
    EXPECT_EQ(tabsOf(*a).pushed, Hogpile::TABS_WEEKLY);
    EXPECT_EQ(champion(*a), "weekly");
}

TEST_F(OnlineScreens, ASetOfListsUnaskedIsKeptAndASingleListAlwaysOpens) {
    auto a = loggedIn();
    // wantLeaders is not set, so the lists are stored for later and no board opens.
    serverSends(lists({"daily", "weekly"}, "2"));
    EXPECT_FALSE(a->infoDlg);
    ASSERT_TRUE(a->savedWeekly);
    EXPECT_EQ(a->savedWeekly->size(), 2u);
    EXPECT_FALSE(a->savedMonthly) << "a missing list stays unset";

    // This message goes into savedLeaders without opening the board, unlike the single list sent
    // after it.
    netMsg made;
    made.addStringProperty("messageType", "MSG_GLINTGAMES_MADEHIGHSCORELIST");
    made.set("highscores", list({{"Tester", "500"}}));
    serverSends(made);
    EXPECT_FALSE(a->infoDlg) << "the notice is the round engine's, not the board";
    ASSERT_TRUE(a->savedLeaders);
    EXPECT_EQ(a->savedLeaders->at(0).name, "Tester");

    netMsg single;
    single.addStringProperty("messageType", "MSG_GLINTGAMES_HIGHSCORELIST");
    // The markup must come through as plain characters, and the scores cover both the grouping of
    // thousands and a negative number.
    single.set("highscores", list({{"<b>Al</b> & co", "1234567"}, {"Cy", "-5"}}));
    serverSends(single);
    ASSERT_TRUE(a->infoDlg);
    EXPECT_EQ(tabsOf(*a).pushed, Hogpile::TABS_DAILY) << "it opens on itself, the weekly tab beside it";
    EXPECT_EQ(champion(*a), "<b>Al</b> & co") << "a name shows as it is typed";
    EXPECT_EQ(fieldText(a->infoDlg, "player_txt"), "1,234,567");
    auto row2 = shellart::childOf(a->infoDlg, "row2_mc");
    EXPECT_EQ(fieldText(row2, "score_txt"), "-5");
}

TEST_F(OnlineScreens, TheButtonAsksTheServerAndOnlyTheDailyListAgesOut) {
    auto a = loggedIn();
    a->onLeaders(nullptr);
    EXPECT_TRUE(a->wantLeaders);
    ASSERT_TRUE(pumpReal([&] { return a->infoDlg != nullptr; }));
    EXPECT_EQ(lastFromServer("MSG_GLINTGAMES_GETHIGHSCORES")->retrieveStringProperty("timePeriod"), "0");
    EXPECT_EQ(tabsOf(*a).pushed, Hogpile::TABS_ALLTIME) << "the server flags all four";

    a->closeInfo();
    // The fetch time is moved back instead of pumping the clock. At 14 minutes the list is still
    // used and no second request goes out; at 16 it is dropped and asked for again, so the limit
    // lies between the two.
    a->savedLeadersFetchTime = mTimer::getCurTime() - 14 * 60 * 1000;
    a->onLeaders(nullptr);
    EXPECT_TRUE(a->infoDlg) << "opened from memory";
    EXPECT_EQ(countFromServer("MSG_GLINTGAMES_GETHIGHSCORES"), 1);

    a->closeInfo();
    a->savedLeadersFetchTime = mTimer::getCurTime() - 16 * 60 * 1000;
    a->onLeaders(nullptr);
    EXPECT_FALSE(a->infoDlg);
    EXPECT_FALSE(a->savedLeaders);
    EXPECT_TRUE(a->savedAllTime) << "only the daily list ages out";
    // The daily list was thrown away, so the board can only open once the server has answered the
    // second request.
    ASSERT_TRUE(pumpReal([&] { return a->infoDlg != nullptr; }));
    EXPECT_EQ(countFromServer("MSG_GLINTGAMES_GETHIGHSCORES"), 2);
}

TEST_F(OnlineScreens, ListsOfTheWrongShapeAreSkippedWithAWarning) {
    auto a = loggedIn();
    netMsg m;
    m.addStringProperty("messageType", "MSG_GLINTGAMES_HIGHSCORELISTS");
    m.addStringProperty("weekly", "not a list");
    // Six items, of which the second and the last are usable. The warnings count from 1, so the
    // text is item 1 and the empty list is item 5.
    NetValue::List mixed;
    mixed.emplace_back(std::string("a text"));
    mixed.emplace_back(record("Al", "10"));
    auto noScore = std::make_shared<netMsg>();
    noScore->addStringProperty("name", "Bo");
    mixed.emplace_back(noScore);
    auto noName = std::make_shared<netMsg>();
    noName->addStringProperty("score", "7");
    mixed.emplace_back(noName);
    mixed.emplace_back(NetValue::List{});
    mixed.emplace_back(record("Cy", "1e300"));
    m.set("daily", NetValue(std::move(mixed)));
    // The highest bit in 3 points to weekly, which was refused as a plain text, so the board has
    // to open on the daily list instead.
    m.addStringProperty("flags", "3");  // the weekly list flagged, but it did not come
    a->wantLeaders = true;
    serverSends(m);
    EXPECT_FALSE(a->savedWeekly);
    ASSERT_TRUE(a->savedLeaders);
    ASSERT_EQ(a->savedLeaders->size(), 2u);
    EXPECT_EQ(a->savedLeaders->at(0).name, "Al");
    // As a double, 1e300 is a multiple of a very high power of two, so its low 32 bits are all
    // zero. The record is kept with that score, not skipped.
    EXPECT_EQ(a->savedLeaders->at(1).score, 0) << "1e300 wraps to 0";
    ASSERT_TRUE(a->infoDlg);
    EXPECT_EQ(champion(*a), "Al");
    for (const char* warning : {"\"weekly\" is not a list", "item 1 that is not a record", "item 3 without \"score\"",
                                "item 4 without \"name\"", "item 5 that is not a record"})
        EXPECT_TRUE(log.contains(warning)) << warning;
}

// ---- the progress point ----

TEST_F(OnlineScreens, TheProgressPointGoesInsideTheFarmAndTheFarmHereStays) {
    auto a = loggedIn();
    a->pigsString = "A0000001000000120abcde";
    a->pigColor = 3;
    a->spotSet = 1;
    // The record made here is appended only to the farm that is sent. pigsString must keep its old
    // value, or the next record would be added behind this one.
    a->setProgressPoint(1500, 30, 2, 4);
    ASSERT_TRUE(pumpReal([&] { return lastFromServer("MSG_HOGPILE_SETFARM") != nullptr; }));
    ASSERT_TRUE(a->lastRoundRecoveryString);
    // Comparing the whole string shows that the record directly follows the farm, with nothing
    // between or after.
    EXPECT_EQ(lastFromServer("MSG_HOGPILE_SETFARM")->retrieveStringProperty("farm"),
              "A0000001000000120abcde" + *a->lastRoundRecoveryString);
    EXPECT_EQ(a->pigsString, "A0000001000000120abcde");
    EXPECT_FALSE(a->hasRecoveryString());
}

}  // namespace
}  // namespace shelltest
