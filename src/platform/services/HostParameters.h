#pragma once
// The movie's host parameters: the stand-in for a web page's embedding
// parameters. The desktop host takes them from the `name=value` words of
// its command line; other words (options such as --headless) are not
// parameters. Names are case-sensitive; a later word replaces an earlier
// one of the same name; values are taken as written.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class HostParameters {
public:
    HostParameters() = default;
    static HostParameters fromWords(const std::vector<std::string>& words);
    static HostParameters fromArgs(int argc, const char* const* argv);  // skips argv[0]

    std::optional<std::string> get(const std::string& name) const;
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
    void remove(const std::string& name) { values_.erase(name); }
    const std::map<std::string, std::string>& all() const { return values_; }

    // The parameters of the movie, kept by the current context (empty
    // until a host sets them).
    static HostParameters& current();
    static void setCurrent(HostParameters p);

private:
    std::map<std::string, std::string> values_;
};

}  // namespace rt
