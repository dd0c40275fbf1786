#pragma once
// Holds a built main-art edition against the contract tables. Each failure
// is one line naming the edition, the symbol and the child:
//   hogpile_LRG.reel: eorC: child ok_mBtn: missing
#include <map>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtContract.h"

namespace mainart {

// Every symbol of the table exported; every child by name and kind on frame
// 1 (forbidden ones absent, optional ones checked only when there); text
// keys and line breaking; labels in order, and no two labels of a clip
// differing only in case.
std::vector<std::string> checkEdition(const rt::ArtMovie& movie, const std::string& edition,
                                      const ContractTable& table);

// Every text field of every exported clip, at any depth on frame 1, shows
// its own text inside its rectangle.
std::vector<std::string> checkTextsFit(const rt::ArtMovie& movie, const std::string& edition);

// Whether the field's text, as it stands, lies inside its box less the
// 2 px gutters (the measure checkTextsFit applies to every field).
bool textFitsItsBox(const rt::TextField& field);

// Every text field at any depth below o, with its dotted path from o
// (unnamed children as "#<index>").
void collectTextFields(const std::shared_ptr<rt::DisplayObject>& o, const std::string& path,
                       std::vector<std::pair<std::string, rt::TextField*>>& out);

// Why the field's text does not fit inside its box less the 2 px gutters,
// or "" when it fits (an empty text always fits).
std::string textOverflow(const rt::TextField& field);

// Every edition exports the same names (given edition -> its names).
std::vector<std::string> checkSameSymbols(const std::map<std::string, std::vector<std::string>>& namesByEdition);

}  // namespace mainart
