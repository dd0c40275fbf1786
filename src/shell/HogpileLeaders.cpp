// The leaderboard: offline the device's top list, drawn from the
// display-free page of a list (players/LeaderPage.h) into the main art's
// dialog. The server's lists and their tabs come with the server session;
// the dialog is built so that they slot in (the tab slots, showLeaderTab's
// tab index, a page without ribbons).
#include <array>

#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/services/HostBridges.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/players/LeaderPage.h"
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
    // The server's lists arrive with the server session, whose answer opens
    // the dialog; until then the request waits and nothing opens.
    wantLeaders = true;
    mTrace(kTraceInfo, "onLeaders: the game server's lists are asked for with the server session; none yet");
}

void Hogpile::showLeaderBoard() {
    Clip dialog = openInfoDialog("leadrboardDlg");
    if (!dialog) return;
    for (const char* heading : {"leaderHdr_txt", "player_hdr", "pig_hdr", "weight_hdr", "score_hdr"})
        localizeText(textOf(dialog, heading), std::string("ld") + heading);
    // Offline there is one list: no tabs.
    for (const char* tab : kTabChildren) shellart::setShown(dialog, tab, false);
    showLeaderTab(players::leaderEntriesOf(getHighScores()), TABS_DAILY);
    makeInfoBackButton({"back_mBtn"}, "ldback_mBtn");
    myAddChild(dialog);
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
