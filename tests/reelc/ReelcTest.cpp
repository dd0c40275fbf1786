// The art compiler: sources to movies, editions, templates, diagnostics, listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Compiler.h"
#include "Expand.h"
#include "SourceDir.h"
#include "support/RunCommand.h"
#include "platform/art/format/Manifest.h"

using namespace rt::art;

namespace {

// Tests below expect exact names, counts and positions from this movie, for example star_mc at x
// 100 and 52 cards, so an edit to its art can need a matching edit here.
const std::string kTestMovie = std::string(HOGPILE_SOURCE_DIR) + "/art/test/test.xml";
const std::string kProgramMovie = std::string(HOGPILE_SOURCE_DIR) + "/art/program/program.xml";

// Loads and builds one edition for tests that look at the model and not at the container bytes.
// The checks are EXPECT, since ASSERT cannot be used in a function that returns a value, so after
// a failure the caller still goes on with whatever the movie holds. The first diagnostic is
// printed with the failure. The movie and the optional assets are copies that outlive the
// compiler.
Movie buildModel(const std::string& source, const std::string& edition, Entries* assetsOut = nullptr) {
    reelc::Compiler c;
    Movie m;
    Entries a;
    EXPECT_TRUE(c.load(source));
    EXPECT_TRUE(c.build(edition, m, a)) << (c.diagnostics().empty() ? "" : c.diagnostics()[0].text());
    if (assetsOut) *assetsOut = a;
    return m;
}

// Searches layer by layer, and within a layer key by key, so a child with several keys yields the
// earliest in that order. The result refers into the movie and is valid no longer than it: with a
// temporary movie, read the value in the same expression. A missing clip or child gives the shared
// default key, not a crash, so a wrong name shows up as a failed comparison in the caller.
const Key& firstKey(const Movie& m, const std::string& clip, const std::string& child) {
    static Key none;
    const Symbol* s = m.find(clip);
    if (!s) return none;
    for (const Layer& l : s->clip.layers)
        for (const Key& k : l.keys)
            if (k.name == child) return k;
    return none;
}

// Compiles a movie made of `body` (inside <movie>) plus extra files; returns
// the diagnostics as text, one a line ("" when it built).
std::string compileErrors(const std::string& body, const std::map<std::string, std::string>& files = {}) {
    // The directory has to live until the build is over, because sources and the files they name
    // are read from it.
    SourceDir dir;
    for (auto& [n, t] : files) dir.write(n, t);
    std::string src = dir.write("m.xml", "<movie name=\"m\">\n" + body + "\n</movie>\n");
    reelc::Compiler c;
    std::string out;
    // A failed load skips the build but not the loop below, so XML errors and build errors come
    // back the same way.
    if (c.load(src)) {
        Movie m;
        Entries a;
        c.build("standard", m, a);
    }
    for (const auto& d : c.diagnostics()) {
        std::string t = d.text();
        // Diagnostics name the file; tests compare from the file name on.
        size_t p = t.find("m.xml");
        // A diagnostic that does not mention m.xml, such as one from an included file, is kept
        // whole with its path. The newline ends each one, which lets a caller count diagnostics by
        // counting newlines.
        out += (p == std::string::npos ? t : t.substr(p)) + "\n";
    }
    return out;
}

}  // namespace

// Makes the full round trip for each edition: compile to container bytes, then read them back with
// the default limits. The name, size, root and frame rate are checked on what the reader returns,
// not on the compiler's own model.
TEST(Reelc, BuildsEveryEditionOfTheTestMovieValid) {
    reelc::Compiler c;
    ASSERT_TRUE(c.load(kTestMovie));
    EXPECT_EQ(c.movieName(), "reeltest");
    std::vector<std::string> names;
    for (const auto& e : c.editions()) names.push_back(e.name + "=" + e.suffix);
    // Comparing the whole list fixes the order and number of editions as well as the names. The
    // standard edition has no suffix, so its entry ends at the equals sign.
    EXPECT_EQ(names, (std::vector<std::string>{"standard=", "large=_LRG", "dual=_Bipane"}));
    for (const auto& e : c.editions()) {
        Bytes bytes;
        ASSERT_TRUE(c.buildContainer(e.name, bytes)) << e.name;
        LoadedMovie lm;
        std::string err;
        ASSERT_TRUE(readMovie(bytes.data(), bytes.size(), Limits{}, lm, &err)) << e.name << ": " << err;
        EXPECT_EQ(lm.movie.edition, e.name);
        EXPECT_EQ(lm.movie.width, e.width);
        EXPECT_EQ(lm.movie.height, e.height);
        EXPECT_EQ(lm.movie.root, "TestRoot");
        EXPECT_EQ(lm.movie.fps, 24);
    }
}

