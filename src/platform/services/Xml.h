#pragma once
// Thin XML helpers over pugixml. A text that does not parse gives no
// document. Entities are never expanded from outside input: pugixml does
// not read document type declarations or external entities at all, and
// these helpers keep it that way (only the five predefined entities and
// character references are decoded).
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace rt::xml {

// Documents whose elements nest deeper than this do not parse either.
inline constexpr int kMaxDepth = 512;

struct ParseResult {
    std::unique_ptr<pugi::xml_document> doc;  // null when the text does not parse
    std::string error;                        // the parser's message, with the offset
    explicit operator bool() const { return doc != nullptr; }
};

// Parses a whole document. Leading and trailing white space is allowed; an
// empty text, one without an element, or one nested deeper than kMaxDepth
// does not parse.
ParseResult parse(std::string_view text);

// The document or nothing; a failure also goes to the log with `what`.
std::unique_ptr<pugi::xml_document> parseOrLog(std::string_view text,
                                               std::string_view what = "XML text");

// The node as text: compact (no indentation, no declaration) or indented.
std::string toString(const pugi::xml_node& node, bool indent = false);

}  // namespace rt::xml
