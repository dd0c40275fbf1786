#pragma once
// What every sheet of the gallery shares: its paper and header strip, its
// type, and drawing it on a headless stage into a PNG.
#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class Runtime;
class Sprite;
class TextField;
}  // namespace rt

namespace gallery {

// The sheets' own colours: the fair's palette, calm enough that white
// captions and dark ink both read.
constexpr uint32_t kPaper = 0xFFF6DF;  // cream
constexpr uint32_t kHeader = 0x8A5A2B; // wood
constexpr uint32_t kInk = 0x3B2A1A;

// A cream sheet of width x height with a wooden strip of stripHeight on top.
std::shared_ptr<rt::Sprite> blankSheet(int width, int height, int stripHeight);
// One line of the sheet's type (Liberation Sans), left or centred.
std::shared_ptr<rt::TextField> sheetText(const std::string& text, double size, uint32_t color, double width,
                                         bool bold, bool centred);
// Draws the sheet on a headless stage of its size and saves it to path;
// false when the file cannot be written.
bool saveSheet(rt::Runtime& runtime, const std::shared_ptr<rt::Sprite>& sheet, int width, int height,
               const std::string& path);

}  // namespace gallery
