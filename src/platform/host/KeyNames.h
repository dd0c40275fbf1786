#pragma once
// Key names for scripts and the character a key types, shared by the
// headless and window hosts. Codes are the virtual-key codes of rt::vk.
#include <string>

namespace rt {

// "ENTER", "ESC", "F5", "A", "7", "PAGEUP", "BACK" ... (any case), or a
// decimal code. False for an unknown name.
bool keyCodeFromName(const std::string& name, unsigned& code);

// The character a key types on a US layout, 0 for none (arrows, F keys,
// modifiers). Numpad keys type their digit or operator.
unsigned charCodeForKey(unsigned keyCode, bool shift, bool numPad = false);

// The virtual key that types an ASCII character (0 for none) and whether
// shift is held for it.
unsigned keyCodeForChar(unsigned ch, bool& shift);

}  // namespace rt
