#pragma once
// A pig's look: one of eight colours and one of three spot sets. The art
// draws the pig in white and greys; a colour is an offset-only transform
// (multipliers 1) that turns them into pinks, browns and greys. The base
// transform goes on the head and body, never on the face (eyes and mouth
// keep their drawn colours); colours 3 to 7 also have spots, two extra
// layers with the spot transform.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

class mRandom;

namespace farm {

constexpr int NumPigColors = 8;
constexpr int NumSpotSets = 3;

// Colours 3 to 7; a colour outside 0..7 reads as colour 0.
bool hasSpots(int colour);
// The transforms of a colour; a colour outside 0..7 reads as colour 0. The
// spot transform is empty for colours without spots.
rt::ColorTransform getBaseColor(int colour);
std::optional<rt::ColorTransform> getSpotColor(int colour);

struct PigLook {
    int colour = 0;
    int spotSet = 0;
    bool operator==(const PigLook&) const = default;
};

// A new pig's look. A given colour and spot set (a restored round) are
// taken as they are; when either is -1 both are drawn: the colour from 0..7
// again while it equals the previous pig's, then the spot set from 0..2
// again while it equals the previous pig's. Before the first pig the
// previous look is 0 and 0, so the first pig of a run is neither.
PigLook chooseNewPigLook(const PigLook& previous, int givenColour, int givenSpotSet, mRandom& random);

// The tutorial pig's own counters, kept for the whole run: each tutorial
// shows the next colour, and the spot set moves on after each full round of
// colours. Both start at -1, so the first tutorial shows colour 0 with spot
// counter -1 (the art of spot set 0).
struct TutorLook {
    int colour = -1;
    int spotSet = -1;
    PigLook next();
};

// The layer clips of a pig of a size, colour and spot set, back to front:
// body, body spots, head, head spots, face (the spot layers only for
// colours with spots).
enum class PigLayer { body, bodySpots, head, headSpots, face };
struct PigLayerClip {
    PigLayer layer;
    std::string name;
};
std::vector<PigLayerClip> pigLayerClips(int sizeClass, int colour, int spotSet);
// The bag in front of the pig and the one behind it, for a size.
std::string frontBagClip(int sizeClass);
std::string backBagClip(int sizeClass);

}  // namespace farm
