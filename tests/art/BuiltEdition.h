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

inline std::shared_ptr<rt::ArtMovie> loadBuiltEdition(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), file, &why);
    EXPECT_TRUE(movie) << file << ": " << why;
    return movie;
}