TEST(Reelc, OutputIsTheSameOnEveryBuildAndInEveryTimeZone) {
    // The checks inside are EXPECT, so a failed build still returns and the test runs on to the
    // lines that restore the time zone for the tests after it.
    auto build = [] {
        reelc::Compiler c;
        Bytes b;
        EXPECT_TRUE(c.load(kTestMovie));
        EXPECT_TRUE(c.buildContainer("large", b));
        return b;
    };
    const char* oldTz = std::getenv("TZ");
    // The text is copied at once because setenv may invalidate the pointer that getenv returned.
    // After this, oldTz serves only to tell whether the variable was set.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ reliably only after tzset, so each change of the
    // variable is followed by this call.
    tzset();
    Bytes a = build();
    Bytes b = build();
    // POSIX offsets count westward, so the minus sign puts the zone east of UTC. At any moment
    // after 10:00 UTC its local date is already the next day, which would show in any local date
    // written into the output.
    setenv("TZ", "<+14>-14", 1);  // fourteen hours east, as a POSIX rule
    tzset();
    Bytes c = build();
    // An unset variable is removed again and not set to an empty string, because the two can mean
    // different zones.
    if (oldTz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    // Two failed builds would both be empty and compare equal, so the comparisons below mean
    // something only with this check.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

// Builds the same source twice and compares matching places in both models. Scaled values are
// compared with a tolerance, since they went through a multiplication; values that must not change
// are compared exactly.
TEST(Reelc, EditionsScaleGeometryButNotProportions) {
    Movie std_ = buildModel(kTestMovie, "standard");
    Movie lrg = buildModel(kTestMovie, "large");
    const double s = lrg.scale;
    // The ratio of the two widths, about 1.3474. The decimal point matters: 1024 / 760 in integers
    // would be 1.
    EXPECT_NEAR(s, 1024.0 / 760, 1e-6);
    // Key positions scale, scale factors, rotation and alpha do not.
    const Symbol* a = std_.find("TimelineClip");
    const Symbol* b = lrg.find("TimelineClip");
    ASSERT_TRUE(a && b);
    // The same layer and key index can be used in both models because the edition changes sizes
    // and not the structure of this clip.
    const Key& ka = a->clip.layers[1].keys[1];
    const Key& kb = b->clip.layers[1].keys[1];
    EXPECT_NEAR(kb.xf.x, ka.xf.x * s, 1e-6);
    EXPECT_NEAR(kb.xf.y, ka.xf.y * s, 1e-6);
    EXPECT_EQ(kb.xf.scaleX, ka.xf.scaleX);
    EXPECT_EQ(kb.xf.rotation, ka.xf.rotation);
    EXPECT_EQ(kb.alpha, ka.alpha);
    // Shadows and blurs scale with the drawing.
    const Filter& fa = a->clip.layers[0].keys[0].filters.at(0);
    const Filter& fb = b->clip.layers[0].keys[0].filters.at(0);
    EXPECT_NEAR(fb.distance, fa.distance * s, 1e-6);
    EXPECT_NEAR(fb.blurX, fa.blurX * s, 1e-6);
    // Text geometry and type size.
    const Symbol* ta = std_.find(firstKey(std_, "TextSampler", "title_txt").symbol);
    const Symbol* tb = lrg.find(firstKey(lrg, "TextSampler", "title_txt").symbol);
    ASSERT_TRUE(ta && tb);
    EXPECT_NEAR(tb->text.size, ta->text.size * s, 1e-6);
    EXPECT_NEAR(tb->text.width, ta->text.width * s, 1e-6);
    // Drawings and shared JPEG pictures are shown at the edition's scale;
    // shared PNG pictures are resampled to it.
    EXPECT_NEAR(lrg.find("star")->asset.scale, s, 1e-9);
    // A scale of s means that the stored picture is enlarged when shown. For prtSpark below the
    // pixels already have the edition's size, so its scale stays 1; using s there too would
    // enlarge it twice.
    EXPECT_NEAR(lrg.find("tentPhoto")->asset.scale, s, 1e-9);
    EXPECT_EQ(lrg.find("prtSpark")->asset.scale, 1);
    EXPECT_EQ(std_.find("star")->asset.scale, 1);
    // A value given for one edition wins there, and only there.
    EXPECT_EQ(firstKey(std_, "EditionClip", "star_mc").xf.x, 100);
    // The edition's own value replaces 100 before scaling, so it is still in authored units: 150 *
    // 1024 / 760 is about 202.1. Dual has no value of its own here and gets 100 * 838 / 760, about
    // 110.26.
    EXPECT_NEAR(firstKey(lrg, "EditionClip", "star_mc").xf.x, 150 * s, 1e-6);
    EXPECT_NEAR(firstKey(buildModel(kTestMovie, "dual"), "EditionClip", "star_mc").xf.x, 100 * 838.0 / 760, 1e-3);
}

// Checks what templates and repeats produced by looking up each expected name, so a gap in a
// family is reported with the rank and suit that are missing.
TEST(Reelc, TemplatesAndRepeatsMakeWholeFamilies) {
    Entries assets;
    Movie m = buildModel(kTestMovie, "standard", &assets);
    int cards = 0;
    for (const char* suit : {"h", "d", "c", "s"})
        for (const char* rank : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}) {
            // The name is put together as rank and then suit, so the ten of spades is card10s.
            const Symbol* s = m.find(std::string("card") + rank + suit);
            ASSERT_TRUE(s) << rank << suit;
            EXPECT_TRUE(s->exported);
            EXPECT_EQ(s->clip.layers.at(0).keys.at(0).name, "face_mc");
            ++cards;
        }
    // Four suits times thirteen ranks. A missing card has already ended the test at the ASSERT
    // above, so this guards the loops themselves.
    EXPECT_EQ(cards, 52);
    // Each face's SVG carries its own rank and the ink of its suit.
    auto svgOfSymbol = [&](const std::string& name) {
        // The symbol's asset.src is the key into the assets of the same build. at() throws when
        // the entry is missing, which fails the test and adds no empty entry.
        const Bytes& b = assets.at(m.find(name)->asset.src);
        return std::string(b.begin(), b.end());
    };
    std::string qh = svgOfSymbol("cardFaceQh"), tenS = svgOfSymbol("cardFace10s");
    // The angle brackets tie the match to text between two tags, so a Q inside an attribute or an
    // id does not count.
    EXPECT_NE(qh.find(">Q<"), std::string::npos);
    EXPECT_NE(qh.find("#D32F2F"), std::string::npos);
    EXPECT_NE(tenS.find(">10<"), std::string::npos);
    EXPECT_NE(tenS.find("#212121"), std::string::npos);
    // Language forms; the dual edition alone has the French one.
    EXPECT_TRUE(m.find("signEN") && m.find("signDE"));
    // The clip must be absent from the standard model and not just hidden. The next line builds
    // the dual edition to show that the source does have it.
    EXPECT_FALSE(m.find("signFR"));
    EXPECT_TRUE(buildModel(kTestMovie, "dual").find("signFR"));
    const Symbol* de = m.find(firstKey(m, "signDE", "word_txt").symbol);
    ASSERT_TRUE(de);
    EXPECT_EQ(de->text.text, "Willkommen");
    EXPECT_EQ(de->text.regKey, "IDS_SIGN_DE");
}

// Follows style values to the two places they end up: fields of the text symbols, and the bytes of
// generated or substituted SVG files.
TEST(Reelc, StyleReachesSymbols) {
    Entries assets;
    Movie m = buildModel(kTestMovie, "standard", &assets);
    const Symbol* title = m.find(firstKey(m, "TextSampler", "title_txt").symbol);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text.font, "DejaVu Sans");
    EXPECT_EQ(title->text.size, 24);
    EXPECT_TRUE(title->text.bold);
    EXPECT_EQ(title->text.color, 0x3B2A1Au);
    // An attribute beside the style overrides it.
    const Symbol* score = m.find(firstKey(m, "TextSampler", "score_hdr").symbol);
    // The colour differs from the title's, and the same value turns up as #FFD23F in the star
    // drawing below, so both notations have to stay in step with the palette.
    EXPECT_EQ(score->text.color, 0xFFD23Fu);
    EXPECT_EQ(score->text.align, "right");
    // The html default text keeps its markup.
    const Symbol* body = m.find(firstKey(m, "TextSampler", "body_txt").symbol);
    EXPECT_TRUE(body->text.html);
    EXPECT_NE(body->text.text.find("<b>fair</b>"), std::string::npos);
    // Colours inside SVG files and shape parameters come from the palette.
    const Bytes& star = assets.at(m.find("star")->asset.src);
    EXPECT_NE(std::string(star.begin(), star.end()).find("#FFD23F"), std::string::npos);
    const Bytes& panel = assets.at(m.find("panelSky")->asset.src);
    std::string p(panel.begin(), panel.end());
    EXPECT_NE(p.find("#8FD3F4"), std::string::npos);
    EXPECT_NE(p.find("width=\"197\""), std::string::npos);  // ${w - 3} with w = 200
    // An effect expands into its filters.
    const Key& bg = firstKey(m, "TimelineClip", "bg_mc");
    // ASSERT, because the next line indexes the list and an empty one must end the test first.
    ASSERT_EQ(bg.filters.size(), 1u);
    EXPECT_EQ(bg.filters[0].alpha, 0.3);
}

