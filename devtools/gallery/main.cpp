// gallery MOVIE.reel... -o OUTDIR [--columns N] [--rows N]
// Writes contact sheets of each movie (one per edition file) into OUTDIR
// and prints the files it wrote. A movie that does not load stops it with
// the reason.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gallery/Gallery.h"
#include "platform/core/Runtime.h"

int main(int argc, char** argv) {
    std::vector<std::string> movies;
    std::string out;
    gallery::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--columns" && i + 1 < argc) options.columns = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rows" && i + 1 < argc) options.rows = std::max(1, std::atoi(argv[++i]));
        else if (!a.empty() && a[0] != '-') movies.push_back(a);
        else {
            std::fprintf(stderr, "gallery: unknown option %s\n", a.c_str());
            movies.clear();
            break;
        }
    }
    if (movies.empty() || out.empty()) {
        std::fprintf(stderr, "usage: gallery MOVIE.reel... -o OUTDIR [--columns N] [--rows N]\n");
        return 2;
    }
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    for (const std::string& path : movies) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string label = std::filesystem::path(path).filename().string();
        std::string why;
        auto movie = in ? rt::ArtMovie::load(bytes.data(), bytes.size(), label, &why) : nullptr;
        if (!movie) {
            std::fprintf(stderr, "gallery: %s: %s\n", path.c_str(), in ? why.c_str() : "cannot be read");
            return 1;
        }
        std::vector<std::string> files;
        std::string error;
        std::string stem = std::filesystem::path(path).stem().string();
        if (!gallery::writeSheets(runtime, *movie, out, stem, options, &files, &error)) {
            std::fprintf(stderr, "gallery: %s\n", error.c_str());
            return 1;
        }
        for (const auto& f : files) std::printf("%s\n", f.c_str());
    }
    return 0;
}
