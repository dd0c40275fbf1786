#include "shell/players/PlayerNames.h"

#include <glib.h>

#include <memory>
#include <set>

#include "platform/core/Log.h"

namespace players {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GlibText = std::unique_ptr<gchar, GFreeDeleter>;

// A name in the form two names compare in when letter case is ignored: the
// canonical decomposition of its full case folding, so "É" meets "é" (and
// an "e" with a combining accent), "ß" meets "SS" and "ẞ", "Ñ" meets "ñ".
// Text that is not UTF-8 folds only its ASCII letters.
std::string caselessForm(std::string_view name) {
    if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        std::string out(name);
        for (char& c : out) c = lowerAscii(c);
        return out;
    }
    GlibText nfd(g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_NFD));
    if (!nfd) return std::string(name);
    GlibText folded(g_utf8_casefold(nfd.get(), -1));
    if (!folded) return std::string(name);
    GlibText again(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFD));
    return again ? std::string(again.get()) : std::string(folded.get());
}

// Whether input is prompt with `run` characters inserted at position at.
bool insertedAt(const std::string& input, const std::string& prompt, size_t at, size_t run) {
    return input.compare(0, at, prompt, 0, at) == 0 &&
           input.compare(at + run, std::string::npos, prompt, at, std::string::npos) == 0;
}

}  // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return caselessForm(a) == caselessForm(b);
}

std::optional<size_t> findNameIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (sameNameIgnoringCase(names[i], name)) return i;
    return std::nullopt;
}

bool renameAllowed(const std::vector<std::string>& names, std::string_view name, size_t renamed) {
    if (name.empty()) return false;
    for (size_t i = 0; i < names.size(); ++i)
        if (i != renamed && sameNameIgnoringCase(names[i], name)) return false;
    return true;
}

std::vector<std::string> cleanPlayerList(std::vector<std::string> names, const std::string& defaultName) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::string& name : names) {
        if (name.empty()) {
            rt::Log::line("players: the stored player list holds an empty name; it stands for \"" + defaultName + "\"");
            name = defaultName;
        }
        if (!seen.insert(name).second) {
            rt::Log::line("players: \"" + name + "\" is listed twice; kept once, at its first place");
            continue;
        }
        out.push_back(std::move(name));
    }
    return out;
}

std::string userCharacters(const std::string& input, const std::string& prompt, std::optional<size_t> caret) {
    if (prompt.empty() || input.size() <= prompt.size()) return input;
    const size_t run = input.size() - prompt.size();
    if (caret && *caret >= run && *caret <= input.size()) {
        const size_t at = *caret - run;
        if (insertedAt(input, prompt, at, run)) return input.substr(at, run);
    }
    // No caret (or one that does not fit): the prompt intact after the
    // user's text, or before it, or the last place a run fits.
    if (insertedAt(input, prompt, 0, run)) return input.substr(0, run);
    if (insertedAt(input, prompt, prompt.size(), run)) return input.substr(prompt.size(), run);
    for (size_t at = prompt.size(); at-- > 0;)
        if (insertedAt(input, prompt, at, run)) return input.substr(at, run);
    return input;
}

}  // namespace players
