// The winner dialog: four nests that bring in the dialog winDlg_mc (three
// forms, the phone one in both phone nests) with its picture holder, and
// the six ribbons. The notice and the labels live in the dialog, never on
// the nest; the portrait holders take the pig's head by size.
#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& winnerTable() {
    static const ContractTable table = [] {
        ContractTable t;
        const struct {
            const char* nest;
            const char* leadersKey;  // the leaderboard caption's registration
        } nests[] = {{"winnerNest", ""}, {"winnerNestPH", ""}, {"winnerNestLOC", "IDS_WDLEADERS_MBTN"},
                     {"winnerNestLOCPH", ""}};
        for (const auto& n : nests) {
            SymbolContract s{n.nest,
                             {child("winDlg_mc", ChildKind::Clip), child("winNull_mc", ChildKind::Holder, Presence::Optional),
                              child("notice_txt", ChildKind::Text, Presence::Forbidden),
                              child("weight_txt", ChildKind::Text, Presence::Forbidden),
                              child("points_txt", ChildKind::Text, Presence::Forbidden)},
                             {"labA", "labE"}};
            auto in = [&](ChildContract c) {
                c.path = "winDlg_mc." + c.path;
                s.children.push_back(std::move(c));
            };
            in(textChild("hdr_txt", "IDS_WDHDR_TXT"));
            in(textChild("sub_txt", "IDS_WDSUB_TXT", true));
            in(textChild("weight_txt", "IDS_WDWEIGHT_TXT"));
            in(textChild("weightNum_txt", ""));
            in(textChild("points_txt", "IDS_WDPOINTS_TXT"));
            in(textChild("pointsNum_txt", ""));
            in(textChild("notice_txt", "IDS_WDNOTICE_TXT"));
            for (const char* holder : {"node_mc", "node2_mc", "node4_mc", "node5_mc", "node6_mc", "node7_mc"})
                in(child(holder, ChildKind::Holder));
            in(child("farm_mBtn", ChildKind::Button));
            in(textChild("farm_mBtn.nor.caption_mc.button_txt", "IDS_WDFARM_MBTN"));  // text_myFarm3
            in(child("playAgain_mBtn", ChildKind::Button));
            in(textChild("playAgain_mBtn.nor.caption_mc.button_txt", "IDS_WDPLAYAGAIN_MBTN"));  // text_playAgain
            in(child("leaders_mBtn", ChildKind::Button));
            in(textChild("leaders_mBtn.nor.caption_mc.button_txt", n.leadersKey));
            in(child("mainMenu_mBtn", ChildKind::Button, Presence::Optional));
            t.push_back(std::move(s));
        }
        for (const char* ribbon : {"ribPurple", "ribBlue", "ribRed", "ribGreen", "ribYellow", "ribWhite"})
            t.push_back({ribbon, {}, {}});
        return t;
    }();
    return table;
}

}  // namespace mainart
