// The boxes the round engines put over the play screen: the round
// interstitial (three nests, one set of inner clips), the play-the-dealer
// nests and their four dialogs, and the tutorial nests with their box.
// The inner clips' fields are registered by the nest that holds them.
#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& boxesTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* nest : {"inter", "interJustMove", "interJustMovePH"})
            t.push_back({nest,
                         {child("roundTxt_mc", ChildKind::Clip), textChild("roundTxt_mc.item_txt", "IDS_ISROUNDTXT"),
                          child("needsTxt_mc", ChildKind::Clip),
                          // The quota starts with a line break off dual art.
                          textChild("needsTxt_mc.item_txt", "IDS_ISWINNERSTXT", true),
                          child("snackTxt_mc", ChildKind::Clip),
                          textChild("snackTxt_mc.item_txt", "IDS_SNACKNAME7", true),
                          child("intSnack_mc", ChildKind::Holder)},
                         {"interA", "interB", "interE"}});

        for (const char* nest : {"playDealer", "playDealerPH"})
            t.push_back({nest, {child("node_mc", ChildKind::Holder)}, {"start", "end"}});
        const struct {
            const char* name;
            const char* bodyKey;
            const char* headerKey;
        } dialogs[] = {{"playDealerDlg", "IDS_PDDLGBODA", "IDS_PDHDR_TXT"},
                       {"playDealerDlgPH", "IDS_PDDLGBODA", "IDS_PDHDR_TXT"},
                       {"playDealerDlg2", "IDS_PDDLGBODB", ""},
                       {"playDealerDlg2PH", "IDS_PDDLGBODB", "IDS_PDHDR_TXT"}};
        for (const auto& d : dialogs)
            t.push_back({d.name,
                         {textChild("hdr_txt", d.headerKey), textChild("dlgBod1_txt", d.bodyKey, true),
                          child("ok_mBtn", ChildKind::Button),
                          // Its caption clip is text_ready.
                          textChild("ok_mBtn.nor.caption_mc.button_txt", "IDS_PDOK_MBTN")},
                         {}});

        for (const char* nest : {"tutorial", "tutorialPH"})
            t.push_back({nest,
                         {child("tutorial_mc", ChildKind::Clip),
                          textChild("tutorial_mc.title_txt", "IDS_TUTTITLE_TXT"),
                          textChild("tutorial_mc.body_txt", "IDS_TUTOR8", true),
                          child("tutorial_mc.next_mBtn", ChildKind::Button),
                          textChild("tutorial_mc.next_mBtn.nor.caption_mc.button_txt", ""),
                          child("tutorial_mc.closeX_mBtn", ChildKind::Button),
                          // Its caption clip is quitTut_button_text.
                          textChild("tutorial_mc.closeX_mBtn.nor.caption_mc.button_txt", "IDS_TUTCLOSEX_MBTN"),
                          // Where the tutorial's dealer's box rests beside the box.
                          child("tutorial_mc.dealerNull_mc", ChildKind::Holder)},
                         {"a", "e"}});
        return t;
    }();
    return table;
}

}  // namespace mainart
