// The bird's-eye headers (a language code before "PH"), the farm button
// bars of both views, the caption clips inside the bars' buttons, and the
// box "nextAdd", which nothing creates but which the art keeps.
#include "screens/farm/FarmArtContract.h"

namespace farmart {

const char* const kButtonStates[8] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};

using mainart::child;
using mainart::textChild;

SymbolContract barContract(const std::string& name, bool online) {
    const Presence onlineOnly = online ? Presence::Required : Presence::Optional;
    std::vector<ChildContract> c = {
        child("seeWhole_mBtn", ChildKind::Button),   child("game_mBtn", ChildKind::Button),
        child("audio_mBtn", ChildKind::Button),      child("fullScreen_mBtn", ChildKind::Button),
        child("mainMenu_mBtn", ChildKind::Button, online ? Presence::Optional : Presence::Required),
        child("howToPlay_mBtn", ChildKind::Button, onlineOnly),
        child("myStats_mBtn", ChildKind::Button, onlineOnly),
        child("leaderboard_mBtn", ChildKind::Button, onlineOnly),
        child("volNull_mc", ChildKind::Holder),
        // The board under the buttons, which the dual screen's village
        // stretches to the device's edges.
        child("plank_mc", ChildKind::Drawing),
    };
    // The captions of the two buttons the code writes, in every state: the
    // localised and phone bars register them under the caption clips' keys.
    const bool phone = name.size() > 2 && name.compare(name.size() - 2, 2, "PH") == 0;
    const bool localised = name.find("LOC") != std::string::npos || name == "farm_uiDE" || name == "farm_uiFR" ||
                           name == "farm_uiNE";
    for (const char* button : {"seeWhole_mBtn", "game_mBtn"}) {
        const bool see = std::string(button) == "seeWhole_mBtn";
        const std::string key =
            phone || localised ? (see ? "IDS_POOLSEEWHOLE_MBTN" : "IDS_POOLGAME_MBTN") : std::string();
        for (const char* state : kButtonStates)
            c.push_back(textChild(std::string(button) + "." + state + ".caption_mc.button_txt", key));
    }
    return {name, c, {}};
}

namespace {

SymbolContract headerContract(const std::string& name, bool phone) {
    return {name,
            {textChild("population_txt", "IDS_BEPOPULATION_TXT"),
             child("header_mc", ChildKind::Clip, phone ? Presence::Forbidden : Presence::Required)},
            {}};
}

}  // namespace

const ContractTable& barsTable() {
    static const ContractTable t = [] {
        ContractTable b;
        for (const char* lang : {"", "de", "es", "fr", "ne"}) {
            b.push_back(headerContract(std::string("birdseyeHdr") + lang, false));
            b.push_back(headerContract(std::string("birdseyeHdr") + lang + "PH", true));
        }
        b.push_back(barContract("farm_ui", true));
        b.push_back(barContract("farm_uiLOC", true));
        b.push_back(barContract("farm_uiLOCPH", true));
        for (const char* form : {"farm_uiF", "farm_uiFPH", "farm_uiFLOC", "farm_uiFLOCPH"})
            b.push_back(barContract(form, false));
        const std::pair<const char*, const char*> captions[] = {
            {"text_birdseyeLOC", "IDS_POOLSEEWHOLE_MBTN"},
            {"text_birdseyePH", "IDS_POOLSEEWHOLE_MBTN"},
            {"text_gameLOC", "IDS_POOLGAME_MBTN"},
            {"text_gamePH", "IDS_POOLGAME_MBTN"},
            {"text_featureLOC", "IDS_FEATUREBUTTON1"},
        };
        for (const auto& [name, key] : captions) b.push_back({name, {textChild("button_txt", key)}, {}});
        b.push_back({"nextAdd",
                     {textChild("hdr_txt", "IDS_SW_NEXTTITLE"), textChild("body_txt", "IDS_SW_NEXTBODY", true),
                      child("continue_mBtn", ChildKind::Button)},
                     {}});
        return b;
    }();
    return t;
}

}  // namespace farmart
