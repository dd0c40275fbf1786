/*
 * Gives a compiler test a private directory on disk. Construction makes it under the system temp
 * folder, write() fills it and hands back the path to pass on, and destruction removes the whole
 * tree. Copying is disabled, so two objects never delete the same directory.
 */
#pragma once
// A throw-away folder of art sources for compiler tests.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class SourceDir {
public:
    SourceDir() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("reelc-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~SourceDir() {
        // With an error_code a failed removal is swallowed; a throw out of a destructor would end
        // the test program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SourceDir(const SourceDir&) = delete;
    SourceDir& operator=(const SourceDir&) = delete;

    std::string write(const std::string& name, const std::string& text) const {
        auto p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the path is returned. Binary mode keeps newlines byte for byte.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A one-line SVG of the given size.
inline std::string svgOf(int w, int h, const std::string& fill = "#FF0000") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"" + fill + "\"/></svg>";
}
