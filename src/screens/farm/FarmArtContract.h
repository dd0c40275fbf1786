#pragma once
// What the code expects of each farm-art symbol (wallow.reel, wallow_LRG.reel,
// wallow_Bipane.reel), in the table types of the main art: the children it
// finds by name on frame 1 and their kinds, the registration keys of text
// fields, the labels in order. Each concern of the farm has its table; the
// farm art's factory registers text fields from them and the contract test
// holds every built edition against them.
#include <string>
#include <vector>

#include "screens/main/MainArtContract.h"

namespace farmart {

using mainart::ChildContract;
using mainart::ChildKind;
using mainart::ContractTable;
using mainart::Presence;
using mainart::SymbolContract;

// The pool screen forms "farm", "farmPH", "farmLOC", "farmLOCPH" with their
// 27 pig places, and the root "FarmArtRoot".
const ContractTable& poolTable();
// The bird's-eye headers, the farm button bars, their caption clips and the
// box "nextAdd" that nothing creates.
const ContractTable& barsTable();
// The feature-completed frame "fdN", the 44 forms "fd1".."fd11" (with "PH",
// "LOC", "LOCPH") and the ten first-pig message nests.
const ContractTable& dialogsTable();
// The village: the map "birdseye", the features "farm_f1".."farm_f11", the
// flattened form's "const_f1".."const_f11" and "birdseyeN", the 48 walker
// paths "w0_1".."w11_4", the sixteen walk cycles "aa".."pp", the farm pig
// classes "ps28".."ps30".
const ContractTable& villageTable();

// Every table exported by all three editions, joined.
const ContractTable& farmArtTables();
// The forms only the dual-screen edition exports ("farmDE", "farmFR",
// "farmNE", "farm_uiDE", "farm_uiFR", "farm_uiNE"); the other editions must
// not export them.
const ContractTable& dualOnlyTables();

// One pool screen form (the phone forms have no background_mc) and one
// button bar (online bars carry the stats, leaderboard and how-to-play
// buttons, offline bars the main-menu button); the dual-only forms are made
// from them.
SymbolContract poolScreenContract(const std::string& name, bool phone);
SymbolContract barContract(const std::string& name, bool online);

// The contract of a symbol in either joined table, or null.
const SymbolContract* findFarmContract(const std::string& symbol);

// Names the contract does not describe as clips: bitmap and sound classes
// the code asks the farm art for.
inline const char* const kFarmBitmaps[] = {"prtSpark", "prtStreak"};
inline const char* const kFarmMusic = "swMmusic";

// The eight states of a button, in each of which its caption clip stands.
extern const char* const kButtonStates[8];

// The village's numbers the art is laid out for.
inline constexpr int kFeatureCount = 11;
inline constexpr int kPoolPlaces = 33;
// Standing-pig places of feature i (0..10).
inline constexpr int kStandingPigs[kFeatureCount] = {7, 5, 6, 4, 5, 18, 6, 3, 4, 5, 7};
// The map's drag limits (stage pixels) and the point a centred holder lands on.
inline constexpr double kDragMinX = -945, kDragMaxX = 230, kDragMinY = -360, kDragMaxY = 707;
inline constexpr double kCentreX = 380, kCentreY = 267;
// The walk cycles by heading sector, from "aa" (heading 180) round to "pp".
inline const char* const kWalkSprites[16] = {"aa", "bb", "cc", "dd", "ee", "ff", "gg", "hh",
                                             "ii", "jj", "kk", "ll", "mm", "nn", "oo", "pp"};
// The sprite the code picks for a path heading in degrees (-180..180, lower
// sector bounds included; anything else "aa").
const char* walkSpriteFor(double heading);

}  // namespace farmart
