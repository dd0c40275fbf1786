/*
 * Checks the key tables in both directions: names to key codes, key codes to characters and back,
 * and SDL key symbols to the codes, characters and locations that key events carry. The tests are
 * tables or loops over plain functions and share no state.
 */
#include <gtest/gtest.h>

#include "platform/core/InputEvents.h"
#include "platform/host/KeyNames.h"
#include "platform/host/SdlKeys.h"

using namespace rt;

TEST(KeyNames, NamesAndCodes) {
    struct Case { const char* name; unsigned code; };
    const Case cases[] = {
        {"ENTER", 13}, {"return", 13}, {"Esc", 27}, {"escape", 27}, {"SPACE", 32}, {"a", 65},
        {"Z", 90}, {"7", 55}, {"F1", 112}, {"f12", 123}, {"LEFT", 37}, {"DOWN", 40},
        {"PAGEUP", 33}, {"DELETE", 46}, {"BACKSPACE", 8}, {"TAB", 9}, {"BACK", vk::BROWSER_BACK},
        {"CTRL", 17}, {"SHIFT", 16}, {"ALT", 18}, {"COMMA", 188}, {"112", 112}, {"27", 27},
    };
    // Letter case does not matter in names, and a number of several digits is a code: "112" gives
    // the same key as "F1". A single digit is the key itself, so "7" gives 55.
    for (const Case& c : cases) {
        unsigned code = 0;
        EXPECT_TRUE(keyCodeFromName(c.name, code)) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    // F0 and F13 lie just outside the function keys known by name, and numbers with a sign or in
    // hexadecimal are refused.
    for (const char* bad : {"", "F13", "F0", "ENTERX", "0x41", "-5", "é"}) {
        unsigned code = 0;
        EXPECT_FALSE(keyCodeFromName(bad, code)) << bad;
    }
}

TEST(KeyNames, CharactersTyped) {
    EXPECT_EQ(charCodeForKey('A', false), 'a');
    EXPECT_EQ(charCodeForKey('A', true), 'A');
    EXPECT_EQ(charCodeForKey('1', false), '1');
    EXPECT_EQ(charCodeForKey('1', true), '!');
    EXPECT_EQ(charCodeForKey(vk::NUMPAD0 + 5, false), '5');
    EXPECT_EQ(charCodeForKey(189, true), '_');
    EXPECT_EQ(charCodeForKey(vk::RETURN, false), 13u);
    // Zero means that the key types no character.
    EXPECT_EQ(charCodeForKey(vk::LEFT, false), 0u);
    EXPECT_EQ(charCodeForKey(vk::F1, false), 0u);
    EXPECT_EQ(charCodeForKey(vk::SHIFT, true), 0u);
}

TEST(KeyNames, EveryPrintableAsciiCharacterRoundTrips) {
    // Runs from the space, 32, to the tilde, 126; 127 is a control character.
    for (unsigned ch = 32; ch < 127; ++ch) {
        bool shift = false;
        // The call returns the key and sets shift to what the character needs. Both go back in
        // below, so the two tables must agree.
        unsigned code = keyCodeForChar(ch, shift);
        ASSERT_NE(code, 0u) << char(ch);
        EXPECT_EQ(charCodeForKey(code, shift), ch) << char(ch);
    }
    // Starts as true to prove that shift is cleared even when no key is found.
    bool shift = true;
    EXPECT_EQ(keyCodeForChar(0xE9, shift), 0u);
    EXPECT_FALSE(shift);
}

TEST(SdlKeys, MapsSymbolsToVirtualKeys) {
    struct Case { SDL_Keycode sym; uint16_t mod; unsigned code; unsigned ch; KeyLocation loc; };
    const Case cases[] = {
        {SDLK_a, 0, 65, 'a', KeyLocation::Standard},
        {SDLK_a, KMOD_LSHIFT, 65, 'A', KeyLocation::Standard},
        {SDLK_a, KMOD_CAPS, 65, 'A', KeyLocation::Standard},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 65, 'a', KeyLocation::Standard},
        {SDLK_2, KMOD_SHIFT, 50, '@', KeyLocation::Standard},
        {SDLK_RETURN, 0, 13, 13, KeyLocation::Standard},
        {SDLK_KP_ENTER, 0, 13, 13, KeyLocation::NumPad},
        {SDLK_KP_0, 0, 96, '0', KeyLocation::NumPad},
        {SDLK_KP_7, KMOD_SHIFT, 103, '7', KeyLocation::NumPad},
        {SDLK_KP_PLUS, 0, 107, '+', KeyLocation::NumPad},
        {SDLK_ESCAPE, 0, 27, 27, KeyLocation::Standard},
        {SDLK_LEFT, 0, 37, 0, KeyLocation::Standard},
        {SDLK_F5, 0, 116, 0, KeyLocation::Standard},
        {SDLK_LSHIFT, KMOD_LSHIFT, 16, 0, KeyLocation::Left},
        {SDLK_RCTRL, KMOD_RCTRL, 17, 0, KeyLocation::Right},
        {SDLK_RALT, 0, 18, 0, KeyLocation::Right},
        {SDLK_SEMICOLON, KMOD_SHIFT, 186, ':', KeyLocation::Standard},
        {SDLK_AC_BACK, 0, vk::BROWSER_BACK, 0, KeyLocation::Standard},
        {SDLK_VOLUMEUP, 0, 0, 0, KeyLocation::Standard},
    };
    for (const Case& c : cases) {
        SDL_Keysym k{};
        k.sym = c.sym;
        k.mod = c.mod;
        // Caps lock and shift cancel out for letters, so A with both gives 'a'. A symbol without a
        // mapping gives code 0.
        MappedKey m = mapSdlKey(k);
        EXPECT_EQ(m.keyCode, c.code) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(m.charCode, c.ch) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(m.location, c.loc) << SDL_GetKeyName(c.sym);
    }
}
