#pragma once
// SDL keyboard symbols to the runtime's virtual-key codes, key locations
// and character codes. Needs the SDL headers only, not a display.
#include <SDL.h>

#include "platform/core/InputEvents.h"

namespace rt {

struct MappedKey {
    unsigned keyCode = 0;  // 0: a key the runtime has no code for
    unsigned charCode = 0;
    KeyLocation location = KeyLocation::Standard;
};

MappedKey mapSdlKey(const SDL_Keysym& key);

}  // namespace rt
