#pragma once
// Text fields of art movies: built from the manifest's record.
#include "platform/art/format/ArtModel.h"
#include "platform/core/DisplayObject.h"

namespace rt {

// A new text field with the record's rectangle, format, flags and default
// text. The registration key is kept on the field for the string-table
// component (see artTextKey).
DisplayObjectPtr createArtTextField(const art::TextDef& def);

// The registration key of a text field made from an art movie ("" if none).
std::string artTextKey(const DisplayObject& field);

}  // namespace rt
