#pragma once
// The farm's eleven features, completed one after the other by the farm's
// pig count (each needs its pigs on top of those of the features before
// it), and the search that answers which feature is being built for a pig
// count and how many pigs it still needs. Display-free: the localised texts
// come through the lookup the caller hands in (the shell's string file).
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace farm {

struct Feature {
    const char* name;        // built-in English display name
    int pigCount;            // pigs needed on top of the features before
    const char* bodyText;    // built-in texts of its completion dialog
    const char* buttonText;
};

constexpr int kFeatureCount = 11;

// In building order. The texts are the game's own, quirks and all.
inline constexpr std::array<Feature, kFeatureCount> featureList{{
    {"Rec Center", 10, "Your pigs are off to break a sweat.", "Game On!"},
    {"Coffee Shop", 15, "These pig are off to get a pick me up!", "Buzz me!"},
    {"Sushi House", 20, "Thank goodness, these guys are starving!", "Domo!"},
    {"Bowling Alley", 25, "Your pigs are off to form a league.", "I'm in!"},
    {"Movie Theatre", 30, "These guys are off to catch the latest flick.", "I'm Ready!"},
    {"Golf Course", 35, "Off to the links!", "Fore!"},
    {"Night Club", 40, "Your pigs are off to get their groove on!", "Party On!"},
    {"Tattoo Parlor", 45, "Your pigs need some ink!", "What the heck."},
    {"Truffle Shop", 45, "More snacks? Yes, more snacks!", "bon appetit!"},
    {"Karaoke Bar", 45, "Your pigs are feeling bold.", "Break a leg!"},
    {"Football Stadium", 45, "Are you ready for some football?", "Yes, I am."},
}};

// Standing-pig places: entry 0 the pool's 33, then one per feature.
inline constexpr std::array<int, kFeatureCount + 1> staticPigsPerFeature{33, 7, 5, 6, 4, 5, 18, 6, 3, 4, 5, 7};

// The name past the last feature.
inline constexpr const char* kAllDoneName = "You're Done!";

// The farm's pig count at which feature `index` is complete (its running
// total); 0 for an index outside the table.
int completeAt(int index);

struct FeatureResult {
    std::string name;  // localised display name
    int need = 0;      // pigs still missing, 0 when complete
    int ix = -1;       // the feature's index, -1 past the last one
    // Only for a feature completed exactly (with exact completion counted).
    std::optional<std::string> bodyText, buttonText;
};

// The string file's text for a key, or none.
using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;

// The first feature whose running total is above the pig count (or, with
// `exact`, also equal to it). Names and texts from "featureName" / "featureText"
// / "featureButton" + index when the lookup has them, else the table's;
// past the last feature "featureNameX" or "You're Done!", 0 needed, index -1.
FeatureResult getCurrentFeature(int pigCount, bool exact = false, const TextLookup& lookup = {});

// Whether the pig count completes a feature exactly (10, 25, ... 355).
bool completesFeature(int pigCount);

}  // namespace farm
