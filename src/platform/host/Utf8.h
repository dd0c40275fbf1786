#pragma once
// Just enough UTF-8 for feeding typed text one character at a time.
#include <string>
#include <vector>

namespace rt {

// The characters of a UTF-8 string, each as its own bytes. A broken byte
// becomes one character of its own (U+FFFD when decoded).
std::vector<std::string> splitUtf8(const std::string& s);
// The code point of one character from splitUtf8.
unsigned decodeUtf8(const std::string& ch);

}  // namespace rt
