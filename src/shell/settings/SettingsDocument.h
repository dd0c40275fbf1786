#pragma once
// The settings document: the text form of the settings object.
//
// The settings object is an rt::Value object from key to value: a text, a
// number, a Boolean, a list of texts, or a list of records (objects whose
// fields are texts or numbers). Its text form:
//
//   <settings>
//     <language>de</language>
//     <Big_x25_20AlpigsString>T0000000000000000</Big_x25_20AlpigsString>
//     <leaderBoard><array>
//       <item0><name>Al &amp; Bo</name><score>120</score></item0>
//       <item2>...</item2>
//     </array></leaderBoard>
//   </settings>
//
// One element per key, named by the key (SettingsNames.h turns the bytes
// XML forbids in names into _xHH_). Scalars are the element's text: numbers
// in decimal, Booleans "true" / "false". A list is an "array" element with
// one "item"+position element per entry; a null entry (or the text "null")
// is left out and its number skipped. A null value, or the text "null", is
// not written at all.
//
// Reading gives every scalar as text, leaves out elements without content
// (so an empty text reads as absent), and takes the items of a list in
// document order, whatever their numbers.
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/services/Value.h"

namespace hpsettings {

inline constexpr std::string_view kRootName = "settings";
inline constexpr std::string_view kArrayName = "array";
inline constexpr std::string_view kItemPrefix = "item";

// The document for a settings object.
std::string settingsAsXML(const rt::Value& settings);
// The run of field elements of one record entry.
std::string encodeXMLObject(const rt::Value& record);

struct DecodedSettings {
    std::optional<rt::Value> settings;  // none when the text is no settings document
    std::string error;                  // why not
    explicit operator bool() const { return settings.has_value(); }
};
// The settings object of a document. A text that does not parse, or whose
// root is not "settings", gives none and the reason.
DecodedSettings settingsFromXML(std::string_view text);
// The list an "array" element holds, its entries in document order.
rt::Value decodeArray(const pugi::xml_node& array);

// A stored text as it is read: without the white space around it.
std::string_view withoutSurroundingSpace(std::string_view text);

// A stored number: a finite number as it is, a text in decimal (as every
// number reads after a restart); none for anything else.
std::optional<double> storedNumber(const rt::Value& v);

}  // namespace hpsettings
