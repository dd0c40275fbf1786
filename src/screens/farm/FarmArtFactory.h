#pragma once
// The farm art's factory: creating a farm-art symbol by name registers its
// keyed text fields from the farm tables, and the root "FarmArtRoot"
// registers the farm's string tables ("de/wallow_LRG_de.xml" ... under
// "nl"), as the main art's root does for its own. Nothing loads them.
#include "screens/main/MainArtFactory.h"

namespace farmart {

// farmArtTables() and the dual-only forms, "FarmArtRoot", "wallow_LRG",
// "Farm art".
const mainart::ArtSpace& farmArtSpace();

// A factory over a farm-art movie.
inline mainart::MainArtFactory makeFarmArtFactory(std::shared_ptr<const rt::ArtMovie> movie,
                                                  rt::StringTableComponent& component) {
    return mainart::MainArtFactory(std::move(movie), component, farmArtSpace());
}

}  // namespace farmart
