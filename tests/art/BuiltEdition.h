#pragma once
// Loads an edition of the main art movie as the build wrote it
// (build/art/<file>), failing the calling test with the loader's reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"

// The three editions of the main art: file, scale against the 760 px
// sources, stage size.
struct BuiltEditionFile {
    const char* file;
    double scale;
    int width, height;
};
inline constexpr BuiltEditionFile kBuiltEditions[] = {{"hogpile.reel", 1.0, 760, 540},
                                                      {"hogpile_LRG.reel", 1024.0 / 760, 1024, 728},
                                                      {"hogpile_Bipane.reel", 838.0 / 760, 838, 596}};

inline std::shared_ptr<rt::ArtMovie> loadBuiltEdition(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), file, &why);
    EXPECT_TRUE(movie) << file << ": " << why;
    return movie;
}
