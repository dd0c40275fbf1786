#pragma once
// Small host services: the clipboard, opening a web page, the preferred
// languages, and Unicode case mapping.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Plain-text clipboard. Uses SDL's clipboard when the host has SDL video
// running; otherwise (headless runs, tests) a clipboard inside the process.
class Clipboard {
public:
    static void setText(std::string_view text);
    static std::string text();
    static bool hasText();
    static void clear();
    // True when SDL's clipboard is the one in use.
    static bool usesSystemClipboard();
};

// Opens an http or https URL in the user's browser through xdg-open,
// started with posix_spawn (no shell, the URL is one argument). Any other
// URL (or one with blanks or control characters) is refused with a log
// line. True when the opener was started. The running runtime's loop
// collects the opener once it ends (without a runtime, the next call does).
bool openWebPage(std::string_view url);
// Tests point the opener at a program of their own; "" restores xdg-open.
void setWebPageOpenerForTesting(std::string program);

// The operating system's preferred languages, most preferred first, as
// codes such as "fr-FR": from LANGUAGE (a colon-separated list), then the
// locale of LC_ALL, LC_MESSAGES or LANG (the first one set). Nothing (no
// list) when none of these is set; an empty list when they name no
// language (only "C" or "POSIX").
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::vector<std::string>> preferredLanguages();
std::optional<std::vector<std::string>> preferredLanguages(const EnvLookup& env);

// Unicode case mapping of UTF-8 text (glib). Invalid UTF-8 is repaired
// (bad bytes become U+FFFD) before mapping, with a log line.
std::string toUpperCase(std::string_view utf8);
std::string toLowerCase(std::string_view utf8);

}  // namespace rt
