/*
 * Turns an SDL key symbol into the runtime's key code, location and character. Runs of consecutive
 * symbols are mapped by arithmetic and the remaining keys by a table search. The resulting code,
 * not the SDL symbol, then goes to charCodeForKey, so the character follows the US layout tables
 * in KeyNames.cpp.
 */
#include "platform/host/SdlKeys.h"

#include "platform/host/KeyNames.h"

namespace rt {

namespace {

struct Entry {
    SDL_Keycode sym;
    unsigned code;
    KeyLocation loc = KeyLocation::Standard;
};

// Holds the keys that the ranges in mapSdlKey don't cover. The punctuation codes must agree with
// kPunct in KeyNames.cpp, or those keys lose their character.
constexpr Entry kTable[] = {
    {SDLK_BACKSPACE, vk::BACK}, {SDLK_TAB, vk::TAB}, {SDLK_RETURN, vk::RETURN},
    {SDLK_ESCAPE, vk::ESCAPE}, {SDLK_SPACE, vk::SPACE}, {SDLK_PAUSE, vk::PAUSE},
    {SDLK_CAPSLOCK, vk::CAPITAL}, {SDLK_PAGEUP, vk::PRIOR}, {SDLK_PAGEDOWN, vk::NEXT},
    {SDLK_END, vk::END}, {SDLK_HOME, vk::HOME}, {SDLK_LEFT, vk::LEFT}, {SDLK_UP, vk::UP},
    {SDLK_RIGHT, vk::RIGHT}, {SDLK_DOWN, vk::DOWN}, {SDLK_INSERT, vk::INSERT},
    {SDLK_DELETE, vk::DELETE_},
    {SDLK_LSHIFT, vk::SHIFT, KeyLocation::Left}, {SDLK_RSHIFT, vk::SHIFT, KeyLocation::Right},
    {SDLK_LCTRL, vk::CONTROL, KeyLocation::Left}, {SDLK_RCTRL, vk::CONTROL, KeyLocation::Right},
    {SDLK_LALT, vk::MENU, KeyLocation::Left}, {SDLK_RALT, vk::MENU, KeyLocation::Right},
    {SDLK_LGUI, 91, KeyLocation::Left}, {SDLK_RGUI, 92, KeyLocation::Right}, {SDLK_APPLICATION, 93},
    {SDLK_NUMLOCKCLEAR, 144, KeyLocation::NumPad}, {SDLK_SCROLLLOCK, 145},
    {SDLK_KP_MULTIPLY, vk::MULTIPLY, KeyLocation::NumPad}, {SDLK_KP_PLUS, vk::ADD, KeyLocation::NumPad},
    {SDLK_KP_MINUS, vk::SUBTRACT, KeyLocation::NumPad}, {SDLK_KP_PERIOD, vk::DECIMAL, KeyLocation::NumPad},
    {SDLK_KP_DIVIDE, vk::DIVIDE, KeyLocation::NumPad}, {SDLK_KP_ENTER, vk::RETURN, KeyLocation::NumPad},
    {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187}, {SDLK_COMMA, 188}, {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190}, {SDLK_SLASH, 191}, {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
    {SDLK_AC_BACK, vk::BROWSER_BACK},
};

}  // namespace

MappedKey mapSdlKey(const SDL_Keysym& key) {
    MappedKey m;
    const SDL_Keycode s = key.sym;
    if (s >= SDLK_a && s <= SDLK_z) {
        m.keyCode = 'A' + static_cast<unsigned>(s - SDLK_a);
    } else if (s >= SDLK_0 && s <= SDLK_9) {
        m.keyCode = '0' + static_cast<unsigned>(s - SDLK_0);
    } else if (s >= SDLK_F1 && s <= SDLK_F12) {
        m.keyCode = vk::F1 + static_cast<unsigned>(s - SDLK_F1);
    } else if (s >= SDLK_KP_1 && s <= SDLK_KP_9) {
        // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 0 needs its own branch below.
        // Keypad 3 is 2 past SDLK_KP_1 and gives NUMPAD0 + 3.
        m.keyCode = vk::NUMPAD0 + 1 + static_cast<unsigned>(s - SDLK_KP_1);
        m.location = KeyLocation::NumPad;
    } else if (s == SDLK_KP_0) {
        m.keyCode = vk::NUMPAD0;
        m.location = KeyLocation::NumPad;
    } else {
        for (const Entry& e : kTable)
            if (e.sym == s) { m.keyCode = e.code; m.location = e.loc; break; }
    }
    // A key found nowhere keeps both codes at 0.
    if (m.keyCode) {
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        bool upper = shift;
        // Caps lock reverses shift for letters only: with both on, A types 'a', while the 1 key
        // still types '!'.
        if (key.mod & KMOD_CAPS && m.keyCode >= 'A' && m.keyCode <= 'Z') upper = !upper;
        m.charCode = charCodeForKey(m.keyCode, m.keyCode >= 'A' && m.keyCode <= 'Z' ? upper : shift,
                                    m.location == KeyLocation::NumPad);
    }
    return m;
}

}  // namespace rt
