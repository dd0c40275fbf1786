#pragma once
// Which string file the game loads at start-up, and from where.
//
// The first matching row decides:
//   "de", "es", "fr", "ne"          -> "hp.<lang>.txt?ver=1", no host
//   English on a mobile device      -> "hp.mobile.txt?ver=0", no host
//   English, no user name (offline
//   allowed)                        -> "hp.en.txt?ver=1", no host
//   English with a user name        -> "localizerFileName" or "hp.en.txt?ver=1",
//                                      under "webhost" when given
// Without a host the name is relative to the program's own folder.
//
// The two host parameters come from outside, so they are held to what they
// are for: "localizerFileName" must be a relative name that stays inside
// its folder (segments of letters, digits, ".", "_" and "-"; no "..", no
// absolute path, no scheme; an optional printable query), and "webhost"
// must be an http or https address. A value that is refused is named in
// `refused` and the default takes its place.
#include <optional>
#include <string>
#include <vector>

class StartupStringFile {
public:
    struct Inputs {
        std::string lang = "en";
        bool isMobile = false;
        bool allowOffline = true;
        std::string userName;           // host parameter "username"
        std::string localizerFileName;  // host parameter "localizerFileName"
        std::string webHost;            // host parameter "webhost"
    };
    struct Source {
        std::optional<std::string> host;  // none: the program's own folder
        std::string file;                 // with its "?ver=" query
        std::vector<std::string> refused; // one line per refused parameter
    };

    static constexpr const char* kEnglishFile = "hp.en.txt?ver=1";
    static constexpr const char* kMobileFile = "hp.mobile.txt?ver=0";

    static Source choose(const Inputs& in);

    // The start-up file of a non-English language ("hp.de.txt?ver=1"), or
    // nullopt for English and unknown codes.
    static std::optional<std::string> fileForLanguage(const std::string& lang);
    // Whether name (with its query) may be used as "localizerFileName".
    static bool isSafeFileName(const std::string& name);
    // Whether host may be used as "webhost".
    static bool isWebAddress(const std::string& host);
};
