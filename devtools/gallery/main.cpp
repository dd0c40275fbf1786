// gallery MOVIE.reel... -o OUTDIR [--columns N] [--rows N] [--scenes]
//         [--fill STRINGFILE] [--lang CODE]
// Writes contact sheets of each movie (one per edition file) into OUTDIR,
// with --scenes also the scene sheets of the main art, and prints the files
// it wrote. --fill writes every keyed field from a string file of the game
// first (its language, from the file name or --lang, picks the forms) and
// prints each field that overflows. A movie that does not load stops it
// with the reason; a missing symbol of a scene is printed, not fatal.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gallery/Fill.h"
#include "gallery/Gallery.h"
#include "gallery/Scenes.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

int main(int argc, char** argv) {
    std::vector<std::string> movies;
    std::string out, fillFile, language;
    bool scenes = false;
    gallery::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--columns" && i + 1 < argc) options.columns = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rows" && i + 1 < argc) options.rows = std::max(1, std::atoi(argv[++i]));
        else if (a == "--scenes") scenes = true;
        else if (a == "--fill" && i + 1 < argc) fillFile = argv[++i];
        else if (a == "--lang" && i + 1 < argc) language = argv[++i];
        else if (!a.empty() && a[0] != '-') movies.push_back(a);
        else {
            std::fprintf(stderr, "gallery: unknown option %s\n", a.c_str());
            movies.clear();
            break;
        }
    }
    if (movies.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: gallery MOVIE.reel... -o OUTDIR [--columns N] [--rows N] [--scenes] "
                     "[--fill STRINGFILE] [--lang CODE]\n");
        return 2;
    }
    std::optional<gallery::StringFill> fill;
    if (!fillFile.empty()) {
        std::string why;
        fill = gallery::StringFill::load(fillFile, &why);
        if (!fill) {
            std::fprintf(stderr, "gallery: %s\n", why.c_str());
            return 1;
        }
        if (language.empty()) language = fill->language();
    }
    options.fill = fill ? &*fill : nullptr;
    rt::Log::setEchoToStderr(false);  // the art's own traces; the gallery says what matters
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    int missing = 0, overflowing = 0;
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
        std::vector<std::string> files, messages;
        std::string error;
        std::string stem = std::filesystem::path(path).stem().string();
        if (!gallery::writeSheets(runtime, *movie, out, stem, options, &files, &error, &messages)) {
            std::fprintf(stderr, "gallery: %s\n", error.c_str());
            return 1;
        }
        if (scenes) {
            gallery::SceneRun run;
            if (!gallery::writeScenes(runtime, *movie, out, stem, language, options.fill, &run, &error)) {
                std::fprintf(stderr, "gallery: %s\n", error.c_str());
                return 1;
            }
            files.insert(files.end(), run.files.begin(), run.files.end());
            messages.insert(messages.end(), run.messages.begin(), run.messages.end());
        }
        for (const auto& f : files) std::printf("%s\n", f.c_str());
        for (const auto& m : messages) {
            std::fprintf(stderr, "gallery: %s\n", m.c_str());
            (m.find("overflow: ") != std::string::npos ? overflowing : missing)++;
        }
    }
    if (missing || overflowing)
        std::fprintf(stderr, "gallery: %d missing, %d overflowing (drawn as gaps and red outlines)\n", missing,
                     overflowing);
    return 0;
}
