/*
 * Normalises font descriptions and writes them out as html markup; the create functions also
 * replace a size below 1, which the constructor keeps as given.
 */
#include "mKit/mFont.h"

#include <cmath>
#include <cstdio>

namespace {
std::string fixFace(const std::string& face) { return face == "SansSerif" ? std::string("Arial") : face; }
double fixSize(double s) { return s < 1 ? 9 : s; }
}  // namespace

mFont::mFont(const std::string& face, int a, double s) : fname(fixFace(face)), size(s), attrib(a) {}

mFont mFont::create(double s) { return mFont("Arial", NORMAL, fixSize(s)); }

mFont mFont::create(const std::string& face, int a, double s) { return mFont(face, a, fixSize(s)); }

std::string mFont::formatString(const std::string& text, uint32_t colour) const {
    std::string body = (attrib & BOLD) ? "<b>" + text + "</b>" : text;
    char hex[8];
    // The mask drops anything above 24 bits, so there are six digits and the terminator fits:
    // 0xFF00FF00 gives 00FF00.
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(colour & 0xFFFFFFu));
    const long whole = static_cast<long>(std::trunc(size));
    return "<font face=\"" + fname + "\" size=\"" + std::to_string(whole) + "\" color=\"#" + hex + "\">" +
           body + "</font>";
}
