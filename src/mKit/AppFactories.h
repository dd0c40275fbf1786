#pragma once
// What the layers above mKit plug into the application: the factories of
// the file loader, the debug overlay and the art loaders, and the classes of
// the application's own code. Kept by the current services context (one per
// program run, one per test), so nothing plugged in outlives its run and a
// test starts with nothing plugged in. The modules install themselves when
// the entry point (or a test fixture) asks them to.
#include <map>
#include <string>

#include "mKit/mApp.h"
#include "platform/core/Context.h"

struct AppFactories {
    mApp::FileLoaderFactory fileLoader;
    mApp::StatsPanelsFactory statsPanels;
    mApp::ArtLoaderFactory artLoader;
    std::map<std::string, SymbolClass> ownClasses;

    // The current context's.
    static AppFactories& current() { return rt::Context::current().service<AppFactories>(); }
};
