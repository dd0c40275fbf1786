#pragma once
// Builds art movies for loader tests with the compiler library, from the
// sources under art/ or from text written on the spot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Compiler.h"
#include "platform/art/format/Container.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

namespace arttest {

inline std::string sourcePath(const std::string& rel) { return std::string(HOGPILE_SOURCE_DIR) + "/" + rel; }

inline rt::art::Bytes compileFile(const std::string& path, const std::string& edition = "standard") {
    reelc::Compiler c;
    rt::art::Bytes out;
    bool ok = c.load(path) && c.buildContainer(edition, out);
    std::string why;
    for (const auto& d : c.diagnostics()) why += d.text() + "\n";
    EXPECT_TRUE(ok) << why;
    return out;
}

// Compiles a movie whose <movie> body is `body`, with a 10 x 10 red SVG
// "box.svg" beside it.
inline rt::art::Bytes compileText(const std::string& body) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("art-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "box.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                      "<rect width=\"10\" height=\"10\" fill=\"#FF0000\"/></svg>";
    std::ofstream(dir / "m.xml") << "<movie name=\"m\">\n<drawing name=\"box\" src=\"box.svg\"/>\n" << body << "\n</movie>";
    rt::art::Bytes out = compileFile((dir / "m.xml").string());
    std::filesystem::remove_all(dir);
    return out;
}

using LogCapture = testsupport::LogCapture;

}  // namespace arttest
