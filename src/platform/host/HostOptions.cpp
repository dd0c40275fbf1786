/*
 * Reads the command line into HostOptions and puts a device profile in force. Words are taken from
 * left to right and reading stops at the first one that is not accepted, leaving the options half
 * filled, so a caller must check ok() before using them. A repeated option keeps its last value,
 * while name=value words are all kept in order and searched from the back.
 */
#include "platform/host/HostOptions.h"

#include <charconv>

#include "platform/core/Stage.h"

namespace rt {

namespace {

// The whole text must be the number: "12px" stops at the p and fails, as do an empty text, a
// leading plus or blank, and a value too large for int. After a failure out may still have been
// written, as with the 12 here, so it must not be used.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseSeed(const std::string& s, uint64_t& out) {
    // Digits only, so a sign is refused at once. One more than the largest seed,
    // 18446744073709551616, is out of range for from_chars and fails too.
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseSize(const std::string& s, int& w, int& h) {
    // "640x480" splits at index 3 into 640 and 480. A second x stays in the height, "480x2", which
    // parseInt refuses, and "x480" fails on its empty width.
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    if (!parseInt(s.substr(0, x), w) || !parseInt(s.substr(x + 1), h)) return false;
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

}  // namespace

std::string HostOptions::parameter(const std::string& name, const std::string& fallback) const {
    // Searching from the back makes the later word win: after a=1 a=2 the value of a is 2.
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
        if (it->first == name) return it->second;
    return fallback;
}

bool HostOptions::hasParameter(const std::string& name) const {
    for (auto& p : parameters)
        if (p.first == name) return true;
    return false;
}

HostOptionsResult parseHostOptions(int argc, const char* const* argv) {
    std::vector<std::string> words;
    // The program's name at index 0 is left out. A null argument becomes an empty word, which the
    // parser then reports as unexpected.
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
    return parseHostOptions(words);
}

HostOptionsResult parseHostOptions(const std::vector<std::string>& words) {
    HostOptionsResult r;
    HostOptions& o = r.options;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Options that take a value accept "--opt VALUE" and "--opt=VALUE".
        std::string name = w, inlineValue;
        bool hasInline = false;
        if (w.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so --script=a=b names the file "a=b".
            auto eq = w.find('=');
            if (eq != std::string::npos) {
                name = w.substr(0, eq);
                inlineValue = w.substr(eq + 1);
                hasInline = true;
            }
        }
        // An inline value leaves the next word alone. Otherwise the next word is taken whatever it
        // looks like, and i moves past it so that the loop does not read it again: in "--frames
        // -3" the -3 arrives as a value and fails the range check, not as an unknown option.
        auto value = [&](std::string& out) -> bool {
            if (hasInline) { out = inlineValue; return true; }
            if (i + 1 >= words.size()) { r.error = name + " needs a value"; return false; }
            out = words[++i];
            return true;
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            // Reading goes on, so a bad word after --help still gives an error.
            o.help = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--script") {
            if (!value(v)) return r;
            if (v.empty()) { r.error = "--script needs a file name"; return r; }
            o.scriptPath = v;
        } else if (name == "--screenshot") {
            if (!value(v)) return r;
            if (v.empty()) { r.error = "--screenshot needs a file name"; return r; }
            o.screenshotPath = v;
        } else if (name == "--frames") {
            if (!value(v)) return r;
            int n = 0;
            if (!parseInt(v, n) || n < 0) { r.error = "--frames wants a count of 0 or more, not '" + v + "'"; return r; }
            o.frames = n;
        } else if (name == "--profile") {
            if (!value(v)) return r;
            if (!Capabilities::parseProfile(v, o.profile)) {
                r.error = "unknown profile '" + v +
                          "' (desktop, android-phone, android-tablet, iphone, ipad, dual-screen)";
                return r;
            }
        } else if (name == "--size") {
            if (!value(v)) return r;
            int sw = 0, sh = 0;
            if (!parseSize(v, sw, sh)) { r.error = "--size wants WIDTHxHEIGHT (1 to 8192), not '" + v + "'"; return r; }
            o.size = std::make_pair(sw, sh);
        } else if (name == "--seed") {
            if (!value(v)) return r;
            uint64_t seed = 0;
            if (!parseSeed(v, seed)) {
                r.error = "--seed wants a whole number from 0 to 18446744073709551615, not '" + v + "'";
                return r;
            }
            o.seed = seed;
        } else if (w.rfind("-", 0) == 0) {
            r.error = "unknown option '" + w + "'";
            return r;
        } else if (auto eq = w.find('='); eq != std::string::npos && eq > 0) {
            // Words with a leading dash were handled above, so "-x=1" never becomes a parameter.
            // The name must not be empty, but the value may be, and it may hold further equals
            // signs: "a=b=c" stores a with "b=c".
            o.parameters.emplace_back(w.substr(0, eq), w.substr(eq + 1));
        } else {
            r.error = "unexpected word '" + w + "' (host parameters are name=value)";
            return r;
        }
    }
    // A script only makes sense without a window.
    if (!o.scriptPath.empty()) o.headless = true;
    return r;
}

std::string hostUsage(const std::string& program) {
    // This text is kept by hand; a new option in parseHostOptions needs its line here too.
    return "usage: " + program + " [options] [name=value ...]\n"
           "  --headless          no window: run on a manual clock and render on demand\n"
           "  --script FILE       run the input script in FILE (implies --headless)\n"
           "  --screenshot FILE   write a PNG of the stage when the run ends\n"
           "  --frames N          frames to run (headless default 1; in a window, quit after N)\n"
           "  --profile NAME      device profile: desktop, android-phone, android-tablet,\n"
           "                      iphone, ipad, dual-screen\n"
           "  --size WxH          window or screenshot size in pixels\n"
           "  --seed N            seed of the random source, for a repeatable run\n"
           "                      (default: taken from the clock)\n"
           "  --help              this text\n"
           "  name=value          host parameters for the movie\n";
}

void applyDeviceProfile(DeviceProfile profile, Stage& stage) {
    Capabilities c = Capabilities::forProfile(profile);
    // The assignment replaces the whole report in force, and the stage's flags below come from the
    // same copy, so the two agree.
    Capabilities::current() = c;
    stage.hasMouseCursor = c.hasMouseCursor;
    stage.hasTouchScreen = c.touchscreenType != "none";
    stage.setSupportsOrientationChange(c.supportsOrientationChange);
}

}  // namespace rt
