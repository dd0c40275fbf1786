// The leaderboard: offline the device's top list, online the game server's
// lists behind tabs, each drawn from the display-free page of a list
// (players/LeaderPage.h) into the main art's dialog. The server's lists
// arrive with the server session (onHighScoreLists, onHighScoreList) and
// are kept for the run; only the daily list ages out.
#include <array>
#include <utility>

#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/services/HostBridges.h"
#include "rounds/fpClientBase.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/players/LeaderPage.h"
#include "shell/players/ServerLists.h"
#include "shell/widgets/FittedName.h"

using shellart::textOf;

namespace {

// The tab children by tab index (daily, weekly, monthly, all time).
constexpr std::array<const char*, 4> kTabChildren = {"today_mBtn", "weekly_mBtn", "monthly_mBtn", "alltime_mBtn"};
constexpr std::array<const char*, 5> kRowFields = {"rank_txt", "username_txt", "pigname_txt", "pigweight_txt",
                                                   "score_txt"};

std::string rowName(int place) { return "row" + std::to_string(place) + "_mc"; }

// A name as plain text (markup shows as typed), shortened to the field.
void writeName(rt::TextField* field, const std::string& name) {
    widgets::writeFittingName(field, name, [field](const std::string& n) { Hogpile::setTextField(field, n); });
}

}  // namespace

std::string Hogpile::getRibbonText(long long weight) {
    const players::RibbonWord word = players::ribbonWordFor(weight);
    if (auto text = localizeString(word.key)) return *text;
    return word.english;
}

std::string Hogpile::ribbonCapitals(long long weight) { return rt::toUpperCase(getRibbonText(weight)); }

void Hogpile::onLeaders(mButton*) {
    if (offlineMode) {
        showLeaderBoard();
        return;
    }
    // Only the daily list ages out; the others live for the run.
    if (savedLeaders && mTimer::getCurTime() - savedLeadersFetchTime > kDailyListLifeMs) {
        mTrace(kTraceInfo, "onLeaders: the daily list is older than 15 minutes; it is asked for again");
        savedLeaders.reset();
    }
    if (savedLeaders) {
        showLeaderBoard();
        return;
    }
    // The answer (the lists) opens the dialog; without one nothing opens and
    // the request stays.
    wantLeaders = true;
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", "MSG_GLINTGAMES_GETHIGHSCORES");
    m->addIntProperty("timePeriod", 0);
    mySendMessage(m);
}

void Hogpile::showLeaderBoard() {
    Clip dialog = openInfoDialog("leadrboardDlg");
    if (!dialog) return;
    for (const char* heading : {"leaderHdr_txt", "player_hdr", "pig_hdr", "weight_hdr", "score_hdr"})
        localizeText(textOf(dialog, heading), std::string("ld") + heading);
    if (offlineMode) {
        // Offline there is one list: no tabs.
        for (const char* tab : kTabChildren) shellart::setShown(dialog, tab, false);
        showLeaderTab(players::leaderEntriesOf(getHighScores()), TABS_DAILY);
    } else {
        showServerLists(dialog);
    }
    makeInfoBackButton({"back_mBtn"}, "ldback_mBtn");
    myAddChild(dialog);
}

const std::optional<std::vector<players::LeaderEntry>>& Hogpile::serverList(int tab) const {
    switch (tab) {
        case TABS_WEEKLY: return savedWeekly;
        case TABS_MONTHLY: return savedMonthly;
        case TABS_ALLTIME: return savedAllTime;
        default: return savedLeaders;
    }
}

void Hogpile::showServerLists(const Clip& dialog) {
    // A tab per received list; the daily tab only beside another, so a
    // daily list alone shows without tabs.
    struct Tab {
        int index;
        const char* key;
        void (Hogpile::*handler)(mButton*);
    };
    static constexpr std::array<Tab, 3> kOthers = {{{TABS_ALLTIME, "ldalltime_mBtn", &Hogpile::tabAllTime},
                                                    {TABS_MONTHLY, "ldmonthly_mBtn", &Hogpile::tabMonthly},
                                                    {TABS_WEEKLY, "ldweekly_mBtn", &Hogpile::tabWeekly}}};
    auto makeTab = [&](int tab, const char* key, void (Hogpile::*handler)(mButton*)) {
        auto clip = shellart::clipOf(dialog, kTabChildren[static_cast<std::size_t>(tab)]);
        if (!clip) {
            rt::Log::line(std::string("Hogpile: the leaderboard has no tab \"") + kTabChildren[static_cast<std::size_t>(tab)] +
                          "\"");
            return false;
        }
        auto button = mButton::create(tab, clip, this, [this, handler](mButton* b) { (this->*handler)(b); }, true);
        localizeButton(button.get(), key);
        markButton(dialog.get(), button);
        leaderboardTabs[static_cast<std::size_t>(tab)] = button;
        return true;
    };
    bool anyOther = false;
    for (const Tab& t : kOthers) {
        if (serverList(t.index)) anyOther = makeTab(t.index, t.key, t.handler) || anyOther;
        else shellart::setShown(dialog, kTabChildren[static_cast<std::size_t>(t.index)], false);
    }
    if (!(savedLeaders && anyOther && makeTab(TABS_DAILY, "ldtoday_mBtn", &Hogpile::tabToday)))
        shellart::setShown(dialog, kTabChildren[TABS_DAILY], false);
    // The first list: the first flagged of all time (bit 3), monthly,
    // weekly, daily (bit 0) that came; with none, the daily list. A single
    // list's answer opens on that list.
    int first = TABS_DAILY;
    for (int tab : {TABS_ALLTIME, TABS_MONTHLY, TABS_WEEKLY, TABS_DAILY}) {
        if (!singleListFirst && (whichList & (1 << tab)) && serverList(tab)) {
            first = tab;
            break;
        }
    }
    showLeaderTab(first);
}

