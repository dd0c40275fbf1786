#pragma once
// The pig's scales for a growth stage. Within a size class the pig starts
// smaller than the class's drawing and reaches it on the class's last stage:
// a scale is t + (1 - t) * p for the class's start scale t and the stage's
// fraction p, and in the classes drawn with a head offset the head starts
// that much lower, rising as p grows. Beyond the last class only the widths
// grow, by kOversizeIncrementX per stage.
#include <array>

namespace farm {

constexpr double kOversizeIncrementX = 0.005;

// Start scales and head offsets by size class 0..6.
constexpr std::array<double, 7> headScaleX = {1, 0.81, 0.96, 0.92, 0.95, 0.92, 0.97};
constexpr std::array<double, 7> headScaleY = {1, 0.81, 0.96, 0.92, 0.89, 0.86, 0.94};
constexpr std::array<double, 7> headOffsets = {0, 3.3, 37, 22, 31.4, 8, 41};
constexpr std::array<double, 7> bodyXScales = {1, 0.76, 0.9, 0.8, 0.82, 0.77, 0.89};
constexpr std::array<double, 7> bodyYScales = {1, 0.7, 0.84, 0.76, 0.76, 0.79, 0.85};

double getHeadScaleX(int stage);
double getHeadScaleY(int stage);
// How far below its drawn place the head stands.
double getHeadOffset(int stage);
double getBodyScaleX(int stage);
double getBodyScaleY(int stage);

}  // namespace farm
