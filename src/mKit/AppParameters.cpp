// AppParameters: the table in use and the conversions of its values.
#include "mKit/AppParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "mKit/OuterLoader.h"
#include "platform/services/HostParameters.h"

namespace {
// A number as the runtime converts a text: decimal or 0x hex, blanks around
// ignored; anything else is not a number.
std::optional<double> parseNumber(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    size_t e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return 0.0;
    std::string t = text.substr(b, e - b + 1);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(t.c_str() + 2, &end, 16);
        if (*end != '\0') return std::nullopt;
        return static_cast<double>(v);
    }
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0') return std::nullopt;
    // strtod also reads "inf", "nan" and hex floats: only plain decimals count.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    return v;
}

int toInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}
}  // namespace

const AppParameters::Params& AppParameters::table() const {
    return table_ ? *table_ : rt::HostParameters::current().all();
}

std::optional<std::string> AppParameters::find(const Params& params, const std::string& name, OuterLoader* loader) {
    if (auto it = params.find(name); it != params.end()) return it->second;
    // The outer loader's value counts only when it has one.
    if (loader)
        if (std::string v = loader->getParam(name); !v.empty()) return v;
    return std::nullopt;
}

bool AppParameters::toBool(const std::string& text, bool def) {
    if (text.empty()) return def;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "false" || lower == "n" || lower == "f" || text == "0") return false;
    return true;
}

int AppParameters::toInt(const std::string& text, int def) {
    if (text.empty()) return def;
    auto n = parseNumber(text);
    return n ? toInt32(*n) : 0;
}
