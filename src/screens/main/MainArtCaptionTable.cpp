// The caption clips that sit in the states of buttons: one "button_txt"
// each, registered under the key of the caption the game writes into it
// (the last two under the generic Back and OK keys), and the root, which
// holds nothing the code reads.
#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& captionTable() {
    static const ContractTable table = [] {
        const std::pair<const char*, const char*> captions[] = {
            {"PlayRectbuttontext", "IDS_F1PLAY_MBTN"},
            {"text_howToPlay2", "IDS_F1HOWTOPLAY_MBTN"},
            {"fullScreenTOn_text", "IDS_F1FULLSCREEN_MBTN2"},
            {"text_myFarm", "IDS_F2MYFARM_MBTN"},
            {"text_myStats", "IDS_F2MYSTATS_MBTN"},
            {"text_leaderboard", "IDS_F2LEADERBOARD_MBTN"},
            {"text_quit", "IDS_F2QUIT_MBTN"},
            {"text_renamePH", "IDS_PLRENAME_MBTN"},
            {"backRound_text", "IDS_LDBACK_MBTN"},
            {"text_ready", "IDS_PDOK_MBTN"},
            {"quitTut_button_text", "IDS_TUTCLOSEX_MBTN"},
            {"text_Continue", "IDS_EORKOK_MBTN"},
            {"text_myFarm3", "IDS_WDFARM_MBTN"},
            {"text_playAgain", "IDS_WDPLAYAGAIN_MBTN"},
            {"text_topScoresLOC", "IDS_WDLEADERS_MBTN"},
            {"back_text", "IDS_BACK"},
            {"text_LongerPlay", "IDS_OK"},
        };
        ContractTable t;
        for (const auto& [name, key] : captions) t.push_back({name, {textChild("button_txt", key)}, {}});
        t.push_back({"MainArtRoot", {}, {}});
        return t;
    }();
    return table;
}

}  // namespace mainart
