#pragma once
// The environment that the system's preferred languages come from
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), set for one test and put back
// afterwards. Names left out are unset; with none set the device reports no
// list of languages.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace shelltest {

using Env = std::map<std::string, std::string>;

class SystemLanguages {
public:
    explicit SystemLanguages(const Env& values) {
        for (const char* name : kNames) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::unsetenv(name);
        }
        for (auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~SystemLanguages() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    SystemLanguages(const SystemLanguages&) = delete;
    SystemLanguages& operator=(const SystemLanguages&) = delete;

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace shelltest
