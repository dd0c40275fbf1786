/*
 * Chooses a pig's colour and spot set, turns the colour into offset transforms and names the art
 * clips that draw it. New pigs draw a look unlike the last one, while tutorial pigs step through
 * the looks by counters. Both give plain numbers that may lie outside the tables, so the lookups
 * for transforms and clip names hold them to range themselves.
 */
#include "farm/pig/PigLook.h"

#include <array>

#include "farm/pig/OffsetColour.h"
#include "farm/pig/PigGrowth.h"
#include "mKit/mRandom.h"

namespace farm {
namespace {

struct Offsets {
    double r, g, b;
};

// Colours 3, 5 and 6 are colours 0, 1 and 2 with spots.
constexpr std::array<Offsets, NumPigColors> kBase = {{{-7, -48, -61},
                                                      {-77, -67, -62},
                                                      {-60, -94, -119},
                                                      {-7, -48, -61},
                                                      {-46, -108, -126},
                                                      {-77, -67, -62},
                                                      {-60, -94, -119},
                                                      {-110, -110, -110}}};
// hasSpots answers before this table is read, so the rows of colours 0 to 2 only keep the index
// equal to the colour.
constexpr std::array<Offsets, NumPigColors> kSpots = {{{0, 0, 0},
                                                       {0, 0, 0},
                                                       {0, 0, 0},
                                                       {195, 170, 140},
                                                       {219, 190, 170},
                                                       {185, 185, 190},
                                                       {195, 175, 160},
                                                       {195, 195, 195}}};

rt::ColorTransform offsetsOnly(const Offsets& o) { return offsetColour(o.r, o.g, o.b); }

int knownColour(int colour) { return colour >= 0 && colour < NumPigColors ? colour : 0; }

// Draws until the value differs from previous, so n must be at least 2 whenever previous lies in
// 0..n-1, or the loop would not end.
int drawUnlike(int previous, int n, mRandom& random) {
    int v = random.nextInt(n);
    while (v == previous) v = random.nextInt(n);
    return v;
}

}  // namespace

bool hasSpots(int colour) { return knownColour(colour) >= 3; }

rt::ColorTransform getBaseColor(int colour) { return offsetsOnly(kBase[knownColour(colour)]); }

std::optional<rt::ColorTransform> getSpotColor(int colour) {
    if (!hasSpots(colour)) return std::nullopt;
    return offsetsOnly(kSpots[knownColour(colour)]);
}

PigLook chooseNewPigLook(const PigLook& previous, int givenColour, int givenSpotSet, mRandom& random) {
    // Returning here leaves random untouched, so a restored look uses up no draws.
    if (givenColour != -1 && givenSpotSet != -1) return {givenColour, givenSpotSet};
    PigLook look;
    look.colour = drawUnlike(previous.colour, NumPigColors, random);
    look.spotSet = drawUnlike(previous.spotSet, NumSpotSets, random);
    return look;
}

PigLook TutorLook::next() {
    // Calls 1 to 8 give colours 0 to 7 with spot set -1, and call 9 gives colour 0 with spot set
    // 0. Both spot sets map to art 1, so art 2 first comes at call 17.
    if (++colour == NumPigColors) {
        colour = 0;
        if (++spotSet == NumSpotSets) spotSet = 0;
    }
    return {colour, spotSet};
}

std::vector<PigLayerClip> pigLayerClips(int sizeClass, int colour, int spotSet) {
    const std::string s = std::to_string(pigArtNumber(sizeClass));
    const std::string k = std::to_string(spotArtNumber(spotSet));
    // Size class 2, colour 4 and spot set 1 give b3, sb3_2, h3, sh3_2, f3.
    std::vector<PigLayerClip> clips{{PigLayer::body, "b" + s}};
    if (hasSpots(colour)) clips.push_back({PigLayer::bodySpots, "sb" + s + "_" + k});
    clips.push_back({PigLayer::head, "h" + s});
    if (hasSpots(colour)) clips.push_back({PigLayer::headSpots, "sh" + s + "_" + k});
    clips.push_back({PigLayer::face, "f" + s});
    return clips;
}

std::string frontBagClip(int sizeClass) { return "bagFr" + std::to_string(pigArtNumber(sizeClass)); }
std::string backBagClip(int sizeClass) { return "bagBh" + std::to_string(pigArtNumber(sizeClass)); }

}  // namespace farm
