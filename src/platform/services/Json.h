#pragma once
// Thin JSON helpers over nlohmann-json. A text that does not parse, or is
// nested deeper than kMaxDepth, gives no document (and a log line), never
// an exception.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/Value.h"

namespace rt::json {

// Documents nested deeper than this (lists and objects inside each other)
// are refused like a text that does not parse: walking them would exhaust
// the stack.
inline constexpr int kMaxDepth = 512;

// The parsed document, or nothing when the text is not JSON. `what` names
// the text's origin in the log line.
std::optional<nlohmann::json> parse(std::string_view text, std::string_view what = "JSON text");
// Compact text; numbers that JSON cannot hold (NaN, infinities) become null.
std::string stringify(const nlohmann::json& doc, int indent = -1);

// Conversions to and from the platform's dynamic value.
Value toValue(const nlohmann::json& doc);
nlohmann::json fromValue(const Value& v);

// A parsed JSON text as a value; nothing when it does not parse.
std::optional<Value> parseValue(std::string_view text, std::string_view what = "JSON text");

// Compact binary form of a value (CBOR), which, unlike JSON text, keeps
// NaN and the infinities. Used by the local store and the local channels.
std::vector<std::uint8_t> encodeBinary(const Value& v);
// Nothing when the bytes are not a value written by encodeBinary.
std::optional<Value> decodeBinary(const std::uint8_t* data, std::size_t size);

}  // namespace rt::json
