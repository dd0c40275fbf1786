/*
 * Chooses the start-up string file and its optional host from the language, the device and the
 * host parameters. choose settles other languages and mobile devices first, and only the remaining
 * English case may read the two parameters, through isSafeFileName and isWebAddress. The default
 * stands in the result before either is looked at, so a refusal only adds a line to refused.
 * Nothing is kept between calls.
 */
#include "shell/language/StartupStringFile.h"

#include <cctype>
#include <string_view>

#include "shell/StartupDetection.h"

namespace {
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}
// Excludes the blank, control characters, DEL and every byte above 0x7F, whether char is signed or
// not.
bool isPrintable(char c) { return c > 0x20 && c < 0x7F; }

// A line for the trace that shows the refused value without letting it
// break the line.
std::string quoted(const std::string& value) {
    // At most 120 characters are shown, so a value of 130 ends in "..." after its first 120.
    std::string out = "\"";
    for (char c : value.substr(0, 120)) out += isPrintable(c) || c == ' ' ? c : '?';
    if (value.size() > 120) out += "...";
    return out + "\"";
}
}  // namespace

std::optional<std::string> StartupStringFile::fileForLanguage(const std::string& lang) {
    if (lang == "de" || lang == "es" || lang == "fr" || lang == "ne") return "hp." + lang + ".txt?ver=1";
    return std::nullopt;
}

bool StartupStringFile::isSafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 256) return false;
    const auto mark = name.find('?');
    const std::string_view path = std::string_view(name).substr(0, mark);
    if (path.empty()) return false;
    size_t start = 0;
    // The <= lets a final "/" be seen: for "a/" the second round starts at 2, the size of the
    // path, finds an empty segment and refuses the name.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        // An empty segment is a leading "/" or a "//"; ".." climbs out.
        if (segment.empty() || segment == "..") return false;
        for (char c : segment)
            if (!isNameChar(c)) return false;
        start = end + 1;
    }
    if (mark != std::string::npos)
        for (char c : std::string_view(name).substr(mark + 1))
            if (!isPrintable(c) || c == '#') return false;
    return true;
}

bool StartupStringFile::isWebAddress(const std::string& host) {
    if (!shellstart::isWebAddress(host)) return false;
    const size_t rest = host.find("//") + 2;
    if (rest >= host.size() || host[rest] == '/') return false;  // no server named
    for (char c : host)
        if (!isPrintable(c)) return false;
    return true;
}

StartupStringFile::Source StartupStringFile::choose(const Inputs& in) {
    Source out;
    if (auto file = fileForLanguage(in.lang)) {
        out.file = *file;
        return out;
    }
    if (in.isMobile) {
        out.file = kMobileFile;
        return out;
    }
    out.file = kEnglishFile;
    // Without a user name the parameters are still read when offline play is not allowed.
    if (in.userName.empty() && in.allowOffline) return out;

    if (!in.localizerFileName.empty()) {
        if (isSafeFileName(in.localizerFileName)) out.file = in.localizerFileName;
        else
            out.refused.push_back("localizerFileName " + quoted(in.localizerFileName) +
                                  " refused (only a relative name inside its folder); using " + kEnglishFile);
    }
    if (!in.webHost.empty()) {
        if (isWebAddress(in.webHost)) out.host = in.webHost;
        else
            out.refused.push_back("webhost " + quoted(in.webHost) +
                                  " refused for the string file (only http or https); loading it from the "
                                  "program's folder");
    }
    return out;
}
