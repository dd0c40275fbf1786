#pragma once
// How far a pig has grown: its growth stage (one per throw or bag snack
// eaten; a pig of w pounds is at stage w - 4) read as one of seven size
// classes, each with its own drawings, and a fraction within the class that
// the figure turns into a smooth scale. Past the last class a pig only grows
// wider. Plain arithmetic; the shell's Hogpile forwards to these.
#include <array>
#include <string>

namespace farm {

// Stages per size class; the 0 ends the list.
constexpr std::array<int, 8> STEPSPERSIZE = {1, 11, 18, 24, 33, 37, 41, 0};
constexpr int MAXPIGSIZE = 6;
// A new pig weighs this much, at stage 0.
constexpr int kNewPigWeight = 4;
// The last stage of the last class (165): every stage above it is over-size.
constexpr int kLastSizedStage = 165;

// The class of a stage: from class 0, move on while the class's stages are
// used up and another class follows. Stages below 1 give class 0, stages
// from 124 on class 6.
int sizeFromStage(int stage);
// The first stage of a class (0, 1, 12, 30, 54, 87, 124); classes outside
// 0..6 are held to that range.
int firstStageOf(int sizeClass);
// The fraction of its class a stage has reached: 1 at stage 0, 1/n on a
// class's first stage, 1 on its last and on every stage beyond the list.
// A stage below 0 (a restored weight under 4 pounds) reads as 1 too.
double pctFromStage(int stage);
// Stages beyond the last class: stage - 165 from 166 on, else 0.
int isOverSizePig(int stage);
// The stage of a pig that starts at a weight: 0 for 0 (a fresh pig), else
// weight - 4.
int stageFromStartWeight(int weight);

// The art number of a size class (class + 1, held to 1..7) and of a spot
// set (set + 1, held to 1..3).
int pigArtNumber(int sizeClass);
int spotArtNumber(int spotSet);

// The per-size cues: entry, exit and the suffix of the voice cues ("Oink",
// "Yawn", "MouthPoint", "Hiccup", "RubTummy"). There is no third exit cue.
struct SizeCues {
    std::string enter, exit, voice;
};
SizeCues cuesForSize(int sizeClass);

}  // namespace farm
