// The player's records: the stats dialog, the leaderboard with its row clip
// and the fair map with its roads. Each dialog's desktop and phone forms
// hold the same children under the same keys. The stats rows' keys are the
// ones the string table was given (each names another row's content); the
// game writes every row by its own key, so the registration never shows.
#include "screens/main/MainArtContract.h"

namespace mainart {

namespace {

// A Back button's caption field, reached through its caption clip.
std::string backCaption(const std::string& button) { return button + ".nor.caption_mc.text_mc.button_txt"; }

SymbolContract statsContract(const std::string& name) {
    // The registration of each row's left field; "" for none.
    const char* const leftKeys[8] = {"IDS_SDTOTWEIGHT", "IDS_SDKEEPERS", "IDS_SDRUNAWAYS", "IDS_SDBESTSCORE", "", "", "",
                                     ""};
    std::vector<ChildContract> c{textChild("statsHdr_txt", "IDS_SDSTATSHDR_TXT"), textChild("sub_txt", "IDS_SDSUB_TXT")};
    for (int row = 1; row <= 8; ++row) {
        c.push_back(textChild("listleft" + std::to_string(row) + "_txt", leftKeys[row - 1]));
        c.push_back(textChild("listright" + std::to_string(row) + "_txt", ""));
    }
    c.push_back(child("back_mbtn", ChildKind::Button));
    c.push_back(textChild(backCaption("back_mbtn"), "IDS_BACK"));  // back_text
    // One spelling of the button, so the game never finds the stand-in.
    c.push_back(child("back_mBtn", ChildKind::Button, Presence::Forbidden));
    c.push_back(child("backgroundTint_mc", ChildKind::Clip));
    return {name, c, {}};
}

// The row clip's fields; `prefix` is its path in the dialog.
void addRowFields(std::vector<ChildContract>& out, const std::string& prefix) {
    out.push_back(textChild(prefix + "rank_txt", ""));
    out.push_back(textChild(prefix + "username_txt", ""));
    out.push_back(textChild(prefix + "pigname_txt", "IDS_RIBBONCLR6"));
    out.push_back(textChild(prefix + "pigweight_txt", ""));
    out.push_back(textChild(prefix + "score_txt", ""));
}

SymbolContract leaderboardContract(const std::string& name) {
    std::vector<ChildContract> c{textChild("leaderHdr_txt", "IDS_LDLEADERHDR_TXT"),
                                 textChild("player_hdr", "IDS_LDPLAYER_HDR"),
                                 textChild("pig_hdr", "IDS_LDPIG_HDR"),
                                 textChild("weight_hdr", "IDS_LDWEIGHT_HDR"),
                                 textChild("score_hdr", "IDS_LDSCORE_HDR"),
                                 textChild("pigname_txt", ""),
                                 textChild("player_txt", "")};
    for (int row = 1; row <= 10; ++row) {
        const std::string clip = "row" + std::to_string(row) + "_mc";
        c.push_back(child(clip, ChildKind::Clip));
        addRowFields(c, clip + ".");
    }
    for (const char* tab : {"alltime_mBtn", "monthly_mBtn", "weekly_mBtn", "today_mBtn"}) {
        c.push_back(child(tab, ChildKind::Button));
        c.push_back(textChild(std::string(tab) + ".nor.caption_mc.button_txt", ""));
    }
    c.push_back(child("back_mBtn", ChildKind::Button));
    c.push_back(textChild(backCaption("back_mBtn"), "IDS_LDBACK_MBTN"));  // backRound_text
    c.push_back(child("back_mbtn", ChildKind::Button, Presence::Forbidden));
    for (const char* art : {"avNode_mc", "pigNode_mc"}) c.push_back(child(art, ChildKind::Holder));
    c.push_back(child("backgroundTint_mc", ChildKind::Clip));
    return {name, c, {}};
}

SymbolContract mapContract(const std::string& name) {
    std::vector<ChildContract> c{textChild("hdr_txt", "IDS_MAPHDR_TXT"), textChild("body_txt", "IDS_MAPBODY_TXT", true),
                                 child("continue_mBtn", ChildKind::Button),
                                 textChild("continue_mBtn.nor.caption_mc.button_txt", "")};
    for (int fair = 1; fair <= 4; ++fair) {
        const std::string marker = "county" + std::to_string(fair) + "mBtn";
        c.push_back(child(marker, ChildKind::Button));
        c.push_back(textChild(marker + ".nor.caption_mc.button_txt", ""));
        // The markers carry no underscore; the other spelling must not
        // stand in for them.
        c.push_back(child("county" + std::to_string(fair) + "_mBtn", ChildKind::Button, Presence::Forbidden));
    }
    c.push_back(child("interstitial_Back_mc", ChildKind::Clip));
    return {name, c, {}};
}

}  // namespace

const ContractTable& statsTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* form : {"StatsDlg", "StatsDlgPH"}) t.push_back(statsContract(form));
        for (const char* form : {"leadrboardDlg", "leadrboardDlgPH"}) t.push_back(leaderboardContract(form));
        {
            std::vector<ChildContract> row;
            addRowFields(row, "");
            t.push_back({"leaderRow", row, {}});
        }
        for (const char* form : {"map", "mapPH"}) t.push_back(mapContract(form));
        for (const char* road : {"road1", "road2", "road3", "road4"}) t.push_back({road, {}, {}});
        return t;
    }();
    return table;
}

}  // namespace mainart