void Hogpile::showLeaderTab(int tab) {
    static const std::vector<players::LeaderEntry> none;
    const auto& list = serverList(tab);
    showLeaderTab(list ? *list : none, tab);
}

void Hogpile::tabAllTime(mButton*) { showLeaderTab(TABS_ALLTIME); }
void Hogpile::tabMonthly(mButton*) { showLeaderTab(TABS_MONTHLY); }
void Hogpile::tabWeekly(mButton*) { showLeaderTab(TABS_WEEKLY); }
void Hogpile::tabToday(mButton*) { showLeaderTab(TABS_DAILY); }

// ---- the server's answers ----

void Hogpile::onHighScoreLists(const netMsg& lists) {
    savedLeaders = players::serverLeaderList(lists, "daily");
    savedYesterday = players::serverLeaderList(lists, "yesterday");
    savedWeekly = players::serverLeaderList(lists, "weekly");
    savedMonthly = players::serverLeaderList(lists, "monthly");
    savedAllTime = players::serverLeaderList(lists, "alltime");
    savedLeadersFetchTime = mTimer::getCurTime();
    whichList = lists.retrieveIntProperty("flags");
    if (wantLeaders) {
        wantLeaders = false;
        showLeaderBoard();
    }
}

void Hogpile::onHighScoreList(const netMsg& list, bool madeTheList) {
    savedLeaders = players::serverLeaderList(list, "highscores");
    savedLeadersFetchTime = mTimer::getCurTime();
    if (madeTheList) {
        if (fp) fp->showMadeHighScore();
        return;
    }
    // A single list always opens the board, asked for or not, on itself.
    singleListFirst = true;
    showLeaderBoard();
    singleListFirst = false;
}

void Hogpile::showLeaderTab(const std::vector<players::LeaderEntry>& list, int tab) {
    const Clip& dialog = infoDlg;
    if (!dialog) return;
    for (size_t i = 0; i < leaderboardTabs.size(); ++i)
        if (leaderboardTabs[i]) leaderboardTabs[i]->setPushed(static_cast<int>(i) == tab);

    const players::LeaderPage page = players::leaderPage(list, offlineMode);
    auto* champion = textOf(dialog, "pigname_txt");
    if (page.empty) {
        if (champion && !localizeText(champion, "ldnoLeaders")) setTextField(champion, "No leaders yet");
        for (const char* field : kRowFields) setTextField(textOf(shellart::childOf(dialog, rowName(1)), field), "");
    } else {
        writeName(champion, page.championName);
    }
    setTextField(textOf(dialog, "player_txt"), page.championScore);
    if (!page.ribbons) {
        setTextField(textOf(dialog, "pig_hdr"), "");
        setTextField(textOf(dialog, "weight_hdr"), "");
    }
    for (const players::LeaderRow& r : page.rows) {
        auto row = shellart::childOf(dialog, rowName(r.place));
        if (!row) continue;  // a row the art lacks is skipped
        setTextField(textOf(row, "rank_txt"), std::to_string(r.place));
        writeName(textOf(row, "username_txt"), r.name);
        setTextField(textOf(row, "pigname_txt"), page.ribbons ? ribbonCapitals(r.weight) : "");
        setTextField(textOf(row, "pigweight_txt"), r.weightText);
        setTextField(textOf(row, "score_txt"), r.score);
        row->setVisible(true);
    }
    for (int place = static_cast<int>(page.rows.size()) + 1; place <= players::kLeaderRows; ++place)
        shellart::setShown(dialog, rowName(place), false);
}
