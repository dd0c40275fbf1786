/*
 * Maps a growth stage to a size class and a fraction within it by walking STEPSPERSIZE, and turns
 * classes into art numbers and cue names; no state is kept.
 */
#include "farm/pig/PigGrowth.h"

#include <algorithm>

namespace farm {

int sizeFromStage(int stage) {
    int c = 0;
    int start = 0;
    // The zero entry is tested before moving on, so c stops at 6. Stage 12 uses up 1 and 11 stages
    // and gives class 2.
    while (start + STEPSPERSIZE[c] <= stage && STEPSPERSIZE[c + 1] != 0) {
        start += STEPSPERSIZE[c];
        ++c;
    }
    return c;
}

int firstStageOf(int sizeClass) {
    const int c = std::clamp(sizeClass, 0, MAXPIGSIZE);
    int start = 0;
    for (int i = 0; i < c; ++i) start += STEPSPERSIZE[i];
    return start;
}

double pctFromStage(int stage) {
    if (stage == 0) return 1;
    const int c = sizeFromStage(stage);
    const int n = STEPSPERSIZE[c];
    // Stage 200 is 76 into class 6, held to 40, giving 41/41 = 1.
    const int k = std::clamp(stage - firstStageOf(c), 0, n - 1);
    return static_cast<double>(k + 1) / n;
}

int isOverSizePig(int stage) { return stage > kLastSizedStage ? stage - kLastSizedStage : 0; }

int stageFromStartWeight(int weight) { return weight == 0 ? 0 : weight - kNewPigWeight; }

int pigArtNumber(int sizeClass) { return std::clamp(sizeClass + 1, 1, MAXPIGSIZE + 1); }

int spotArtNumber(int spotSet) { return std::clamp(spotSet + 1, 1, 3); }

SizeCues cuesForSize(int sizeClass) {
    if (sizeClass >= 5) return {"Enter3", "Exit2", "3"};
    if (sizeClass >= 3) return {"Enter2", "Exit2", "2"};
    return {"Enter1", "Exit1", "1"};
}

}  // namespace farm
