#pragma once
// Contact sheets of an art movie: every exported symbol drawn on frame 1
// and at each of its labels, buttons in their eight states, holders
// outlined, each with its name under it, and the forms of a family ("PH",
// "LOC", "LOCPH", the sign languages) side by side. One movie file gives one
// or more pages, <stem>_1.png, <stem>_2.png ...
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"

namespace rt {
class Runtime;
}

namespace gallery {

class StringFill;

struct Options {
    int columns = 6;
    int rows = 8;          // per page
    int cellWidth = 200;   // a cell: the drawing above, its name below
    int cellHeight = 170;
    // The fill mode: every keyed field written from a string file; a field
    // that then overflows is outlined in red and named in the messages.
    const StringFill* fill = nullptr;
};

// One picture on a sheet: which symbol, and how it is shown.
struct Cell {
    std::string symbol;
    std::string caption;    // the name under the picture
    std::string label;      // a frame label to stop at, or ""
    std::string state;      // a button state to show, or ""
    bool holder = false;    // an empty place: drawn as an outline
};

// The cells of a movie in sheet order: families together, base form first.
std::vector<Cell> cellsOf(const rt::ArtMovie& movie);

// The family of a form's name: "winnerNestLOCPH" -> "winnerNest",
// "snackSign7de" -> "snackSign7".
std::string familyOf(const std::string& name);

// Draws the sheets of one movie into outDir. Gives the files written, and
// with a fill one message per overflowing field ("hogpile.reel: eorCLOC:
// overflow: hdr_txt: ..."); on a failure (no writable folder, nothing to
// draw) false and *error.
bool writeSheets(rt::Runtime& runtime, const rt::ArtMovie& movie, const std::string& outDir, const std::string& stem,
                 const Options& options, std::vector<std::string>* files, std::string* error,
                 std::vector<std::string>* messages = nullptr);

}  // namespace gallery
