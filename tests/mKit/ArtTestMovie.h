/*
 * Hands tests clips by name from one shared art movie, loaded on first request; a failed load or
 * unknown name is recorded as a test failure and yields null.
 */
#pragma once
// The display toolkit's test art (tests/mKit/art/mkit.xml), compiled at
// build time, loaded once per process.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"

inline std::shared_ptr<rt::ArtMovie> mkitTestArt() {
    // The initialiser runs once, so a failed load is reported only to the first caller and the
    // null is kept.
    static std::shared_ptr<rt::ArtMovie> movie = [] {
        std::ifstream in(MKIT_TEST_ART, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "mkit.reel", &error);
        EXPECT_TRUE(m) << MKIT_TEST_ART << ": " << error;
        return m;
    }();
    return movie;
}

inline rt::MovieClipPtr artClip(const std::string& name) {
    auto m = mkitTestArt();
    auto clip = m ? m->createClip(name) : nullptr;
    EXPECT_TRUE(clip) << "no clip " << name << " in the test art";
    return clip;
}