// Guards the names, kinds and roles that the program movie has to offer. Renaming one of these
// symbols in the art fails here.
TEST(Reelc, TheProgramMovieHoldsTheProgramsOwnSymbols) {
    reelc::Compiler c;
    ASSERT_TRUE(c.load(kProgramMovie));
    ASSERT_EQ(c.editions().size(), 1u);
    Movie m;
    Entries a;
    ASSERT_TRUE(c.build("standard", m, a));
    EXPECT_EQ(m.width, 760);  // the edition choice reads this authored width
    for (const char* n : {"splash", "adClosePH", "adTimer", "adBG"}) {
        ASSERT_TRUE(m.find(n)) << n;
        EXPECT_TRUE(m.find(n)->exported) << n;
    }
    EXPECT_EQ(m.find("splash")->kind, SymbolKind::Bitmap);
    EXPECT_EQ(m.find("adClosePH")->clip.role, ClipRole::Button);
    // The timer's text is reached through its key in adTimer, so this also checks that the clip
    // has a child named timer_txt.
    EXPECT_EQ(m.find(firstKey(m, "adTimer", "timer_txt").symbol)->kind, SymbolKind::Text);
}

// Each case is a small movie with one mistake. The table gives the body, the extra files it needs
// and a piece of the message that must come out.
TEST(Reelc, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string body;
        std::map<std::string, std::string> files;
        std::string expected;  // a piece of the first diagnostic, from "m.xml:" on
    };
    // Cases whose mistake lies elsewhere need a drawing that compiles, so that its own errors do
    // not get in the way.
    const std::string svg = svgOf(10, 10);
    const std::vector<Case> cases = {
        {"unknown symbol", "<clip name=\"a\">\n<place sym=\"ghost\"/></clip>", {}, "m.xml:3: unknown symbol \"ghost\""},
        {"unknown template", "<use template=\"nope\"/>", {}, "m.xml:2: unknown template \"nope\""},
        {"missing parameter", "<template name=\"t\" params=\"a b\"><var name=\"x\" value=\"${a}\"/></template>\n<use template=\"t\" a=\"1\"/>",
         {}, "m.xml:3: template \"t\" needs b="},
        {"undefined variable", "<clip name=\"a\">\n\n<place sym=\"${what}\"/></clip>", {}, "m.xml:4: in sym: undefined variable \"what\""},
        {"bad number", "<drawing name=\"d\" src=\"d.svg\"/>\n<clip name=\"a\"><place sym=\"d\" x=\"ten\"/></clip>", {{"d.svg", svg}},
         "m.xml:3: bad number in x=\"ten\""},
        {"unknown attribute", "<clip name=\"a\" colour=\"red\"/>", {}, "m.xml:2: unknown attribute \"colour\""},
        {"unknown element", "<clip name=\"a\"/>\n<script/>", {}, "m.xml:3: unknown element <script>"},
        {"duplicate symbol", "<clip name=\"a\"/>\n<clip name=\"a\"/>", {}, "m.xml:3: symbol \"a\" already defined at"},
        {"reference cycle", "<clip name=\"a\"><place sym=\"b\"/></clip>\n<clip name=\"b\"><place sym=\"a\"/></clip>", {},
         "reference cycle"},
        {"missing file", "<drawing name=\"d\" src=\"nothere.svg\"/>", {}, "m.xml:2: cannot read"},
        {"broken svg", "<drawing name=\"d\" src=\"d.svg\"/>", {{"d.svg", "<svg><rect></svg>"}}, "m.xml:2: d.svg: SVG line 1"},
        {"svg without size", "<drawing name=\"d\" src=\"d.svg\"/>", {{"d.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}},
         "needs width and height"},
        {"svg reaching outside", "<drawing name=\"d\" src=\"d.svg\"/>",
         {{"d.svg", "<svg width=\"4\" height=\"4\"><image href=\"/etc/passwd\"/></svg>"}}, "external reference"},
        {"svg dangling id", "<drawing name=\"d\" src=\"d.svg\"/>",
         {{"d.svg", "<svg width=\"4\" height=\"4\"><rect fill=\"url(#g)\"/></svg>"}}, "undefined id \"#g\""},
        {"unknown shape", "<drawing name=\"d\" shape=\"blob\"/>", {}, "m.xml:2: unknown shape \"blob\""},
        {"shape parameter", "<shape name=\"s\" w=\"1\"><svg width=\"${w}\" height=\"1\"/></shape>\n<drawing name=\"d\" shape=\"s\" h=\"3\"/>",
         {}, "m.xml:3: shape \"s\" has no parameter \"h\""},
        {"mask layer", "<drawing name=\"d\" src=\"d.svg\"/><clip name=\"a\">\n<layer name=\"x\" mask=\"y\"><key sym=\"d\"/></layer></clip>",
         {{"d.svg", svg}}, "m.xml:3: mask layer \"y\" does not exist"},
        {"keys out of order",
         "<drawing name=\"d\" src=\"d.svg\"/><clip name=\"a\"><layer><key frame=\"5\" sym=\"d\"/>\n<key frame=\"3\"/></layer></clip>",
         {{"d.svg", svg}}, "m.xml:3: key at frame 3 does not come after frame 5"},
        {"continuing nothing", "<clip name=\"a\"><layer>\n<key frame=\"2\" x=\"1\"/></layer></clip>", {}, "m.xml:3: key without sym"},
        {"same name twice", "<drawing name=\"d\" src=\"d.svg\"/>\n<clip name=\"a\"><place sym=\"d\" name=\"x\"/><place sym=\"d\" name=\"x\"/></clip>",
         {{"d.svg", svg}}, "m.xml:3: clip \"a\" shows two children named \"x\" at frame 1"},
        {"too few frames", "<clip name=\"a\" frames=\"2\">\n<label name=\"l\" frame=\"5\"/></clip>", {}, "has 2 frames but uses frame 5"},
        {"duplicate label", "<clip name=\"a\"><label name=\"l\" frame=\"1\"/>\n<label name=\"l\" frame=\"2\"/></clip>", {},
         "m.xml:3: label \"l\" defined twice"},
        {"text as a button state", "<clip name=\"b\" role=\"button\">\n<text name=\"nor\"/></clip>", {}, "state \"nor\" is a text field"},
        {"not a picture", "<bitmap name=\"p\" src=\"p.png\"/>", {{"p.png", "GIF89a......."}}, "m.xml:2: p.png: not a PNG or JPEG"},
        {"broken PNG", "<bitmap name=\"p\" src=\"p.png\"/>", {{"p.png", std::string("\x89PNG\r\n\x1a\n", 8) + "junkjunk"}},
         "m.xml:2: p.png: the PNG does not decode"},
        {"not a sound", "<sound name=\"s\" src=\"s.wav\"/>", {{"s.wav", "ID3............"}}, "not a WAV or OGG"},
        {"placed sound", "<sound name=\"s\" src=\"s.ogg\"/>\n<clip name=\"a\"><place sym=\"s\"/></clip>", {{"s.ogg", "OggS\1\2\3\4\5"}},
         "m.xml:3: a sound (\"s\") cannot be placed"},
        {"include cycle", "<include src=\"inc.xml\"/>", {{"inc.xml", "<style><include src=\"inc.xml\"/></style>"}}, "includes itself"},
        {"include error names its own file", "<include src=\"inc.xml\"/>", {{"inc.xml", "<style>\n\n<colour/></style>"}},
         "inc.xml:3: unknown element <colour>"},
        {"unknown font style", "<clip name=\"a\">\n<text name=\"t\" style=\"fancy\"/></clip>", {}, "m.xml:3: unknown font style \"fancy\""},
        {"unknown effect", "<drawing name=\"d\" src=\"d.svg\"/>\n<clip name=\"a\"><place sym=\"d\" effect=\"sparkle\"/></clip>",
         {{"d.svg", svg}}, "m.xml:3: unknown effect \"sparkle\""},
        {"recursive template", "<template name=\"t\"><use template=\"t\"/></template>\n<use template=\"t\"/>", {}, "nested deeper than"},
        {"huge repeat", "<repeat var=\"i\" from=\"1\" to=\"100000\"/>", {}, "repeat of more than"},
        {"bad XML", "<clip name=\"a\">", {}, "m.xml:3: XML error: Start-end tags mismatch"},
    };
    // Shows that the wrapper alone gives no diagnostics, so whatever a case reports comes from its
    // own body.
    EXPECT_EQ(compileErrors("<var name=\"x\" value=\"1\"/>"), "") << "a clean movie";
    for (const Case& c : cases) {
        std::string got = compileErrors(c.body, c.files);
        // The piece is looked for in all the diagnostics of the case together, so further messages
        // beside it do not fail the case.
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.what << ":\n" << got;
        EXPECT_FALSE(got.empty()) << c.what;
    }
}

// The repeat makes clips c1 to c20, and each of them places the same unknown symbol from the same
// source line.
TEST(Reelc, ATemplateUsedManyTimesReportsItsProblemOnce) {
    std::string got = compileErrors(
        "<template name=\"t\" params=\"i\"><clip name=\"c${i}\"><place sym=\"ghost\"/></clip></template>\n"
        "<repeat var=\"i\" from=\"1\" to=\"20\"><use template=\"t\" i=\"${i}\"/></repeat>");
    // compileErrors ends each diagnostic with one newline, so the count is the number of
    // diagnostics. Exactly 1 rules out both twenty repeats and silence.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 1) << got;
}

// A key without sym continues the child of the key before it and changes only the attributes it
// gives. A key with sym starts again from the defaults, even with the same symbol and name.
TEST(Reelc, ContinuingKeysInheritAndTweenOnlyWhenAsked) {
    SourceDir dir;
    dir.write("d.svg", svgOf(10, 10));
    std::string src = dir.write("m.xml", R"(<movie name="m">
      <drawing name="d" src="d.svg"/>
      <clip name="a" export="true">
        <layer name="l">
          <key frame="1" sym="d" name="x_mc" x="5" alpha="0.5" blend="screen" tween="true" ease="40"/>
          <key frame="4" y="7"/>
          <key frame="6" sym="d" name="x_mc"/>
          <key frame="8" empty="true"/>
        </layer>
      </clip></movie>)");
    Movie m = buildModel(src, "standard");
    // This refers into the movie, so m has to stay alive while the keys are used.
    const auto& keys = m.find("a")->clip.layers.at(0).keys;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(keys[0].tween);
    EXPECT_EQ(keys[0].ease, 40);
    // inst tells one placed child from another. Equal numbers mean that the child lives on across
    // the key.
    EXPECT_EQ(keys[1].inst, keys[0].inst);   // the same child goes on
    EXPECT_EQ(keys[1].xf.x, 5);              // inherited
    EXPECT_EQ(keys[1].xf.y, 7);              // changed
    EXPECT_EQ(keys[1].alpha, 0.5);
    EXPECT_EQ(keys[1].blend, "screen");
    EXPECT_FALSE(keys[1].tween);             // a tween is never inherited
    EXPECT_NE(keys[2].inst, keys[0].inst);   // sym= starts a new child
    // The third key repeats sym and name but not x, so it gets the default 0 and not the 5 of the
    // earlier child.
    EXPECT_EQ(keys[2].xf.x, 0);
    EXPECT_TRUE(keys[3].isEmpty());
    // The clip gives no frames attribute, so its length comes from the last key. The empty key at
    // frame 8 counts too.
    EXPECT_EQ(m.find("a")->clip.frames, 8);
}

// A text or holder written inside a key becomes a symbol of its own, and the key refers to it by
// name just as it would through sym.
TEST(Reelc, KeysMayHoldTextFieldsAndHolders) {
    SourceDir dir;
    std::string src = dir.write("m.xml", R"(<movie name="m">
      <clip name="a" export="true">
        <layer name="l">
          <key frame="1" x="4"><text name="a_txt" w="50" h="20" key="IDS_A">hi</text></key>
          <key frame="3" y="6"><holder name="node_mc" x="9"/></key>
        </layer>
      </clip></movie>)");
    Movie m = buildModel(src, "standard");
    const auto& keys = m.find("a")->clip.layers.at(0).keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].name, "a_txt");
    EXPECT_EQ(m.find(keys[0].symbol)->kind, SymbolKind::Text);
    EXPECT_EQ(m.find(keys[0].symbol)->text.regKey, "IDS_A");
    // The text gives no x, so the key's 4 is the position.
    EXPECT_EQ(keys[0].xf.x, 4);
    EXPECT_EQ(keys[1].name, "node_mc");
    EXPECT_EQ(m.find(keys[1].symbol)->clip.role, ClipRole::Holder);
    // Here x comes from the holder and y from the key around it. The 4 of the first key does not
    // carry over, as this key starts a new child.
    EXPECT_EQ(keys[1].xf.x, 9);
    EXPECT_EQ(keys[1].xf.y, 6);
    EXPECT_NE(keys[0].inst, keys[1].inst);
}

