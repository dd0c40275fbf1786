/*
 * Looks up a stage's start value by size class and blends it towards the drawn size by the stage's
 * fraction; no state is held.
 */
#include "farm/pig/PigScale.h"

#include "farm/pig/PigGrowth.h"

namespace farm {
namespace {

double grown(const std::array<double, 7>& start, int stage) {
    const double t = start[sizeFromStage(stage)];
    return t + (1 - t) * pctFromStage(stage);
}

// Stage 175 is 10 over, so the width is 1 + 10 * 0.005 = 1.05; the heights use grown, which stays
// at 1 there.
double widened(const std::array<double, 7>& start, int stage) {
    const int over = isOverSizePig(stage);
    return over > 0 ? 1 + over * kOversizeIncrementX : grown(start, stage);
}

}  // namespace

double getHeadScaleX(int stage) { return widened(headScaleX, stage); }
double getHeadScaleY(int stage) { return grown(headScaleY, stage); }
double getHeadOffset(int stage) { return headOffsets[sizeFromStage(stage)] * (1 - pctFromStage(stage)); }
double getBodyScaleX(int stage) { return widened(bodyXScales, stage); }
double getBodyScaleY(int stage) { return grown(bodyYScales, stage); }

}  // namespace farm
