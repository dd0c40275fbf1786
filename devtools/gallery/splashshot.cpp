// splashshot MOVIE.reel SYMBOL OUT.png WIDTH HEIGHT
// Draws the last frame of an exported symbol of a built movie on a stage
// of WIDTH x HEIGHT into a PNG: the build makes the game's splash pictures
// (branding/) from their movie source this way.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gallery/Sheet.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: splashshot MOVIE.reel SYMBOL OUT.png WIDTH HEIGHT\n");
        return 2;
    }
    const std::string path = argv[1], symbol = argv[2], out = argv[3];
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "splashshot: the size %s x %s is no size\n", argv[4], argv[5]);
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto movie = in ? rt::ArtMovie::load(bytes.data(), bytes.size(), path, &why) : nullptr;
    if (!movie) {
        std::fprintf(stderr, "splashshot: %s: %s\n", path.c_str(), in ? why.c_str() : "cannot be read");
        return 1;
    }
    rt::Log::setEchoToStderr(false);
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    auto clip = movie->createClip(symbol);
    if (!clip) {
        std::fprintf(stderr, "splashshot: %s has no clip %s\n", path.c_str(), symbol.c_str());
        return 1;
    }
    clip->gotoAndStop(clip->totalFrames());
    auto sheet = std::make_shared<rt::Sprite>();
    sheet->addChild(clip);
    if (!gallery::saveSheet(runtime, sheet, width, height, out)) {
        std::fprintf(stderr, "splashshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
