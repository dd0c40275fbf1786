// The screens between start-up and play: the online welcome screen, the
// first-time and returning-player screens (the latter also the in-game
// menu) in all their forms, the language button and menu, the four fairs'
// backgrounds, the wait box and the system message box.
#include "screens/main/MainArtContract.h"

namespace mainart {

namespace {

// A button whose caption field sits in its states' caption clip; the key is
// registered on the normal state's field.
void captionedButton(SymbolContract& s, const std::string& button, const std::string& key,
                     Presence presence = Presence::Required) {
    s.children.push_back(child(button, ChildKind::Button, presence));
    ChildContract caption = textChild(button + ".nor.caption_mc.text_mc.button_txt", key);
    caption.presence = presence;
    s.children.push_back(caption);
}

// The three introductory paragraphs under one screen prefix ("WS", "F1").
void paragraphs(SymbolContract& s, const std::string& prefix) {
    for (const char* n : {"1", "2", "3"})
        s.children.push_back(textChild(std::string("body") + n + "_txt", "IDS_" + prefix + "BODY" + n + "_TXT", true));
}

SymbolContract onlineWelcome(const std::string& name) {
    SymbolContract s{name, {textChild("hdr_txt", "IDS_WSHDR_TXT")}, {}};
    paragraphs(s, "WS");
    s.children.push_back(textChild("server_txt", "IDS_WSSERVER_TXT"));
    // The online screen's Play button is spelt with a lower-case b.
    captionedButton(s, "play_mbtn", "IDS_WSPLAY_MBTN");
    captionedButton(s, "howToPlay_mBtn", "IDS_WSHOWTOPLAY_MBTN");
    captionedButton(s, "myFarm_mBtn", "IDS_WSMYFARM_MBTN2");
    captionedButton(s, "audio_mBtn", "IDS_F1AUDIO_MBTN");
    s.children.push_back(child("langNull_mc", ChildKind::Holder));
    s.children.push_back(child("welc1_background_mc", ChildKind::Clip));
    s.children.push_back(child("play_mBtn", ChildKind::Button, Presence::Forbidden));
    s.children.push_back(child("welcF_background_mc", ChildKind::Clip, Presence::Forbidden));
    return s;
}

// What the two player screens share, under their prefix ("F1", "F2").
void playerScreenCommon(SymbolContract& s, const std::string& prefix) {
    s.children.push_back(textChild("hdr_txt", "IDS_" + prefix + "HDR_TXT"));
    s.children.push_back(textChild("server_txt", "IDS_" + prefix + "SERVER_TXT"));
    captionedButton(s, "chngPlayer_mBtn", "IDS_" + prefix + "CHNGPLAYER_MBTN");
    captionedButton(s, "audio_mBtn", "IDS_" + prefix + "AUDIO_MBTN");
    captionedButton(s, "fullScreen_mBtn", "IDS_F1FULLSCREEN_MBTN2", Presence::Optional);
    s.children.push_back(child("langNull_mc", ChildKind::Holder));
    s.children.push_back(child("welcF_background_mc", ChildKind::Clip));
    s.children.push_back(child("play_mbtn", ChildKind::Button, Presence::Forbidden));
    s.children.push_back(child("welc1_background_mc", ChildKind::Clip, Presence::Forbidden));
}

SymbolContract firstTime(const std::string& name) {
    SymbolContract s{name, {}, {}};
    playerScreenCommon(s, "F1");
    paragraphs(s, "F1");
    captionedButton(s, "play_mBtn", "IDS_F1PLAY_MBTN");
    captionedButton(s, "quit_mBtn", "IDS_F1QUIT_MBTN");
    captionedButton(s, "howToPlay_mBtn", "IDS_F1HOWTOPLAY_MBTN");
    s.children.push_back(child("howToPlay2_mBtn", ChildKind::Button, Presence::Optional));
    return s;
}

SymbolContract returning(const std::string& name) {
    SymbolContract s{name, {}, {}};
    playerScreenCommon(s, "F2");
    s.children.push_back(textChild("resume_txt", "IDS_F2RESUME_TXT", true));
    captionedButton(s, "resume_mBtn", "IDS_F2RESUME_MBTN");
    captionedButton(s, "newPig_mBtn", "IDS_F2NEWPIG_MBTN");
    captionedButton(s, "play_mBtn", "IDS_F2PLAY_MBTN");
    captionedButton(s, "quit_mBtn", "IDS_F2QUIT_MBTN");
    captionedButton(s, "howToPlay_mBtn", "IDS_F2HOWTOPLAY_MBTN");
    captionedButton(s, "myFarm_mBtn", "IDS_F2MYFARM_MBTN");
    captionedButton(s, "myStats_mBtn", "IDS_F2MYSTATS_MBTN");
    captionedButton(s, "leaderboard_mBtn", "IDS_F2LEADERBOARD_MBTN");
    return s;
}

}  // namespace

const ContractTable& welcomeTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* form : {"", "LOC"}) t.push_back(onlineWelcome(std::string("welcomeScreen") + form));
        for (const char* form : {"", "PH", "LOC", "LOCPH"}) {
            t.push_back(firstTime(std::string("welcomeF1") + form));
            t.push_back(returning(std::string("welcomeF2") + form));
        }
        // The language button of each language: a plain button.
        for (const char* lang : {"en", "de", "es", "fr", "ne"}) {
            SymbolContract b{std::string(lang) + "Mbtn", {}, {}};
            for (const char* state : {"nor", "ovr", "sel", "dis"}) b.children.push_back(child(state, ChildKind::Clip));
            t.push_back(b);
        }
        // The language menu: one toggle per language; the pushed one is the
        // current language.
        SymbolContract menu{"langMenu", {}, {}};
        for (const char* lang : {"de", "es", "fr", "ne", "en"}) {
            menu.children.push_back(child(std::string(lang) + "_mBtn", ChildKind::Button));
            menu.children.push_back(child(std::string(lang) + "_mBtn.norOn", ChildKind::Clip));
        }
        t.push_back(menu);
        // The fairs' backgrounds: the strip the play screen scrolls.
        for (const char* form : {"", "PH"})
            for (const char* n : {"1", "2", "3", "4"})
                t.push_back({std::string("Bkgnd") + n + form, {child("bkgnd_wide_mc", ChildKind::Clip)}, {}});
        // The wait box of the farm's heavy drawing, and the system message
        // box (lost connection, server errors).
        for (const char* form : {"", "PH"}) {
            t.push_back({std::string("waiting") + form, {textChild("text_txt", "IDS_JUSTWAIT")}, {}});
            SymbolContract box{std::string("sysMsg") + form,
                               {textChild("bdy1_txt", "IDS_SMBDY1_TXT", true), textChild("bdy2_txt", "IDS_SMBDY2_TXT")},
                               {}};
            captionedButton(box, "ok_mBtn", "IDS_SMOK_MBTN");
            t.push_back(box);
        }
        return t;
    }();
    return table;
}

}  // namespace mainart
