// The player profile dialogs: the player list with its rows, the new-name
// and rename boxes, the delete question, the first-name dialog and the
// on-screen keyboard. Every form of a dialog has the same children and
// keys. The names keep their quirks: "rename_mbtn" with a lower-case b,
// "e__mBtn" and "w__mBtn" with two underscores (and no "e_mBtn",
// "w_mBtn"); the name row's caption clip is ours ("plNameRow_text").
#include "screens/main/MainArtContract.h"

namespace mainart {

namespace {

ChildContract button(std::string path) { return child(std::move(path), ChildKind::Button); }
// A kit button's caption field, reached through its normal state.
ChildContract caption(const std::string& button, std::string key) {
    return textChild((button.empty() ? "" : button + ".") + "nor.caption_mc.text_mc.button_txt", std::move(key));
}

}  // namespace

const ContractTable& profilesTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* list : {"playerListmc", "playerListmcPH"})
            t.push_back({list,
                         {textChild("hdr_txt", "IDS_PLHDR_TXT"), child("nameNull_mc", ChildKind::Holder),
                          button("ok_mBtn"), caption("ok_mBtn", "IDS_PLOK_MBTN"), button("delete_mBtn"),
                          caption("delete_mBtn", "IDS_PLDELETE_MBTN"), button("rename_mbtn"),
                          child("rename_mBtn", ChildKind::Button, Presence::Forbidden), button("upArrow_mBtn"),
                          button("dwnArrow_mBtn"), child("blockOut2_mc", ChildKind::Clip)},
                         {}});
        t.push_back({"namemBtn", {caption("", "")}, {}});
        t.push_back({"addPlayermBtn", {caption("", "IDS_PLADDPLAYER_MBTN")}, {}});
        for (const char* box : {"nameEntermc1", "nameEntermc1PH", "nameEntermc2", "nameEntermc2PH"})
            t.push_back({box, {textChild("input_txt", ""), button("confirm_mBtn"), button("cancelX_mBtn")}, {}});
        for (const char* confirm : {"confirmDelete", "confirmDeletePH"})
            t.push_back({confirm,
                         {textChild("hdr_txt", "IDS_PLCONFIRMDELETE", true), button("confirm_mBtn"),
                          button("cancelX_mBtn")},
                         {}});
        for (const char* got : {"gotaName", "gotaNamePH", "gotaName2PH"})
            t.push_back({got,
                         {textChild("hdr_txt", "IDS_F1WELCOMEONLY"), textChild("body_txt", "IDS_PLGOTANAME", true),
                          textChild("input_txt", "IDS_PLTYPENEWNAME"), button("confirm_mBtn"), button("cancelX_mBtn"),
                          child("blockOut2_mc", ChildKind::Clip)},
                         {}});
        SymbolContract kb{"kb", {}, {}};
        for (char c = 'a'; c <= 'z'; ++c) {
            const std::string letter(1, c);
            if (c == 'e' || c == 'w') {
                kb.children.push_back(button(letter + "__mBtn"));
                kb.children.push_back(child(letter + "_mBtn", ChildKind::Button, Presence::Forbidden));
            } else {
                kb.children.push_back(button(letter + "_mBtn"));
            }
        }
        for (const char* key : {"space_mBtn", "shiftR_mBtn", "shiftL_mBtn", "enter_mBtn", "backspace_mBtn", "go_mBtn"})
            kb.children.push_back(button(key));
        t.push_back(std::move(kb));
        return t;
    }();
    return table;
}

}  // namespace mainart
