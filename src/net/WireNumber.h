#pragma once
// Numbers as they arrive on the wire: always as text. Every reader of a
// number from a server message goes through these, so a text of any shape
// ("1e300", forty digits, "NaN", words) gives a defined answer.
#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

// The number a text holds: white space around it, an optional sign,
// decimal digits with an optional fraction and exponent ("12", "-3.5",
// ".5", "1e300"). A magnitude too large for a double reads as an infinity
// of its sign. Anything else (empty, "NaN", "Infinity", "0x1f", "12abc")
// is no number.
std::optional<double> readWireNumber(std::string_view text);

// The script runtime's wraps: NaN and the infinities become 0, the fraction
// is dropped, and the rest is taken modulo 2 to the 32nd.
std::int32_t wrapToInt32(double v);
std::uint32_t wrapToUint32(double v);

// A text read as a signed or unsigned 32-bit integer by the wraps above, or
// as a real number; 0 when the text holds no number.
std::int32_t wireInt(std::string_view text);
std::uint32_t wireUint(std::string_view text);
double wireReal(std::string_view text);

}  // namespace net
