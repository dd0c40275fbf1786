/*
 * Turns a host's name=value words into a map of movie parameters and keeps one such map as a
 * service of the current context, so setCurrent changes what later readers of that context see.
 */
#include "platform/services/HostParameters.h"

#include "platform/core/Context.h"

namespace rt {

HostParameters HostParameters::fromWords(const std::vector<std::string>& words) {
    HostParameters p;
    for (const auto& w : words) {
        if (w.empty() || w[0] == '-') continue;  // options are not parameters
        const std::size_t eq = w.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        // Only the first '=' splits: "url=a?b=c" stores "a?b=c" under "url", and "name=" stores an
        // empty value.
        p.values_[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return p;
}

HostParameters HostParameters::fromArgs(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        if (argv[i]) words.emplace_back(argv[i]);
    return fromWords(words);
}

std::optional<std::string> HostParameters::get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

HostParameters& HostParameters::current() { return Context::current().service<HostParameters>(); }

void HostParameters::setCurrent(HostParameters p) { current() = std::move(p); }

}  // namespace rt
