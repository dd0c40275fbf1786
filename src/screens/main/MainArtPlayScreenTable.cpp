// The play screen's pieces: the card table in its four forms (the phone
// forms without hit buttons), the four HUD forms with their own sets of
// buttons, the stop-early box and the straight banner, and the clips inside
// them that carry text or labels.
#include "screens/main/MainArtContract.h"

namespace mainart {

namespace {

// Puts a path into the contract with Presence::Forbidden, so the entry names something the symbol
// must not have. Leaving the path out would say nothing about it.
ChildContract forbidden(std::string path, ChildKind kind) { return child(std::move(path), kind, Presence::Forbidden); }

// Builds the same child list for each form of the card table; only h1 to h4 depend on hitButtons.
// SceneComposer::playScreen looks the markers up by these very names, so a change of name has to
// be made in both places.
SymbolContract cardTable(const std::string& name, bool hitButtons) {
    SymbolContract s{name, {}, {}};
    for (int n = 1; n <= 4; ++n) s.children.push_back(child("cPlace" + std::to_string(n) + "_mc", ChildKind::Clip));
    s.children.push_back(child("cPlaceDeal5_mc", ChildKind::Clip));
    s.children.push_back(child("cPlaceOrig_mc", ChildKind::Clip));
    for (int n = 1; n <= 4; ++n) s.children.push_back(textChild("v" + std::to_string(n) + "_txt", ""));
    s.children.push_back(textChild("vd_txt", ""));
    // The pile messages break lines where a language's words run long.
    for (int n = 1; n <= 4; ++n)
        s.children.push_back(textChild("mess" + std::to_string(n) + "_txt", "IDS_FIVECHARLIE", true));
    s.children.push_back(textChild("mess_txt", "IDS_TWENNYONE"));
    for (int n = 1; n <= 4; ++n) {
        const std::string hit = "h" + std::to_string(n);
        // A table without hit buttons still lists h1 to h4, as forbidden ones:
        // cardTable("cardPlayPH", false) asks that h3 be absent, while cardTable("cardPlay", true)
        // asks for it as a button.
        s.children.push_back(hitButtons ? child(hit, ChildKind::Button) : forbidden(hit, ChildKind::Button));
    }
    return s;
}

// The three switches in which the HUD forms differ in their buttons. One flag, side, covers four
// buttons that come or go together. The calls below use designated initializers, which must keep
// the order of these fields.
struct HudButtons {
    bool mainMenu, fullScreen, side;
};

// All HUD forms share the fields in this list, and scoreKey is the key their score field carries.
// Fields inside a warning clip are listed by dotted path next to the clip itself, so both the clip
// and its contents are covered.
SymbolContract hud(const std::string& name, const std::string& scoreKey, HudButtons has) {
    SymbolContract s{name,
                     {
                         textChild("level_txt", "IDS_UILEVEL_TXT"),
                         textChild("levelNum_txt", ""),
                         textChild("need_txt", "IDS_UINEED_TXT"),
                         textChild("needNumber_txt", ""),
                         textChild("have_txt", "IDS_UIHAVE_TXT"),
                         textChild("haveNumber_txt", ""),
                         textChild("cardsLeft_txt", "IDS_UICARDSLEFT_TXT"),
                         textChild("cardsLeftNum_txt", ""),
                         textChild("timer_txt", ""),
                         textChild("weight_txt", ""),
                         textChild("score_txt", scoreKey),
                         child("timeShort_mc", ChildKind::Clip),
                         textChild("timeShort_mc.timer_txt", ""),
                         child("cardsShort_mc", ChildKind::Clip),
                         textChild("cardsShort_mc.cardsLeft_txt", "IDS_UICARDSLEFT_TXT"),
                         textChild("cardsShort_mc.cardsLeftNum_txt", ""),
                         child("volNull_mc", ChildKind::Holder),
                         child("audio_mBtn", ChildKind::Button),
                     },
                     {}};
    // Turns a flag into either a required or a forbidden button, so every optional button is named
    // in each HUD's entry. For "ui1280", mainMenu_mBtn is required, and fullScreen_mBtn and the
    // four side buttons are forbidden.
    auto button = [&](const char* path, bool present) {
        s.children.push_back(present ? child(path, ChildKind::Button) : forbidden(path, ChildKind::Button));
    };
    button("mainMenu_mBtn", has.mainMenu);
    button("fullScreen_mBtn", has.fullScreen);
    for (const char* side : {"howToPlay_mBtn", "myStats_mBtn", "leaderboard_mBtn", "farm_mBtn"}) button(side, has.side);
    return s;
}

}  // namespace

const ContractTable& playScreenTable() {
    // The lambda runs once, on the first call, and later calls return a reference to the same
    // constant table.
    static const ContractTable table = [] {
        ContractTable t;
        t.push_back(cardTable("cardPlay", true));
        t.push_back(cardTable("cardPlayLOC", true));
        t.push_back(cardTable("cardPlayPH", false));
        t.push_back(cardTable("cardPlayLOCPH", false));

        t.push_back(hud("ui", "IDS_UISCORE", {.mainMenu = false, .fullScreen = true, .side = true}));
        t.push_back(hud("ui1280", "IDS_UISCORE", {.mainMenu = true, .fullScreen = false, .side = false}));
        t.push_back(hud("uiF", "", {.mainMenu = true, .fullScreen = true, .side = false}));
        t.push_back(hud("uiFPH", "", {.mainMenu = true, .fullScreen = true, .side = false}));
        // The warnings inside the HUD, desktop and phone.
        for (const char* form : {"hudTimeShort", "hudTimeShortPH"}) t.push_back({form, {textChild("timer_txt", "")}, {}});
        for (const char* form : {"hudCardsShort", "hudCardsShortPH"})
            t.push_back({form, {textChild("cardsLeft_txt", "IDS_UICARDSLEFT_TXT"), textChild("cardsLeftNum_txt", "")}, {}});

        // The stop-early box: its wiggle plays from labA to labE.
        for (const char* form : {"stopPTD", "stopPTDPH"})
            t.push_back({form,
                         {child("stopTutA_mc", ChildKind::Clip), child("stopTutA_mc.stopTut_mc", ChildKind::Clip),
                          textChild("stopTutA_mc.stopTut_mc.body_txt", "IDS_DONEEARLY_TXT", true),
                          child("stopX_mBtn", ChildKind::Button)},
                         {}});
        // The same body text is checked from each level of the nesting:
        // stopTutA_mc.stopTut_mc.body_txt from the box, stopTut_mc.body_txt from here, and
        // body_txt from the innermost symbol. The labels belong to this middle level, which is why
        // the scene composer stops stopTutA_mc at labE and not the box around it.
        for (const char* form : {"stopTutAnim", "stopTutAnimPH"})
            t.push_back({form,
                         {child("stopTut_mc", ChildKind::Clip), textChild("stopTut_mc.body_txt", "IDS_DONEEARLY_TXT", true)},
                         {"labA", "labE"}});
        for (const char* form : {"stopTutBody", "stopTutBodyPH"})
            t.push_back({form, {textChild("body_txt", "IDS_DONEEARLY_TXT", true)}, {}});

        // The straight banner.
        for (const char* form : {"sBanner", "sBannerPH"})
            t.push_back({form,
                         {child("banner_mc", ChildKind::Clip), textChild("banner_mc.strt_txt", "IDS_STRAIGHTBANNER")},
                         {"labA", "labE"}});
        // The ribbon on its own needs only its text; labA and labE are asked of the banner around
        // it.
        for (const char* form : {"straightRibbon", "straightRibbonPH"})
            t.push_back({form, {textChild("strt_txt", "IDS_STRAIGHTBANNER")}, {}});
        return t;
    }();
    return table;
}

}  // namespace mainart
