// Which string file start-up loads, from where, and what host parameters
// it refuses.
#include "shell/language/StartupStringFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Inputs = StartupStringFile::Inputs;

// A row's inputs and the choice they must lead to. A host of nullopt means that none is chosen,
// even if the inputs offer one.
struct RowCase {
    const char* name;
    Inputs in;
    std::optional<std::string> host;
    std::string file;
};

// The defaults describe a start without host parameters and with offline play allowed, so a row
// names only what it is about.
Inputs make(std::string lang, bool mobile, std::string user, std::string fileParam = {}, std::string host = {},
            bool allowOffline = true) {
    Inputs in;
    in.lang = std::move(lang);
    in.isMobile = mobile;
    in.userName = std::move(user);
    in.localizerFileName = std::move(fileParam);
    in.webHost = std::move(host);
    in.allowOffline = allowOffline;
    return in;
}

TEST(StartupStringFileTest, FirstMatchingRowDecides) {
    const std::string web = "http://cdn.example.com/hogpile";
    // The order of the rules shows in rows that satisfy several of them: German wins over a user,
    // a file name and a host, and mobile English does too. With offline play not allowed, the host
    // is used even without a user.
    const std::vector<RowCase> cases = {
        {"German", make("de", false, "farmer", "x.txt", web), std::nullopt, "hp.de.txt?ver=1"},
        {"Spanish on mobile", make("es", true, ""), std::nullopt, "hp.es.txt?ver=1"},
        {"French", make("fr", false, ""), std::nullopt, "hp.fr.txt?ver=1"},
        {"Dutch", make("ne", false, ""), std::nullopt, "hp.ne.txt?ver=1"},
        {"English on mobile", make("en", true, "farmer", "x.txt", web), std::nullopt, "hp.mobile.txt?ver=0"},
        {"English, no user, webhost ignored", make("en", false, "", "x.txt", web), std::nullopt, "hp.en.txt?ver=1"},
        {"English with a user and a host", make("en", false, "farmer", "", web), web, "hp.en.txt?ver=1"},
        {"English with a user and a file", make("en", false, "farmer", "strings/hp.en.txt?ver=7", web), web,
         "strings/hp.en.txt?ver=7"},
        {"English with a user, nothing else", make("en", false, "farmer"), std::nullopt, "hp.en.txt?ver=1"},
        {"offline not allowed", make("en", false, "", "", web, false), web, "hp.en.txt?ver=1"},
    };
    for (const auto& c : cases) {
        const auto got = StartupStringFile::choose(c.in);
        EXPECT_EQ(got.file, c.file) << c.name;
        EXPECT_EQ(got.host, c.host) << c.name;
        // A parameter that a row merely ignores, such as x.txt for German, is not reported as
        // refused.
        EXPECT_TRUE(got.refused.empty()) << c.name;
    }
}

TEST(StartupStringFileTest, LocalizerFileNameStaysInsideItsFolder) {
    // Covers parent folders, absolute paths, schemes, backslashes, empty path parts, percent
    // escapes, a missing name, spaces, fragments and line breaks. The last entry has only
    // permitted letters and fails on its length of 300.
    const std::vector<std::string> refused = {
        "../hp.en.txt",     "strings/../../secret.txt", "..",          "/etc/passwd",   "file:///etc/passwd",
        "http://evil.example/x.txt", "C:\\strings\\hp.txt", "a//b.txt", "%2e%2e/x.txt",  "dir/",
        "?ver=1",           "hp en.txt",                "hp.en.txt?v=1#top", "hp.en.txt?ver=1\n",
        std::string(300, 'a'),
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(StartupStringFile::isSafeFileName(name)) << name;
        // The host is valid here, so the checks show that a refused file name falls back to the
        // default file without discarding the host.
        const auto got = StartupStringFile::choose(make("en", false, "farmer", name, "https://cdn.example.com"));
        EXPECT_EQ(got.file, "hp.en.txt?ver=1") << name;
        EXPECT_EQ(got.host, std::optional<std::string>("https://cdn.example.com")) << name;
        ASSERT_EQ(got.refused.size(), 1u) << name;
        EXPECT_NE(got.refused[0].find("localizerFileName"), std::string::npos);
        // The trace line holds no line break from the value.
        EXPECT_EQ(got.refused[0].find('\n'), std::string::npos);
    }
    // A query, a leading "./" and nested folders are all accepted.
    for (const char* name : {"hp.en.txt", "hp.custom.txt?ver=2&x=y", "./strings/hp_en-2.txt", "a/b/c.txt"})
        EXPECT_TRUE(StartupStringFile::isSafeFileName(name)) << name;
}

TEST(StartupStringFileTest, WebHostIsHttpOrHttps) {
    for (const char* host : {"ftp://cdn.example.com", "javascript:alert(1)", "file:///tmp", "http://", "https:///x",
                             "//evil.example", "cdn.example.com", "http://a b"}) {
        EXPECT_FALSE(StartupStringFile::isWebAddress(host)) << host;
        const auto got = StartupStringFile::choose(make("en", false, "farmer", "", host));
        // A refused host leaves no host at all, and the file is still the default English one.
        EXPECT_EQ(got.host, std::nullopt) << host;
        EXPECT_EQ(got.file, "hp.en.txt?ver=1") << host;
        ASSERT_EQ(got.refused.size(), 1u) << host;
        EXPECT_NE(got.refused[0].find("webhost"), std::string::npos);
    }
    // The scheme may be in capitals, and a port, a numeric host and a path are allowed.
    for (const char* host : {"http://cdn.example.com", "HTTPS://cdn.example.com/", "https://127.0.0.1:8080/games"})
        EXPECT_TRUE(StartupStringFile::isWebAddress(host)) << host;
}

TEST(StartupStringFileTest, StartUpFileOfEachLanguage) {
    EXPECT_EQ(StartupStringFile::fileForLanguage("de"), std::optional<std::string>("hp.de.txt?ver=1"));
    EXPECT_EQ(StartupStringFile::fileForLanguage("ne"), std::optional<std::string>("hp.ne.txt?ver=1"));
    // English has no fixed file here because choose() also needs to know about mobile and the
    // user: it picks hp.mobile.txt or hp.en.txt.
    EXPECT_EQ(StartupStringFile::fileForLanguage("en"), std::nullopt);
    // Dutch goes by "ne" in this program, so "nl" is an unknown language and gets no file.
    EXPECT_EQ(StartupStringFile::fileForLanguage("nl"), std::nullopt);
}

}  // namespace
