#include "shell/language/LanguageChoice.h"

#include <array>
#include <string_view>

namespace {
// The languages a saved setting or the page may choose over English.
constexpr std::array<std::string_view, 4> kChoosable = {"de", "fr", "ne", "es"};

bool isChoosable(std::string_view code) {
    for (auto c : kChoosable)
        if (c == code) return true;
    return false;
}
}  // namespace

std::string LanguageChoice::fromSystemList(const std::vector<std::string>& list, const std::string& current) {
    for (const auto& entry : list) {
        const std::string_view two = std::string_view(entry).substr(0, 2);
        // Spanish is left out on purpose: the system list never chooses it.
        if (two == "en" || two == "fr" || two == "de") return std::string(two);
        if (two == "nl" || two == "ne") return "ne";
    }
    return current;
}

std::string LanguageChoice::withSavedSetting(const std::string& current, const std::optional<std::string>& saved) {
    if (saved && isChoosable(*saved)) return *saved;
    return current;
}

std::string LanguageChoice::withPageParameter(const std::string& current, const std::string& param) {
    if (param == "nl") return "ne";
    if (isChoosable(param)) return param;
    return current;
}
