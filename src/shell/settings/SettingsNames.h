#pragma once
// The two name forms of the settings document.
//
// A player's name becomes the prefix of that player's keys in the escape
// encoding (letters, digits and @ * _ + - . / stay; every other character
// becomes %XX, or %uXXXX above U+00FF, with two %u units past U+FFFF).
//
// A key becomes the name of its element. Keys hold characters that XML
// forbids in names (the percent sign of the escape encoding, @ * + /, a
// leading digit), so such bytes are written as _xHH_ (two hexadecimal
// digits of the byte); an underscore that is followed by "x" is written
// that way too, so every element name reads back as exactly the key it was
// made from. A key that is already a plain XML name stays as it is.
#include <string>
#include <string_view>

namespace hpsettings {

// The player's key prefix (the escape encoding of the name).
std::string escapeName(std::string_view name);
// The name again: every %XX and %uXXXX sequence back to its character (a
// surrogate pair to one character); everything else, a lone surrogate
// included, stays as it is.
std::string unescapeName(std::string_view text);

// The element name for a key; empty for the empty key, which has none.
std::string elementNameForKey(std::string_view key);
// The key an element name stands for.
std::string keyForElementName(std::string_view elementName);

}  // namespace hpsettings
