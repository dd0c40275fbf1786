/*
 * Builds one shared ArtSpace on first call, with findFarmContract as its symbol lookup.
 */
#include "screens/farm/FarmArtFactory.h"

#include "screens/farm/FarmArtContract.h"

namespace farmart {

const mainart::ArtSpace& farmArtSpace() {
    static const mainart::ArtSpace space{&findFarmContract, "FarmArtRoot", "wallow_LRG", "Farm art"};
    return space;
}

}  // namespace farmart
