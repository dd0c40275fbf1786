#pragma once
// The game's sound cues: each a sound symbol of the main art, registered
// under its cue name in this order at start-up. The card-move symbol is
// spelt "cardFlick" in the art and played as "CardFlick". The farm art's
// music comes later, when that movie arrives.
#include <array>
#include <string_view>

struct SoundCue {
    std::string_view symbol;  // the main art's sound symbol
    std::string_view cue;     // the name it is played by
};

inline constexpr std::array<SoundCue, 64> kMainArtCues{{
    {"TwentyOne", "TwentyOne"},         {"FiveCardChar", "FiveCardChar"},   {"Bust1", "Bust1"},
    {"Bust2", "Bust2"},                 {"ButtonHit", "ButtonHit"},         {"Congrats", "Congrats"},
    {"Dialog", "Dialog"},               {"cardFlick", "CardFlick"},         {"Deal", "Deal"},
    {"InvalidMove", "InvalidMove"},     {"LevelUpMusic", "LevelUpMusic"},   {"Quota", "Quota"},
    {"Shuffle", "Shuffle"},             {"Straight", "Straight"},           {"SnackToss_Pt1", "SnackToss_Pt1"},
    {"SnackTossSack", "SnackTossSack"}, {"Warning", "Warning"},             {"Enter1", "Enter1"},
    {"Enter2", "Enter2"},               {"Enter3", "Enter3"},               {"Exit1", "Exit1"},
    {"Exit2", "Exit2"},                 {"SnackBagOut", "SnackBagOut"},     {"sn1", "sn1"},
    {"sn2", "sn2"},                     {"sn3", "sn3"},                     {"sn4", "sn4"},
    {"sn5", "sn5"},                     {"sn6", "sn6"},                     {"sn7", "sn7"},
    {"sn8", "sn8"},                     {"sn9", "sn9"},                     {"sn10", "sn10"},
    {"sn11", "sn11"},                   {"sn12", "sn12"},                   {"sn13", "sn13"},
    {"sn14", "sn14"},                   {"sn15", "sn15"},                   {"sn16", "sn16"},
    {"sn17", "sn17"},                   {"sn18", "sn18"},                   {"sn19", "sn19"},
    {"sn20", "sn20"},                   {"sn21", "sn21"},                   {"RubTummy1", "RubTummy1"},
    {"RubTummy2", "RubTummy2"},         {"RubTummy3", "RubTummy3"},         {"Hiccup1", "Hiccup1"},
    {"Hiccup2", "Hiccup2"},             {"Hiccup3", "Hiccup3"},             {"Oink1", "Oink1"},
    {"Oink2", "Oink2"},                 {"Oink3", "Oink3"},                 {"Yawn1", "Yawn1"},
    {"Yawn2", "Yawn2"},                 {"Yawn3", "Yawn3"},                 {"MouthPoint1", "MouthPoint1"},
    {"MouthPoint2", "MouthPoint2"},     {"MouthPoint3", "MouthPoint3"},     {"IntroGAME_LOOP", "IntroGAME_LOOP"},
    {"IntroGAME_BUMP1", "IntroGAME_BUMP1"}, {"IntroGAME_BUMP2", "IntroGAME_BUMP2"},
    {"IntroGAME_BUMP3", "IntroGAME_BUMP3"}, {"keeper", "keeper"},
}};

// The farm art's music symbol and its cue.
inline constexpr SoundCue kFarmMusicCue{"swMmusic", "farmMusic"};

