// Broken and hostile art files: every one must fail with a message or load
// into something that works; none may crash or hang. The mutations come
// from a fixed seed, so a failure is reproducible.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ArtTestUtil.h"
#include "platform/art/ArtMovie.h"
#include "platform/art/format/Manifest.h"

using namespace arttest;
using rt::ArtMovie;
using rt::art::Bytes;

namespace {

// A compact movie with every kind of timeline feature, small enough to be
// loaded thousands of times.
const char* kCompact = R"(
  <clip name="inner" export="true" stops="4">
    <label name="a" frame="1"/><label name="b" frame="4"/>
    <layer name="m" isMask="true"><key frame="1" sym="box" x="2"/></layer>
    <layer name="l" mask="m">
      <key frame="1" sym="box" name="box_mc" x="0" alpha="0.5" tween="true" ease="30">
        <filter type="glow" color="#FFD23F" blur="4"/>
      </key>
      <key frame="3" x="20" r="45" blend="screen"/>
      <key frame="4" empty="true"/>
    </layer>
  </clip>
  <clip name="outer" export="true" role="button">
    <place sym="inner" name="nor"/>
    <place sym="inner" name="ovr_mc" x="5" tint="#E8453C"/>
    <holder name="node_mc" x="3"/>
    <text name="button_txt" w="40" h="12" size="10" key="IDS_X" multiline="true">Go</text>
  </clip>
  <clip name="top" export="true" frames="5">
    <layer name="a"><key frame="1" sym="outer" name="o1" tween="true"/><key frame="5" x="9" sy="2"/></layer>
  </clip>
)";

// Builds every exported symbol and walks every clip through its frames.
void exercise(ArtMovie& m) {
    // One allowance for the whole movie, not per clip: a spliced frames="100000" would otherwise
    // turn thousands of rounds into a near hang. Once it is spent, later clips still get the short
    // playing run below.
    int budget = 400;
    for (const std::string& n : m.definitionNames()) {
        // The three calls ignore the kind of the name, so asking for a sound as a picture is
        // exercised too. A null result is fine here.
        auto obj = m.create(n);
        m.createBitmapData(n);
        m.soundBytes(n);
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj);
        // The cast of a null object is null as well, so a failed create and a symbol that is no
        // clip both end here.
        if (!clip) continue;
        for (int f = 1; f <= clip->totalFrames() && budget > 0; ++f, --budget) clip->gotoAndStop(f);
        clip->gotoAndPlay(1);
        for (int i = 0; i < 3; ++i) clip->advanceFrame();
    }
}

// Accepts two outcomes: null with a non-empty reason, or a movie that survives exercise(). The
// number i counts rounds of one generator, so replaying round i means running the earlier rounds
// first.
void loadAndCheck(const Bytes& data, const char* what, int i) {
    std::string err;
    auto m = ArtMovie::load(data.data(), data.size(), "fuzz.reel", &err);
    if (!m) {
        EXPECT_FALSE(err.empty()) << what << " " << i;
        return;
    }
    exercise(*m);
}

Bytes mutateBytes(Bytes b, std::mt19937& rng) {
    // Gives 0 to n - 1. n must be at least 1, because 0 - 1 wraps round to the largest size_t.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    int op = static_cast<int>(pick(5));
    if (b.empty()) return b;
    switch (op) {
    case 0:  // flip a few bits
        // One to eight flips. Two of them may hit the same bit and cancel out, so the result can
        // equal the input.
        for (size_t k = 1 + pick(8); k-- > 0;) b[pick(b.size())] ^= static_cast<uint8_t>(1u << pick(8));
        break;
    case 1:  // overwrite a run with random bytes
        for (size_t at = pick(b.size()), k = 1 + pick(16); k-- > 0 && at < b.size(); ++at) b[at] = static_cast<uint8_t>(pick(256));
        break;
    case 2:  // truncate
        // The new size is 0 to size - 1, so at least one byte goes and the result may be empty.
        b.resize(pick(b.size()));
        break;
    case 3: {  // insert junk
        size_t at = pick(b.size());
        Bytes junk(1 + pick(32));
        for (auto& j : junk) j = static_cast<uint8_t>(pick(256));
        b.insert(b.begin() + at, junk.begin(), junk.end());
        break;
    }
    default: {  // set a 32-bit field (sizes, offsets) to an extreme value
        // Needs a buffer longer than four bytes, or the argument of pick is 0 or wraps. The offset
        // has no alignment, hence the memcpy.
        size_t at = pick(b.size() - 4);
        uint32_t v = pick(2) ? 0xFFFFFFFFu : static_cast<uint32_t>(pick(1u << 20));
        std::memcpy(&b[at], &v, 4);
    }
    }
    return b;
}

