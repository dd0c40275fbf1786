/*
 * Loads the program's own art movie on first use and registers its symbols as application classes,
 * so that code asking for a class by name gets a factory backed by the movie. The movie and the
 * note that loading was tried live in a slot of the current context, and the size getters go
 * through the same loader.
 */
#include "shell/ProgramMovie.h"

#include "mKit/ArtLoader.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/services/AppFolders.h"

namespace {

// The movie of the current context, and whether loading was tried.
struct ProgramMovieSlot {
    bool tried = false;
    std::shared_ptr<rt::ArtMovie> movie;
};

// One slot per context, so a new context loads its own movie.
ProgramMovieSlot& slot() { return rt::Context::current().service<ProgramMovieSlot>(); }

SymbolClass classOf(const std::shared_ptr<rt::ArtMovie>& movie, const std::string& name) {
    SymbolClass cls;
    cls.name = name;
    auto info = movie->describe(name);
    if (!info) return cls;
    if (info->kind == rt::art::SymbolKind::Sound) return cls;  // sounds are played by name, not made
    // The factories hold the movie by shared pointer, so it outlives the slot as long as a
    // registered class can still make objects.
    cls.newObject = [movie, name] { return movie->create(name); };
    if (info->kind == rt::art::SymbolKind::Bitmap)
        cls.newBitmapData = [movie, name](int, int) { return movie->createBitmapData(name); };
    return cls;
}

}  // namespace

std::shared_ptr<rt::ArtMovie> ProgramMovie::ensureLoaded() {
    auto& s = slot();
    if (s.tried) return s.movie;
    // Set before reading, so a missing or unreadable file is tried and logged once and later calls
    // return null.
    s.tried = true;
    const auto path = rt::AppFolders::install() / "program.reel";
    auto bytes = rt::files::readFile(path);
    if (!bytes) {
        rt::Log::line("Hogpile: the program's own movie is missing (" + path.string() +
                      "); no splash picture and no ad art");
        return nullptr;
    }
    s.movie = rt::ArtMovie::load(bytes->data(), bytes->size(), path.string());
    if (!s.movie) return nullptr;  // the loader logged the reason
    for (const auto& name : s.movie->definitionNames()) {
        SymbolClass cls = classOf(s.movie, name);
        if (cls) mApp::registerClass(name, std::move(cls));
    }
    return s.movie;
}

int ProgramMovie::authoredWidth() {
    auto m = ensureLoaded();
    return m ? static_cast<int>(m->width()) : 760;
}

int ProgramMovie::authoredHeight() {
    auto m = ensureLoaded();
    return m ? static_cast<int>(m->height()) : 540;
}