namespace {

int run(const std::string& cmd, std::string* output) { return testsupport::runCommand(cmd, output); }

}  // namespace

// Runs the built tool as a separate process. The exit codes checked are 0 for success, 1 for
// sources that do not compile and 2 for a wrong command line.
TEST(ReelcTool, WritesOneFilePerEditionAndReportsErrors) {
    const std::string reelc = std::string(HOGPILE_BINARY_DIR) + "/devtools/reelc/reelc";
    SourceDir dir;
    std::string out;
    // Without --edition the tool writes every edition, each named after the movie with the
    // edition's suffix. The single quotes keep paths with spaces in one argument for the shell.
    ASSERT_EQ(run("'" + reelc + "' '" + kTestMovie + "' -o '" + dir.path("all") + "'", &out), 0) << out;
    for (const char* f : {"reeltest.reel", "reeltest_LRG.reel", "reeltest_Bipane.reel"})
        EXPECT_TRUE(std::filesystem::exists(dir.path(std::string("all/") + f))) << f;
    // The output is cleared before each run so that a search below cannot be satisfied by text
    // from an earlier command.
    out.clear();
    ASSERT_EQ(run("'" + reelc + "' '" + kTestMovie + "' -o '" + dir.path("one") + "' --edition large", &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.path("one/reeltest_LRG.reel")));
    // A directory of its own is used for this run, since the files of the first run would hide
    // whether --edition limits the output.
    EXPECT_FALSE(std::filesystem::exists(dir.path("one/reeltest.reel")));
    out.clear();
    std::string bad = dir.write("bad.xml", "<movie name=\"bad\">\n<clip name=\"a\"><place sym=\"ghost\"/></clip>\n</movie>");
    EXPECT_EQ(run("'" + reelc + "' '" + bad + "' -o '" + dir.path("bad") + "'", &out), 1);
    EXPECT_NE(out.find("bad.xml:2: unknown symbol \"ghost\""), std::string::npos) << out;
    // A movie with errors must leave no file behind that a later step could take for a finished
    // one.
    EXPECT_FALSE(std::filesystem::exists(dir.path("bad/bad.reel")));
    out.clear();
    // The listing has to name files that the movie pulls in, the style sheet and the picture, so
    // that a build system can tell when to run the tool again.
    EXPECT_EQ(run("'" + reelc + "' --deps '" + kProgramMovie + "'", &out), 0);
    EXPECT_NE(out.find("style.xml"), std::string::npos) << out;
    EXPECT_NE(out.find("splash.png"), std::string::npos) << out;
    out.clear();
    // -D gives every source a variable: here, where a generated sound is.
    dir.write("gen/beep.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0'));
    // The source itself does not define genDir. The same file therefore builds with -D and fails
    // with exit code 1 in the run without it.
    std::string gen = dir.write("gen.xml", "<movie name=\"gen\">\n<sound name=\"beep\" src=\"${genDir}/beep.wav\" export=\"true\"/>\n</movie>");
    EXPECT_EQ(run("'" + reelc + "' '" + gen + "' -o '" + dir.path("gen-out") + "' -D genDir=" + dir.path("gen"), &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.path("gen-out/gen.reel")));
    out.clear();
    EXPECT_EQ(run("'" + reelc + "' '" + gen + "' -o '" + dir.path("gen-none") + "'", &out), 1);
    EXPECT_NE(out.find("genDir"), std::string::npos) << out;
    out.clear();
    // A definition with an empty name is a mistake on the command line, so it ends with 2 and not
    // with the 1 of a source error.
    EXPECT_EQ(run("'" + reelc + "' '" + gen + "' -o '" + dir.path("gen-bad") + "' -D =x", &out), 2);
    out.clear();
    EXPECT_EQ(run("'" + reelc + "'", &out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);
}

// Compares the files in the build directory byte for byte with a fresh build, so those files must
// exist and be up to date before this test runs. After a change to the compiler or the test art,
// stale files fail here.
TEST(ReelcTool, TheBuildStepMadeTheSameBytes) {
    // The movies built by the build are the ones the library makes now.
    for (auto [file, edition] : {std::pair{"reeltest.reel", "standard"}, {"reeltest_LRG.reel", "large"},
                                 {"reeltest_Bipane.reel", "dual"}}) {
        std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. Stream buffer iterators read the raw bytes and skip no white
        // space.
        Bytes built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        reelc::Compiler c;
        Bytes now;
        ASSERT_TRUE(c.load(kTestMovie));
        ASSERT_TRUE(c.buildContainer(edition, now));
        EXPECT_EQ(built, now) << file;
    }
    // For the program movie only the presence of the file is checked.
    std::ifstream program(std::string(HOGPILE_BINARY_DIR) + "/art/program.reel", std::ios::binary);
    EXPECT_TRUE(program);
}

// The lister gets container bytes, as the tool would read them from a file, and writes to the two
// streams it is given. Its return value is the exit code.
TEST(ReelcList, PrintsSymbolsLabelsAndChildren) {
    reelc::Compiler c;
    Bytes bytes;
    ASSERT_TRUE(c.load(kTestMovie));
    ASSERT_TRUE(c.buildContainer("standard", bytes));
    std::ostringstream out, err;
    EXPECT_EQ(reelc::listMovie(bytes.data(), bytes.size(), out, err), 0);
    std::string s = out.str();
    EXPECT_NE(s.find("movie 760 x 540, 24 fps, edition standard"), std::string::npos) << s;
    // Labels are written as name@frame. The newline at the end of the expected text makes sure
    // that no further label follows; the children of the button below are matched without one, so
    // more may come after them.
    EXPECT_NE(s.find("clip TimelineClip (20 frames)\n  labels: labA@1 labMid@10 labE@20\n"), std::string::npos) << s;
    EXPECT_NE(s.find("button TestButton (1 frame)\n  children: nor:drawing ovr:drawing sel:drawing dis:drawing "
                     "norOn_mc:clip"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("bitmap prtSpark"), std::string::npos);
    EXPECT_NE(s.find("sound sndClick"), std::string::npos);
    EXPECT_EQ(s.find("onFace"), std::string::npos) << "internal symbols are not listed";
    EXPECT_TRUE(err.str().empty());
}

// Control characters inside names could recolour or clear the terminal when printed. They must
// come out as visible text, in the listing as well as in error messages.
TEST(ReelcList, NamesFromTheFileCannotDriveTheTerminal) {
    // Writes the manifest by hand straight into a container, so the names reach the lister without
    // going through the compiler. The entity &#27; stands for the escape character and &#7; for
    // the bell.
    auto zipOf = [](const std::string& body) {
        const std::string text = "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">" + body + "</reel>";
        Entries e = {{kManifestName, Bytes(text.begin(), text.end())}, {"svg/a.svg", {'<', 's', 'v', 'g', '/', '>'}}};
        Bytes zip;
        EXPECT_TRUE(writeContainer(e, zip, nullptr));
        return zip;
    };
    const Bytes listed = zipOf("<drawing name=\"red&#27;[31m\" export=\"1\" src=\"svg/a.svg\"/>"
                               "<clip name=\"c\" export=\"1\" frames=\"2\"><label name=\"l&#27;]0;x&#7;\" frame=\"2\"/></clip>");
    // The key names a symbol that does not exist, so the strange name is quoted in an error
    // message and tests that path as well.
    const Bytes broken = zipOf("<clip name=\"c\"><layer name=\"l\"><key frame=\"1\" sym=\"gh&#27;[2Jost\" inst=\"1\"/></layer></clip>");
    std::ostringstream out, err;
    EXPECT_EQ(reelc::listMovie(listed.data(), listed.size(), out, err), 0);
    EXPECT_EQ(reelc::listMovie(broken.data(), broken.size(), out, err), 1);
    // Both streams collected the text of both calls, so one search covers the listing and the
    // error.
    const std::string all = out.str() + err.str();
    EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
    EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
    // The escape character turns into the four visible characters \x1b, while the rest of the
    // sequence, [31m, stays as plain text.
    EXPECT_NE(all.find("drawing red\\x1b[31m"), std::string::npos) << all;
    EXPECT_NE(all.find("gh\\x1b[2Jost"), std::string::npos) << all;
}

TEST(ReelcList, TheToolSaysWhatIsWrongWithABrokenFile) {
    const std::string reelc = std::string(HOGPILE_BINARY_DIR) + "/devtools/reelc/reelc";
    SourceDir dir;
    reelc::Compiler c;
    Bytes good;
    ASSERT_TRUE(c.load(kProgramMovie));
    ASSERT_TRUE(c.buildContainer("standard", good));
    struct Case {
        const char* what;
        Bytes data;
        int rc;
        const char* text;
    };
    // A zip keeps its central directory at the end, so the first third of the file lacks it and
    // cannot be opened as an archive.
    Bytes truncated(good.begin(), good.begin() + good.size() / 3);
    Entries noManifest = {{"svg/a.svg", {1, 2, 3}}};
    Bytes noManifestZip;
    ASSERT_TRUE(writeContainer(noManifest, noManifestZip, nullptr));
    // A manifest that parses but refers to a symbol that is not there, to get past the zip and XML
    // stages and fail on the reference.
    const std::string badXml = "<reel><clip name=\"a\"><layer><key frame=\"1\" sym=\"ghost\" inst=\"1\"/></layer></clip></reel>";
    Entries dangling = {{kManifestName, Bytes(badXml.begin(), badXml.end())}};
    Bytes danglingZip;
    ASSERT_TRUE(writeContainer(dangling, danglingZip, nullptr));
    const std::vector<Case> cases = {
        {"good", good, 0, "button adClosePH"},
        {"truncated", truncated, 1, "broken art movie: not a valid zip"},
        {"no manifest", noManifestZip, 1, "no manifest"},
        {"dangling reference", danglingZip, 1, "unknown symbol \"ghost\""},
        {"empty", {}, 1, "empty file"},
    };
    for (const Case& k : cases) {
        // The case name becomes the file name, spaces included, which is why the command below
        // quotes it.
        std::string file = dir.path(std::string(k.what) + ".reel");
        // The temporary stream is closed at the end of this statement, so the data is on disk
        // before the tool starts. The empty case writes no bytes but still creates the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(k.data.data()), k.data.size());
        std::string output;
        int rc = run("'" + reelc + "' --list '" + file + "'", &output);
        EXPECT_EQ(rc, k.rc) << k.what << ": " << output;
        EXPECT_NE(output.find(k.text), std::string::npos) << k.what << ": " << output;
    }
}

TEST(ReelcExpand, SubstitutesVariablesAndArithmetic) {
    // Values are strings, and arithmetic turns them into numbers when needed. word holds a value
    // that is no number, pip.h has a dot in its name, and its value needs escaping in XML.
    reelc::Env env = {{"w", "200"}, {"name", "pig"}, {"suit", "h"}, {"pip.h", "&"}, {"neg", "-4"}, {"word", "x"}};
    struct Case {
        const char* in;
        // In the first table this is the expected result, in the second a piece of the expected
        // error.
        const char* out;
    };
    // ${w*2+neg} is 200 * 2 + -4 = 396, so a negative value counts as one number. ${pip.${suit}}
    // works from the inside out: suit gives h, then pip.h gives &. A doubled dollar sign yields
    // one plain dollar and leaves the braces alone.
    const Case ok[] = {
        {"plain", "plain"},
        {"${name}_mc", "pig_mc"},
        {"${w - 3}", "197"},
        {"${(w + 10) / 2}", "105"},
        {"${w*2+neg}", "396"},
        {"${-w}", "-200"},
        {"${pip.${suit}}", "&"},
        {"$${literal}", "${literal}"},
        {"a${name}b${name}", "apigbpig"},
    };
    for (const Case& c : ok) {
        std::string out, err;
        EXPECT_TRUE(reelc::substitute(c.in, env, out, &err)) << c.in << ": " << err;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string esc;
    // The last argument asks for XML escaping. It applies to the inserted value only: & becomes
    // &amp;, while the t tags around it stay as they are. The null pointer means that no error
    // text is wanted.
    EXPECT_TRUE(reelc::substitute("<t>${pip.h}</t>", env, esc, nullptr, true));
    EXPECT_EQ(esc, "<t>&amp;</t>");
    // The last case nests ten levels and none of its names is defined. It must report the depth,
    // so the limit has to be checked on the way in, before the innermost name is looked up.
    const Case bad[] = {
        {"${nope}", "undefined variable \"nope\""},
        {"${w / 0}", "division by zero"},
        {"${w +}", "ends early"},
        {"${(w}", "missing \")\""},
        {"${word * 2}", "is not a number"},
        {"${name", "unclosed"},
        {"${w $ 2}", "unexpected"},
        {"${a${b${c${d${e${f${g${h${i${j}}}}}}}}}}", "nested too deeply"},
    };
    for (const Case& c : bad) {
        std::string out, err;
        EXPECT_FALSE(reelc::substitute(c.in, env, out, &err)) << c.in;
        EXPECT_NE(err.find(c.out), std::string::npos) << c.in << ": " << err;
    }
}