std::string mutateText(std::string t, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Odd numbers, loose markup, and attributes using the symbol and layer names of kCompact. Real
    // names matter: sym="top" spliced into a clip that top contains makes a cycle, which a random
    // name would not.
    static const char* tokens[] = {"0", "-1", "1e9", "99999999", "nan", "\"", "<", ">", "&", "/>", "<key/>",
                                   "frame=\"2\"", "sym=\"top\"", "sym=\"inner\"", "sym=\"outer\"", "inst=\"1\"",
                                   "mask=\"l\"", "isMask=\"1\"", "tween=\"1\"", "empty", "frames=\"100000\"",
                                   "<layer name=\"x\">", "</layer>", "<clip name=\"inner\">", "export=\"1\""};
    // One to three edits. The loop ends early on empty text, where pick(0) would be out of its
    // range.
    for (size_t n = 1 + pick(3); n-- > 0 && !t.empty();) {
        size_t at = pick(t.size());
        switch (pick(4)) {
        case 0: t.insert(at, tokens[pick(std::size(tokens))]); break;
        case 1: t.erase(at, 1 + pick(12)); break;
        case 2: t[at] = static_cast<char>(pick(2) ? '0' + pick(10) : pick(128)); break;
        default: {  // duplicate a line
            // The copied piece starts with its newline and leaves out the closing one: in "\nab\n"
            // with at = 1, "\nab" goes in at 3 and gives "\nab\nab\n". If at is itself a newline,
            // s equals e and nothing is inserted; text without a newline on both sides stays as it
            // is.
            size_t s = t.rfind('\n', at), e = t.find('\n', at);
            if (s != std::string::npos && e != std::string::npos) t.insert(e, t.substr(s, e - s));
        }
        }
    }
    return t;
}

}  // namespace

TEST(ArtFuzz, MutatedContainersNeverCrash) {
    LogCapture quiet;
    const Bytes base = compileFile(sourcePath("art/test/test.xml"));
    // With an empty base each round would load nothing, be refused with a reason and pass, so the
    // test would prove nothing.
    ASSERT_FALSE(base.empty());
    // The engine's output is fixed by the C++ standard, but that of uniform_int_distribution is
    // not: another standard library may produce other mutations from this seed.
    std::mt19937 rng(20261227);
    for (int i = 0; i < 3000; ++i) loadAndCheck(mutateBytes(base, rng), "container mutation", i);
}

TEST(ArtFuzz, MutatedManifestsNeverCrash) {
    LogCapture quiet;
    const Bytes base = compileText(kCompact);
    rt::art::Entries entries;
    ASSERT_TRUE(rt::art::readContainer(base.data(), base.size(), rt::art::Limits{}, entries, nullptr));
    const Bytes& mb = entries.at(rt::art::kManifestName);
    const std::string manifest(mb.begin(), mb.end());
    std::mt19937 rng(424242);
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string t = mutateText(manifest, rng);
        // Each round starts from the compiled entries, so edits do not pile up. Packing the edited
        // manifest into a new container keeps the container itself sound, and the edit reaches the
        // manifest code.
        rt::art::Entries e = entries;
        e[rt::art::kManifestName] = Bytes(t.begin(), t.end());
        Bytes zip;
        ASSERT_TRUE(rt::art::writeContainer(e, zip, nullptr));
        std::string err;
        auto m = ArtMovie::load(zip.data(), zip.size(), "fuzz.reel", &err);
        if (!m) {
            EXPECT_FALSE(err.empty()) << i;
            continue;
        }
        ++loaded;
        exercise(*m);
    }
    // The mutations must reach the loader's own logic, not only the parser.
    EXPECT_GT(loaded, 300);
}

