#pragma once
// The program's own art movie (program.reel, beside the binary): the
// built-in splash picture and the ad art. Its exported symbols become the
// application's own classes (mApp::getClass finds them), and its authored
// size is the size the game is drawn for when the stage scales.
//
// Loaded once per services context; without the file the program runs on
// with one log line and no own symbols.
#include <memory>
#include <string>

namespace rt {
class ArtMovie;
}

class ProgramMovie {
public:
    // Loads the movie from the install folder (once per context) and
    // registers its symbols. Returns the movie, or null when it is missing.
    static std::shared_ptr<rt::ArtMovie> ensureLoaded();
    // The authored size of the loaded movie; 760 x 540 without it.
    static int authoredWidth();
    static int authoredHeight();
};
