#pragma once
// Small pure rules of the start-up detection, kept apart so that the
// tables of their cases can be tested without an application.
#include <string>

namespace shellstart {

// The n-th (from 0) blank-separated word of a text; "" when there is none.
std::string word(const std::string& text, int n);

// Whether version a comes before version b, compared as numbers part by part
// ("10.10.5" comes after "10.7.3"; a missing part counts as 0, so "10.7"
// comes before "10.7.3"). A part that does not start with a digit counts as
// 0 as well.
bool versionBefore(const std::string& a, const std::string& b);

// The screen diagonal in inches from its pixel resolution and dots per
// inch; 0 when the dots per inch are not positive.
double diagonalInches(int resolutionX, int resolutionY, double dpi);

// True for an absolute http or https address (any case of the scheme).
bool isWebAddress(const std::string& text);

}  // namespace shellstart
