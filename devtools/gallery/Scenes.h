#pragma once
// Scene sheets: the main art's screens composed as the game shows them
// (mainart::SceneComposer) at each size an edition serves, one PNG per
// scene: <stem>_<size>_<scene>.png, with "_<language>" after the stem for a
// language other than English. A header names edition, size, scene and
// language; a symbol the movie lacks stands as a labelled gap and its line
// goes under the picture and into the messages.
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "screens/main/MainArtScene.h"

namespace rt {
class Runtime;
}

namespace gallery {

class StringFill;

// The sizes an edition is shown at: standard and phone for the standard
// edition, large and phone for the large one, dual for the dual-screen one.
std::vector<mainart::SceneSize> sceneSizesOf(const rt::ArtMovie& movie);

struct SceneRun {
    std::vector<std::string> files;
    // "hogpile.reel standard play: no symbol cardPlay", and with a fill
    // "... overflow: cardPlayLOC.mess1_txt: ..." for each field that
    // overflows.
    std::vector<std::string> messages;
};

// Writes every scene of the movie at each of its sizes into outDir. With a
// fill, every keyed field is written from it first. False and *error when
// a sheet cannot be written.
bool writeScenes(rt::Runtime& runtime, const rt::ArtMovie& movie, const std::string& outDir, const std::string& stem,
                 const std::string& language, const StringFill* fill, SceneRun* run, std::string* error);

}  // namespace gallery
