#pragma once
// The XML manifest ("movie.xml") of an art movie: parsing into the data model
// and writing it back. The manifest is fully resolved (no templates, no style
// references, numbers at the edition's scale); the compiler writes it, the
// loader and `reelc --list` read it.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/art/format/ArtModel.h"

namespace rt::art {

// Parses a manifest. Refuses texts over limits.maxManifestBytes, malformed
// XML, unknown elements and bad numbers, naming the line. Does not validate
// references across symbols (see validate()).
bool parseManifest(const char* text, size_t size, const Limits& limits, Movie& out,
                   std::string* error);

// Writes the manifest: symbols in the movie's order, default values left out.
std::string writeManifest(const Movie& movie);

// Formats a number the way the manifest stores it (shortest round-trip
// form up to 10 significant digits).
std::string formatNumber(double v);

// Colours as "#RRGGBB" and back; parseColor also takes "RRGGBB" and "0xRRGGBB".
std::string formatColor(uint32_t rgb);
bool parseColor(std::string_view s, uint32_t& out);

// Parses a whole decimal number; false on junk, trailing characters, NaN or infinity.
bool parseNumber(std::string_view s, double& out);
bool parseInt(std::string_view s, int& out);
bool parseBool(std::string_view s, bool& out);

// Reads a complete movie from container bytes: container, manifest, validation.
struct LoadedMovie {
    Movie movie;
    std::map<std::string, std::vector<uint8_t>> assets;  // every entry but the manifest
};
bool readMovie(const uint8_t* data, size_t size, const Limits& limits, LoadedMovie& out,
               std::string* error);

}  // namespace rt::art
