/*
 * Connects the program to its desktop: clipboard text, opening a web page, the user's languages
 * and letter case. The clipboard uses SDL once its video part is running and a string in the
 * process otherwise. A web page is handed to a separate opener program, whose process id is kept
 * until the process has been collected, by a runtime poller or by the next openWebPage call.
 * Languages come from the locale variables, and case mapping from GLib.
 */
#include "platform/services/HostBridges.h"

#include <SDL.h>
#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

extern char** environ;

namespace rt {

// ---------------------------------------------------------------- clipboard

namespace {
std::string& localClipboard() {
    static std::string text;
    return text;
}
}  // namespace

bool Clipboard::usesSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void Clipboard::setText(std::string_view text) {
    if (usesSystemClipboard()) {
        // SDL needs a terminated string, which a string_view does not promise.
        const std::string copy(text);
        if (SDL_SetClipboardText(copy.c_str()) == 0) return;
        Log::line(std::string("clipboard: SDL refused the text: ") + SDL_GetError() + "; kept in the process");
    }
    localClipboard() = std::string(text);
}

std::string Clipboard::text() {
    if (usesSystemClipboard()) {
        // SDL allocates the text, so it has to go back through SDL_free.
        std::unique_ptr<char, decltype(&SDL_free)> t(SDL_GetClipboardText(), &SDL_free);
        if (t) return std::string(t.get());
        return std::string();
    }
    return localClipboard();
}

bool Clipboard::hasText() {
    if (usesSystemClipboard()) return SDL_HasClipboardText() == SDL_TRUE;
    return !localClipboard().empty();
}

void Clipboard::clear() { setText(""); }

// ---------------------------------------------------------------- web page

namespace {
std::string& opener() {
    static std::string program;
    return program;
}
std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}
// Collects the openers that have ended, so that none stays a zombie.
void reapOpeners() {
    // With WNOHANG, waitpid gives 0 while the opener still runs, and it stays listed. The pid
    // means it was collected, and -1 that it cannot be waited for; both drop it.
    std::erase_if(children(), [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

// While openers run, a poller of the runtime collects them as they end
// (an opener hands the page to the browser and exits, or waits for it).
struct OpenerReaper {
    Registration poller;
    bool watching = false;
};
OpenerReaper& reaper() {
    static OpenerReaper r;
    return r;
}
// Rides in the poller, so it ends when the poller is released or its
// runtime goes away; then the next opener starts a new watch.
struct WatchEnd {
    ~WatchEnd() {
        reaper().watching = false;
        reaper().poller.release();
    }
};
// One watch serves all openers. With no current runtime none starts, and ended openers wait for
// the next openWebPage.
void watchOpeners() {
    Runtime* rt = Runtime::currentOrNull();
    OpenerReaper& r = reaper();
    if (!rt || r.watching) return;
    r.watching = true;
    // Held by shared_ptr, so that copies of the callback share one WatchEnd and the watch ends
    // with the last of them.
    r.poller = rt->addPoller([end = std::make_shared<WatchEnd>()] {
        reapOpeners();
        if (children().empty()) reaper().poller.release();
    });
}
}  // namespace

void setWebPageOpenerForTesting(std::string program) { opener() = std::move(program); }

bool openWebPage(std::string_view url) {
    reapOpeners();
    std::string lowered;
    for (char c : url.substr(0, 8)) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool http = lowered.starts_with("http://") || lowered.starts_with("https://");
    bool clean = !url.empty();
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) clean = false;
    const std::size_t schemeEnd = url.find("://");
    const bool hasHost = schemeEnd != std::string_view::npos && url.size() > schemeEnd + 3 &&
                         url[schemeEnd + 3] != '/';
    if (!http || !clean || !hasHost) {
        Log::line("openWebPage: refused \"" + std::string(url) + "\": only http and https addresses are opened");
        return false;
    }
    const std::string program = opener().empty() ? "xdg-open" : opener();
    std::string arg(url);
    // The address is passed as a single argument with no shell between, so characters such as &
    // and ; have no special meaning.
    char* argv[] = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so the message comes from rc, not errno.
        Log::line("openWebPage: cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    // Listed before the watch starts, since a poller that finds the list empty releases itself.
    children().push_back(pid);
    watchOpeners();
    return true;
}

// ---------------------------------------------------------------- languages

namespace {
// "fr_FR.UTF-8@euro" -> "fr-FR"; "" for C and POSIX.
std::string languageCode(std::string_view locale) {
    std::string s(locale.substr(0, locale.find_first_of(".@")));
    if (s.empty() || s == "C" || s == "POSIX") return "";
    for (char& c : s)
        if (c == '_') c = '-';
    return s;
}
}  // namespace

// With LANGUAGE="de:en_GB:de" and LANG="fr_FR.UTF-8" the result is de, en-GB, fr-FR. Nothing is
// returned when no variable has a value, but an empty list when the locale is C, so callers can
// tell the two apart.
std::optional<std::vector<std::string>> preferredLanguages(const EnvLookup& env) {
    auto value = [&](const char* name) -> std::string {
        auto v = env(name);
        return v ? *v : std::string();
    };
    const std::string language = value("LANGUAGE");
    // The first of the three that is not empty wins; a variable set to nothing counts as unset.
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_MESSAGES");
    if (locale.empty()) locale = value("LANG");
    if (language.empty() && locale.empty()) return std::nullopt;

    std::vector<std::string> out;
    auto add = [&](std::string code) {
        if (code.empty()) return;
        for (const auto& have : out)
            if (have == code) return;
        out.push_back(std::move(code));
    };
    // As gettext does, LANGUAGE is not used under the C locale.
    const std::string localeCode = languageCode(locale);
    if (!language.empty() && (locale.empty() || !localeCode.empty())) {
        std::size_t start = 0;
        while (start <= language.size()) {
            std::size_t end = language.find(':', start);
            if (end == std::string::npos) end = language.size();
            // Empty entries, as in "de::en" or after a last colon, become empty codes, which add
            // skips.
            add(languageCode(std::string_view(language).substr(start, end - start)));
            start = end + 1;
        }
    }
    add(localeCode);
    return out;
}

std::optional<std::vector<std::string>> preferredLanguages() {
    return preferredLanguages([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    });
}

// ---------------------------------------------------------------- case

namespace {
// Bad bytes are replaced first, because GLib's case functions expect valid UTF-8. The result may
// differ in length from the input: "ß" in upper case is "SS". GLib allocates its results, hence
// the g_free calls after copying.
std::string mapCase(std::string_view text, bool upper) {
    std::string valid(text);
    if (!g_utf8_validate(valid.data(), static_cast<gssize>(valid.size()), nullptr)) {
        gchar* fixed = g_utf8_make_valid(valid.data(), static_cast<gssize>(valid.size()));
        Log::line("case mapping: text is not valid UTF-8; bad bytes replaced");
        valid = fixed;
        g_free(fixed);
    }
    gchar* mapped = upper ? g_utf8_strup(valid.data(), static_cast<gssize>(valid.size()))
                          : g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
    std::string out(mapped);
    g_free(mapped);
    return out;
}
}  // namespace

std::string toUpperCase(std::string_view utf8) { return mapCase(utf8, true); }
std::string toLowerCase(std::string_view utf8) { return mapCase(utf8, false); }

}  // namespace rt
