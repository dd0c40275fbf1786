/*
 * Translates between key names, virtual-key codes and the characters a US keyboard types. A name
 * is tried as a number, then a letter, then an F key, then a table entry. The two character
 * functions run in opposite directions over the same tables of shifted digits and punctuation, so
 * an edit to either table changes both. No state is kept between calls.
 */
#include "platform/host/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/core/InputEvents.h"

namespace rt {

namespace {

struct NamedKey {
    const char* name;
    unsigned code;
};

// Names here must be upper case, since the input is upper-cased before an exact comparison. BACK
// gives the browser key; the key whose constant is vk::BACK is called BACKSPACE.
constexpr NamedKey kNamed[] = {
    {"BACKSPACE", vk::BACK}, {"TAB", vk::TAB}, {"ENTER", vk::RETURN}, {"RETURN", vk::RETURN},
    {"SHIFT", vk::SHIFT}, {"CTRL", vk::CONTROL}, {"CONTROL", vk::CONTROL}, {"ALT", vk::MENU},
    {"PAUSE", vk::PAUSE}, {"CAPSLOCK", vk::CAPITAL}, {"ESC", vk::ESCAPE}, {"ESCAPE", vk::ESCAPE},
    {"SPACE", vk::SPACE}, {"PAGEUP", vk::PRIOR}, {"PAGEDOWN", vk::NEXT}, {"END", vk::END},
    {"HOME", vk::HOME}, {"LEFT", vk::LEFT}, {"UP", vk::UP}, {"RIGHT", vk::RIGHT},
    {"DOWN", vk::DOWN}, {"INSERT", vk::INSERT}, {"DELETE", vk::DELETE_}, {"BACK", vk::BROWSER_BACK},
    {"SEMICOLON", 186}, {"EQUALS", 187}, {"COMMA", 188}, {"MINUS", 189}, {"PERIOD", 190},
    {"SLASH", 191}, {"BACKQUOTE", 192}, {"LEFTBRACKET", 219}, {"BACKSLASH", 220},
    {"RIGHTBRACKET", 221}, {"QUOTE", 222},
};

// US-layout punctuation keys: the key code, plain and shifted characters.
struct Punct {
    unsigned code;
    char plain, shifted;
};
constexpr Punct kPunct[] = {
    {186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'}, {189, '-', '_'}, {190, '.', '>'},
    {191, '/', '?'}, {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'},
    {222, '\'', '"'},
};
// Indexed by digit, so the character above 0 comes first and index 5 holds '%'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

bool keyCodeFromName(const std::string& raw, unsigned& code) {
    if (raw.empty()) return false;
    if (std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return std::isdigit(c); })) {
        if (raw.size() == 1) {  // "7" is the digit key, not code 7
            code = static_cast<unsigned>(raw[0]);
            return true;
        }
        // The whole text must parse. A number too large for unsigned fails, and so does "00",
        // because code 0 stands for no key.
        auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), code);
        return ec == std::errc() && p == raw.data() + raw.size() && code > 0;
    }
    std::string name;
    for (unsigned char c : raw) name.push_back(static_cast<char>(std::toupper(c)));
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        code = static_cast<unsigned>(name[0]);
        return true;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        // "F13" or "F5X" fails this test, falls through to the table and ends as an unknown name.
        if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 12) {
            code = vk::F1 + static_cast<unsigned>(n - 1);
            return true;
        }
    }
    for (auto& k : kNamed)
        if (name == k.name) { code = k.code; return true; }
    return false;
}

unsigned charCodeForKey(unsigned keyCode, bool shift, bool numPad) {
    if (keyCode >= 'A' && keyCode <= 'Z') return shift ? keyCode : keyCode + ('a' - 'A');
    if (keyCode >= '0' && keyCode <= '9')
        return shift && !numPad ? static_cast<unsigned>(kShiftedDigits[keyCode - '0']) : keyCode;
    if (keyCode >= vk::NUMPAD0 && keyCode <= vk::NUMPAD0 + 9) return '0' + (keyCode - vk::NUMPAD0);
    switch (keyCode) {
        case vk::MULTIPLY: return '*';
        case vk::ADD: return '+';
        case vk::SUBTRACT: return '-';
        case vk::DECIMAL: return '.';
        case vk::DIVIDE: return '/';
        case vk::SPACE: return ' ';
        case vk::RETURN: return 13;
        case vk::TAB: return 9;
        case vk::BACK: return 8;
        case vk::ESCAPE: return 27;
        case vk::DELETE_: return 127;
        default: break;
    }
    for (auto& p : kPunct)
        if (p.code == keyCode) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
    return 0;
}

unsigned keyCodeForChar(unsigned ch, bool& shift) {
    shift = false;
    if (ch >= 'a' && ch <= 'z') return ch - ('a' - 'A');
    if (ch >= 'A' && ch <= 'Z') { shift = true; return ch; }
    if (ch >= '0' && ch <= '9') return ch;
    if (ch == ' ') return vk::SPACE;
    if (ch == '\n' || ch == '\r') return vk::RETURN;
    if (ch == '\t') return vk::TAB;
    // strchr also matches the terminating zero and narrows its argument to char, so 0 and values
    // from 128 up are kept out; 0 would otherwise come back as '0' + 10. For '%' the match is 5
    // places in, giving key '5' with shift.
    if (const char* d = ch < 128 && ch ? std::strchr(kShiftedDigits, static_cast<int>(ch)) : nullptr) {
        shift = true;
        return '0' + static_cast<unsigned>(d - kShiftedDigits);
    }
    for (auto& p : kPunct) {
        if (static_cast<unsigned char>(p.plain) == ch) return p.code;
        if (static_cast<unsigned char>(p.shifted) == ch) { shift = true; return p.code; }
    }
    return 0;
}

}  // namespace rt