TEST(ArtFuzz, HostileManifestsAreRefusedWithAReason) {
    // Wraps a body in a sound root element, so a refusal comes from the body or its assets. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value.
    auto manifestZip = [](const std::string& body, const std::map<std::string, std::string>& more = {}) {
        std::string text = "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">" + body + "</reel>";
        rt::art::Entries e = {{rt::art::kManifestName, Bytes(text.begin(), text.end())}};
        for (auto& [k, v] : more) e[k] = Bytes(v.begin(), v.end());
        Bytes zip;
        EXPECT_TRUE(rt::art::writeContainer(e, zip, nullptr));
        return zip;
    };
    // c0 is empty and each later clip places the one before, so c39 nests 40 clips deep, past the
    // cap of 32.
    std::string chain;
    for (int i = 0; i < 40; ++i)
        chain += "<clip name=\"c" + std::to_string(i) + "\" frames=\"1\">" +
                 (i ? "<layer name=\"l\"><key frame=\"1\" sym=\"c" + std::to_string(i - 1) + "\" inst=\"1\"/></layer>" : "") +
                 "</clip>";
    // Twenty clips, each placing the one before ten times: 10^20 objects.
    std::string bomb = "<drawing name=\"d\" src=\"svg/d.svg\"/><clip name=\"b0\" frames=\"1\"><layer name=\"l\"><key frame=\"1\" sym=\"d\" inst=\"1\"/></layer></clip>";
    // The count grows tenfold per clip while the text grows by ten layers: b5 already stands for
    // 100000 copies of b0.
    for (int i = 1; i < 20; ++i) {
        bomb += "<clip name=\"b" + std::to_string(i) + "\" frames=\"1\">";
        for (int j = 0; j < 10; ++j)
            bomb += "<layer name=\"l" + std::to_string(j) + "\"><key frame=\"1\" sym=\"b" + std::to_string(i - 1) +
                    "\" inst=\"" + std::to_string(j + 1) + "\"/></layer>";
        bomb += "</clip>";
    }
    std::string layers;
    for (int i = 0; i < 1100; ++i) layers += "<layer name=\"l" + std::to_string(i) + "\"/>";
    std::string deepXml(5000, '<');
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"nesting beyond the cap", manifestZip(chain), "nested deeper than 32"},
        {"self placement",
         manifestZip("<clip name=\"a\" frames=\"1\"><layer name=\"l\"><key frame=\"1\" sym=\"a\" inst=\"1\"/></layer></clip>"),
         "reference cycle"},
        {"an instance bomb", manifestZip(bomb, {{"svg/d.svg", "<svg/>"}}), "would build more than 100000 objects"},
        {"billions of frames", manifestZip("<clip name=\"a\" frames=\"1000000000\"/>"), "frame count out of range"},
        {"too many layers", manifestZip("<clip name=\"a\" frames=\"1\">" + layers + "</clip>"), "too many layers"},
        {"unclosed depth", manifestZip(deepXml), "manifest: line 1"},
        {"asset not in the file", manifestZip("<drawing name=\"d\" src=\"svg/none.svg\"/>"), "missing asset"},
        {"code in the file", manifestZip("<script>run()</script>"), "unknown element <script>"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        std::string err;
        auto m = ArtMovie::load(c.data.data(), c.data.size(), "hostile.reel", &err);
        EXPECT_FALSE(m) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        // The log must carry the same reason as the caller gets, behind the label of the movie.
        EXPECT_TRUE(log.contains("Art movie hostile.reel: " + err)) << c.what;
    }
}

TEST(ArtFuzz, GarbageAndTruncationFailCleanly) {
    LogCapture log;
    const Bytes base = compileText(kCompact);
    // A bare zip end record is 22 bytes long, so 21 and 22 lie on either side of the smallest
    // possible container. Dropping just the last byte cuts into that record.
    for (size_t len : {size_t(0), size_t(1), size_t(21), size_t(22), base.size() / 2, base.size() - 1}) {
        Bytes cut(base.begin(), base.begin() + len);
        std::string err;
        EXPECT_FALSE(ArtMovie::load(cut.data(), cut.size(), "cut.reel", &err)) << len;
        EXPECT_FALSE(err.empty()) << len;
    }
    const std::string text = "this is not an art movie at all, just words";
    std::string err;
    EXPECT_FALSE(ArtMovie::load(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "words.reel", &err));
    EXPECT_TRUE(log.contains("Art movie words.reel: not a valid zip container"));
    EXPECT_FALSE(ArtMovie::load(nullptr, 0, "null.reel", &err));
}

TEST(ArtFuzz, NamesFromTheFileReachTheLogWithTheirControlCharactersEscaped) {
    // The character references decode to ESC (0x1b) and BEL (0x07) inside the name of a symbol
    // that is not defined, so the refusal has to quote that name.
    const std::string manifest = "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">"
                                 "<clip name=\"c\"><layer name=\"l\"><key frame=\"1\" sym=\"gh&#27;[2Jost&#7;bell\" "
                                 "inst=\"1\"/></layer></clip></reel>";
    rt::art::Entries e = {{rt::art::kManifestName, Bytes(manifest.begin(), manifest.end())}};
    Bytes zip;
    ASSERT_TRUE(rt::art::writeContainer(e, zip, nullptr));
    LogCapture log;
    std::string err;
    EXPECT_FALSE(ArtMovie::load(zip.data(), zip.size(), "names.reel", &err));
    // BEL is written \a here because a hex escape takes as many hex digits as follow: "\x07bell"
    // would swallow the b and the e.
    ASSERT_NE(err.find("gh\x1b[2Jost\abell"), std::string::npos) << "the caller gets the name as it is: " << err;
    EXPECT_TRUE(log.contains("gh\\x1b[2Jost\\x07bell")) << (log.lines.empty() ? "" : log.lines.back());
    // Looks through all captured lines, so a raw character in some other message fails the test
    // too.
    for (const std::string& l : log.lines) {
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
        EXPECT_EQ(l.find('\a'), std::string::npos) << l;
    }
}
