// Reading the html subset, writing it back, style sheets, escaping, colours
// and the face names that art asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/HtmlText.h"
#include "platform/base/Utf8.h"
#include "support/LogCapture.h"

namespace {

using rt::CharFormat;
using rt::HtmlOptions;
using rt::parseHtml;
using rt::RichText;

// Linear search for the run whose half-open range [start, start + length) holds i. The index
// counts units of r.text, not bytes of the UTF-8 that text8 returns. The result refers into r, so
// r must outlive it: pass a named RichText, not the temporary from a parseHtml call.
const CharFormat& formatAt(const RichText& r, size_t i) {
    for (const auto& run : r.runs)
        if (i >= run.start && i < run.start + run.length) return run.format;
    // Static, so the returned reference stays valid. A missed index marks the test failed without
    // stopping it, and the caller's next check then compares against a default format.
    static CharFormat none;
    ADD_FAILURE() << "no run covers index " << i;
    return none;
}

// Encodes the parsed text as UTF-8 so that it can be compared with plain string literals. Byte
// positions in this string match run indices only while the text is ASCII.
std::string text8(const RichText& r) { return rt::utf8::encode(r.text); }

// Runs must cover the text exactly, in order, without empty runs.
void expectRunsCover(const RichText& r) {
    // Where the next run has to start. Runs (0,2) and (2,3) move it 0, 2, 5, which fits a text of
    // five units; a gap or an overlap shows as a start that differs. Empty text must have no runs
    // at all, since a run of length zero also fails.
    size_t at = 0;
    for (const auto& run : r.runs) {
        EXPECT_EQ(run.start, at);
        EXPECT_GT(run.length, 0u);
        at += run.length;
    }
    EXPECT_EQ(at, r.text.size());
}

struct TextCase {
    const char* name;
    std::string html;
    std::string text;
    // Passed on as HtmlOptions::condenseWhite. Rows that leave it out keep their white space and
    // source newlines as written.
    bool condense = false;
    bool problems = false;  // whether the reader should report something
};

// Named in test listings by the case's name, not by its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class HtmlTextCases : public ::testing::TestWithParam<TextCase> {};

// Parses one row with a default base format and its own problem list, then checks text, run
// coverage and whether anything was reported. Formats are left to the tests further down.
TEST_P(HtmlTextCases, ReadsToText) {
    const TextCase& c = GetParam();
    std::vector<std::string> problems;
    HtmlOptions opt;
    opt.condenseWhite = c.condense;
    RichText r = parseHtml(c.html, CharFormat{}, opt, &problems);
    EXPECT_EQ(text8(r), c.text);
    expectRunsCover(r);
    // Only the presence of problems is compared, not their number or wording. When a row expected
    // none, the first message is printed to explain the failure.
    EXPECT_EQ(!problems.empty(), c.problems) << (problems.empty() ? "" : problems.front());
}

// The last argument turns each row's name into its test name, so names must be unique and hold
// only letters, digits or underscores. Rows worth knowing: 1114112 is one past the highest code
// point, 1114111, so that entity stays as text and is reported, while a bare ampersand stays as
// text without a report. The control character literal is split in two because "\x01b" would read
// b as a further hex digit. A newline between two paragraphs adds an empty line unless white space
// is condensed.
INSTANTIATE_TEST_SUITE_P(
    Html, HtmlTextCases,
    ::testing::Values(
        TextCase{"plain", "plain text", "plain text"},
        TextCase{"nested", "<b><i>x</i>y</b>z", "xyz"},
        TextCase{"upperCaseTags", "<B>A</B><FONT COLOR=\"#FF0000\">b</FONT>", "Ab"},
        TextCase{"unknownTagDropped", "<blink>hi</blink> there", "hi there", false, true},
        TextCase{"unclosed", "<b>open", "open", false, true},
        TextCase{"strayClose", "a</b>c", "ac", false, true},
        TextCase{"crossedNesting", "<b><i>x</b>y</i>", "xy", false, true},
        TextCase{"lessThanAsText", "a < b and c<3", "a < b and c<3", false, true},
        TextCase{"tagNeverEnds", "a<b", "a<b", false, true},
        TextCase{"attributeQuoteNeverEnds", "<font color='#FF0000>x", "<font color='#FF0000>x", false, true},
        TextCase{"entities", "&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;", "&<>\"'ABC"},
        TextCase{"nbsp", "a&nbsp;b", "a\u00A0b"},
        TextCase{"badEntities", "&foo; &#xZZ; &#0; &#1114112;", "&foo; &#xZZ; &#0; &#1114112;", false, true},
        TextCase{"loneAmpersand", "salt & pepper &amp", "salt & pepper &amp"},
        TextCase{"breaks", "a<br>b<br/>c<br />d<BR>e", "a\nb\nc\nd\ne"},
        TextCase{"paragraphs", "<p>a</p><p>b</p>", "a\nb"},
        TextCase{"paragraphBetweenText", "x<p>a</p>y", "x\na\ny"},
        TextCase{"emptyParagraphKeepsALine", "<p>a</p><p></p><p>b</p>", "a\n\nb"},
        TextCase{"sourceNewlines", "a\nb\r\nc\rd", "a\nb\nc\nd"},
        TextCase{"comment", "a<!-- <b>hidden</b> -->b", "ab"},
        TextCase{"commentNeverEnds", "a<!-- b", "a", false, true},
        TextCase{"quotedGreaterThan", "<font face=\"a>b\">x</font>", "x"},
        TextCase{"entityInAttribute", "<a href='x?a=1&amp;b=2'>link</a>", "link"},
        TextCase{"wrappers", "<html><body>t</body></html>", "t"},
        TextCase{"listItems", "<li>one</li><li>two</li>", "\u2022 one\n\u2022 two"},
        TextCase{"controlCharactersDropped", std::string("a\x01" "b\tc"), "ab\tc"},
        TextCase{"brokenUtf8", std::string("a\xFF" "b\xC3"), "a\uFFFDb\uFFFD"},
        TextCase{"condenseRuns", "  a   b \n\t c  ", "a b c", true},
        TextCase{"condenseAroundBlocks", "<p> a </p>\n  <p>  b  </p>", "a\nb", true},
        TextCase{"condenseAroundBreak", "a <br> b", "a\nb", true},
        TextCase{"sourceNewlinesBetweenBlocks", "<p>a</p>\n<p>b</p>", "a\n\nb"},
        TextCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlText, FormatsFollowTheTags) {
    CharFormat base;
    // Font and size are set on the base so the checks can tell inherited values from those a tag
    // set.
    base.font = "Arial";
    base.size = 12;
    std::vector<std::string> problems;
    RichText r = parseHtml(
        "<b>B<i>I</i></b><u>U</u><font face='Verdana' size='+3' color='#00FF00'>F<font size='-5'>s</font></font>"
        "<font color='nope'>c</font><a href='http://x'>L</a>",
        base, {}, &problems);
    // Fatal on mismatch, because the checks below address letters by position: B is 0, I 1, U 2, F
    // 3, s 4, c 5 and L 6.
    ASSERT_EQ(text8(r), "BIUFscL");
    EXPECT_TRUE(formatAt(r, 0).bold);
    EXPECT_FALSE(formatAt(r, 0).italic);
    EXPECT_TRUE(formatAt(r, 1).bold);
    EXPECT_TRUE(formatAt(r, 1).italic);
    EXPECT_FALSE(formatAt(r, 2).bold);
    EXPECT_TRUE(formatAt(r, 2).underline);
    EXPECT_EQ(formatAt(r, 3).font, "Verdana");
    // A signed size is added to the enclosing one: 12 + 3 = 15 here, and 15 - 5 = 10 for the
    // nested font tag.
    EXPECT_EQ(formatAt(r, 3).size, 15);
    EXPECT_EQ(formatAt(r, 3).color, 0x00FF00u);
    EXPECT_EQ(formatAt(r, 4).size, 10);  // relative to the enclosing 15
    EXPECT_EQ(formatAt(r, 4).color, 0x00FF00u);
    EXPECT_EQ(formatAt(r, 5).color, 0x000000u);  // a bad colour changes nothing
    // Arial again shows that closing the outer font tag brought back the base face.
    EXPECT_EQ(formatAt(r, 5).font, "Arial");
    EXPECT_EQ(formatAt(r, 6).url, "http://x");
    // The rejected colour is the sole complaint, so the rest of this markup must read without any
    // report.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("nope"), std::string::npos);
}

TEST(HtmlText, ParagraphAttributes) {
    RichText r = parseHtml(
        "<p align='center'>c</p><p align='RIGHT'>r</p><textformat leading='4' indent='6' leftmargin='3'>"
        "<p>t</p></textformat><p align='sideways'>x</p>",
        CharFormat{});
    // The paragraphs are joined by breaks, so the letters sit at the even indices 0, 2, 4 and 6.
    ASSERT_EQ(text8(r), "c\nr\nt\nx");
    EXPECT_EQ(formatAt(r, 0).align, rt::TextAlign::Center);
    EXPECT_EQ(formatAt(r, 2).align, rt::TextAlign::Right);
    EXPECT_EQ(formatAt(r, 4).leading, 4);
    EXPECT_EQ(formatAt(r, 4).indent, 6);
    EXPECT_EQ(formatAt(r, 4).leftMargin, 3);
    // An unknown align value leaves the default in place, and the leading of 0 checked next shows
    // that textformat's settings ended with its closing tag.
    EXPECT_EQ(formatAt(r, 6).align, rt::TextAlign::Left);
    EXPECT_EQ(formatAt(r, 6).leading, 0);

    // Paragraph members that change inside a paragraph: the whole paragraph
    // takes those at its first character; other members keep their runs.
    RichText mixed = parseHtml(
        "<textformat leading='2'>a</textformat>b\nc<textformat indent='5'><b>d</b></textformat>\n"
        "<textformat blockindent='7'>e</textformat>f",
        CharFormat{});
    // Index map for the loops below: a 0, b 1, break 2, c 3, d 4, break 5, e 6, f 7.
    ASSERT_EQ(text8(mixed), "ab\ncd\nef");
    expectRunsCover(mixed);
    // b lies outside the textformat tag yet gets leading 2, because a opens the paragraph. The
    // break at index 2 belongs to that paragraph too.
    for (size_t i : {0u, 1u, 2u}) EXPECT_EQ(formatAt(mixed, i).leading, 2) << i;
    // The reverse case: c opens this line without an indent, so the 5 asked for at d is dropped,
    // while d's bold, which is no paragraph member, survives.
    for (size_t i : {3u, 4u, 5u}) EXPECT_EQ(formatAt(mixed, i).indent, 0) << i;
    EXPECT_TRUE(formatAt(mixed, 4).bold);
    for (size_t i : {6u, 7u}) EXPECT_EQ(formatAt(mixed, i).blockIndent, 7) << i;
}

// Sizes out of range are brought within 1 to 1000 rather than passed on. Relative to the default
// 12, '-50' would come to -38.
TEST(HtmlText, FontSizesStayDrawable) {
    RichText r = parseHtml("<font size='100000'>a</font><font size='-50'>b</font><font size='0'>c</font>",
                           CharFormat{});
    ASSERT_EQ(text8(r), "abc");
    EXPECT_LE(formatAt(r, 0).size, 1000);
    EXPECT_GE(formatAt(r, 1).size, 1);
    EXPECT_EQ(formatAt(r, 2).size, 12);  // size 0 is refused
}

// Three stress inputs of 20000 repeats: tags nested without closing, many short runs, and broken
// markup. The nested one would exhaust the stack of a reader that recursed deeply for every open
// tag.
TEST(HtmlText, HugeAndDeepInputIsReadInFull) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<b>";
    deep += "x";
    std::string wide;
    for (int i = 0; i < 20000; ++i) wide += "<i>ab</i>&amp;<br>";
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += "<<&#;&x</>";
    std::vector<std::string> problems;
    EXPECT_EQ(text8(parseHtml(deep, CharFormat{}, {}, &problems)), "x");
    RichText w = parseHtml(wide, CharFormat{});
    // Each repeat yields four characters, a, b, the ampersand and the break. Index 2 is therefore
    // the first ampersand, outside the italic tag, and index 4 the a of the second repeat.
    EXPECT_EQ(w.text.size(), 20000u * 4);
    EXPECT_TRUE(formatAt(w, 4).italic);
    EXPECT_FALSE(formatAt(w, 2).italic);
    // The unclosed tags of the deep input were reported into the same list, so it is emptied
    // before the junk is counted.
    problems.clear();
    RichText j = parseHtml(junk, CharFormat{}, {}, &problems);
    EXPECT_FALSE(j.text.empty());
    // The problem list stays short whatever the input holds.
    EXPECT_LE(problems.size(), 21u);
    EXPECT_NE(problems.back().find("more problems"), std::string::npos);
}

// Whatever html is written back reads to the same text and formats.
TEST(HtmlText, WrittenHtmlReadsBackTheSame) {
    CharFormat base;
    base.font = "Arial";
    // Chosen for what is easily lost in writing: trailing and lone breaks, quotes and ampersands
    // in text and attributes, a fractional size, and paragraph settings that begin or end inside a
    // line.
    const char* sources[] = {
        "",
        "a\n",
        "a\n\nb",
        "\n",
        "<b>bold</b> <i>it</i> <u>u</u> <font face='Verdana' size='18' color='#123456'>f</font>",
        "<p align='center'>c</p><p align='right'>r &lt;&amp;&gt; \"q\" 'a'</p>",
        "<textformat leading='3' blockindent='5'><p>x</p></textformat><p>y</p>",
        "<a href='u?a&amp;b'>link</a> and <font letterspacing='2'>spaced</font>",
        "<font size='13.5'>half</font>",
        "<textformat leading='2'>a</textformat>b",
        "a<textformat leading='2' leftmargin='4'>b</textformat>\nc",
        "<p align='center'>x<textformat rightmargin='3'>y</textformat></p>",
    };
    // Compares the two parsed results, not the markup, so toHtml is free to spell things
    // differently from the source.
    for (const char* src : sources) {
        SCOPED_TRACE(src);
        RichText a = parseHtml(src, base);
        std::string html = rt::toHtml(a);
        // Must use the same base as the first parse; otherwise anything the markup leaves unstated
        // would take a different value.
        RichText b = parseHtml(html, base);
        // Fatal because the loop indexes both texts by the length of a. It leaves the whole test,
        // so later sources are not tried after a mismatch.
        ASSERT_EQ(text8(b), text8(a)) << html;
        for (size_t i = 0; i < a.text.size(); ++i) {
            if (a.text[i] == '\n') continue;  // a break takes its line's format
            EXPECT_EQ(formatAt(a, i), formatAt(b, i)) << "index " << i << " in " << html;
        }
    }
}

// Escaping followed by parsing must give back the input exactly. The text "&amp; stays" covers
// input that already looks escaped: its ampersand has to be escaped again, or it would come back
// as a bare &.
TEST(HtmlText, EscapeMakesAnyTextPlain) {
    EXPECT_EQ(rt::htmlEscape("a<b & 'c' \"d\">"), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
    const char* texts[] = {"<b>not bold</b>", "&amp; stays", "5 > 3 < 4", "it's \"quoted\"", "üñí©ødé"};
    for (const char* t : texts) {
        RichText r = parseHtml(rt::htmlEscape(t), CharFormat{});
        EXPECT_EQ(text8(r), t);
        EXPECT_FALSE(formatAt(r, 0).bold);
    }
}

// Accepts a leading # or 0x, bare hex digits, surrounding blanks and a colour name. Three digits
// are doubled, so #F80 becomes FF8800. Five or seven digits, non-hex letters and empty input give
// nullopt, which stays distinct from black, a valid 0.
TEST(HtmlText, Colours) {
    struct C {
        const char* in;
        std::optional<uint32_t> out;
    } cases[] = {
        {"#FF8800", 0xFF8800}, {"#ff8800", 0xFF8800}, {"0x0000FF", 0x0000FF}, {"123456", 0x123456},
        {"#F80", 0xFF8800},    {" #010203 ", 0x010203}, {"red", 0xFF0000},  {"#12345", std::nullopt},
        {"#GGGGGG", std::nullopt}, {"", std::nullopt}, {"#1234567", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::parseHtmlColor(c.in), c.out) << c.in;
}

// Lookup ignores case and accepts quotes and comma lists. An empty name gives the sans family, and
// an unknown name is kept in front with that family as fallback. Arial Black maps to the same
// family as Arial, so only the heavy flag tells them apart.
TEST(HtmlText, FaceNamesMapToInstalledFaces) {
    struct F {
        const char* asked;
        const char* family;
        bool heavy;
    } cases[] = {
        {"Arial", "Liberation Sans", false},         {"arial", "Liberation Sans", false},
        {"Helvetica", "Liberation Sans", false},     {"_sans", "Liberation Sans", false},
        {"TrebuchetMS", "Liberation Sans", false},   {"Trebuchet MS", "Liberation Sans", false},
        {"Arial Black", "Liberation Sans", true},    {"Verdana", "DejaVu Sans", false},
        {"Tahoma", "DejaVu Sans", false},            {"_serif", "Liberation Serif", false},
        {"Times New Roman", "Liberation Serif", false}, {"_typewriter", "Liberation Mono", false},
        {"Courier New", "Liberation Mono", false},   {"Arial, Helvetica, sans-serif", "Liberation Sans", false},
        {"'Verdana'", "DejaVu Sans", false},         {"", "Liberation Sans", false},
        {"Some Other Face", "Some Other Face,Liberation Sans", false},
    };
    for (const auto& c : cases) {
        rt::FontFace f = rt::resolveFontFace(c.asked);
        EXPECT_EQ(f.family, c.family) << c.asked;
        EXPECT_EQ(f.heavy, c.heavy) << c.asked;
    }
    // Tahoma and Verdana share a family in the table above; this flag carries the narrower shape.
    EXPECT_TRUE(rt::resolveFontFace("Tahoma").condensed);
    // Style words at the end of a name are taken off before the family lookup and returned as
    // flags. "Regular" is taken off as well but sets none.
    struct S {
        const char* asked;
        const char* family;
        bool bold, italic;
    } styled[] = {
        {"Arial Bold", "Liberation Sans", true, false},
        {"Verdana Bold Italic", "DejaVu Sans", true, true},
        {"Times New Roman Italic", "Liberation Serif", false, true},
        {"Arial Regular", "Liberation Sans", false, false},
        {"Arial", "Liberation Sans", false, false},
    };
    for (const auto& c : styled) {
        rt::FontFace f = rt::resolveFontFace(c.asked);
        EXPECT_EQ(f.family, c.family) << c.asked;
        EXPECT_EQ(f.bold, c.bold) << c.asked;
        EXPECT_EQ(f.italic, c.italic) << c.asked;
    }
}

// ---------------------------------------------------------------- style sheets

TEST(StyleSheet, BlockStylesByTagAndClass) {
    rt::StyleSheet sheet;
    EXPECT_TRUE(sheet.parseCSS(
        "/* the trace text */ p { font-size: 16px; color: #FF0000; leading: -2; font-family: _sans; }\n"
        ".warn { color: #00FF00; font-weight: bold } .big, heading { font-size: 24 }\n"
        "heading { display: block; text-align: center } quiet { display: none } mark { font-style: italic }"));
    HtmlOptions opt;
    // The options hold only the sheet's address, so the sheet has to stay alive while parseHtml
    // runs.
    opt.styles = &sheet;
    RichText r = parseHtml(
        "<p>n</p><p class='warn'>w</p>x<heading>H</heading>y<quiet>gone</quiet><mark>m</mark>"
        "<span class='big warn'>s</span>",
        CharFormat{}, opt);
    // Index map: n 0, w 2, x 4, H 6, y 8, m 9, s 10. The quiet element leaves nothing behind, and
    // heading gets breaks around it because its rule says display: block.
    ASSERT_EQ(text8(r), "n\nw\nx\nH\nyms");
    EXPECT_EQ(formatAt(r, 0).size, 16);
    EXPECT_EQ(formatAt(r, 0).color, 0xFF0000u);
    EXPECT_EQ(formatAt(r, 0).leading, -2);
    // The face name is stored as asked for; turning it into an installed family is the separate
    // job of resolveFontFace.
    EXPECT_EQ(formatAt(r, 0).font, "_sans");
    EXPECT_EQ(formatAt(r, 2).color, 0x00FF00u);  // the class wins over the tag
    EXPECT_TRUE(formatAt(r, 2).bold);
    // The warn class sets no size, so the 16 from the p rule still applies: class and tag styles
    // merge member by member.
    EXPECT_EQ(formatAt(r, 2).size, 16);
    EXPECT_EQ(formatAt(r, 4).size, 12);  // outside any block: the base
    // Size and alignment come from two separate rules that both name heading, so a later rule adds
    // to an earlier one rather than replacing it.
    EXPECT_EQ(formatAt(r, 6).size, 24);
    EXPECT_EQ(formatAt(r, 6).align, rt::TextAlign::Center);
    EXPECT_TRUE(formatAt(r, 9).italic);  // a tag of one's own is inline
    // Both names in the class attribute apply: the size comes from big, the bold from warn.
    EXPECT_EQ(formatAt(r, 10).size, 24);
    EXPECT_TRUE(formatAt(r, 10).bold);
}

TEST(StyleSheet, CondensedBlocksOnePerLine) {
    // The shape a log viewer uses: one styled block per line, white space
    // in the markup condensed away.
    rt::StyleSheet sheet;
    // Property names are in camel case here, unlike the hyphenated ones parseCSS reads, and the
    // selector keeps its leading dot.
    sheet.setStyle(".left", {{"textAlign", "left"}, {"fontSize", "12px"}, {"fontFamily", "_sans"},
                             {"leading", "-2"}});
    HtmlOptions opt;
    opt.styles = &sheet;
    opt.condenseWhite = true;
    RichText r = parseHtml("<p class='left'>line  one</p>\n<p class='left'> line <b>two</b> </p>\n", CharFormat{}, opt);
    // Neither the newline between the paragraphs nor the one after the last leaves an empty line.
    // Index 9 is the start of the second line and 14 the t of "two".
    EXPECT_EQ(text8(r), "line one\nline two");
    EXPECT_EQ(formatAt(r, 9).leading, -2);
    EXPECT_TRUE(formatAt(r, 14).bold);
}

TEST(StyleSheet, BadRulesAreLoggedAndTheRestKept) {
    // Created before the parse so that it is already listening when the complaints are logged.
    testsupport::LogCapture log;
    rt::StyleSheet sheet;
    EXPECT_FALSE(sheet.parseCSS("p { font-size: big; color: #0000FF; wobble: 3 } { color: red } .x { color: #111111"));
    // Counted straight after parsing, so nothing logged by the later calls can add to it.
    const size_t complaints = log.lines.size();
    // Asked for in upper case although the rule says p: tag selectors match regardless of case.
    const rt::TextStyle* p = sheet.getStyle("P");
    ASSERT_NE(p, nullptr);
    // Style members are optional, so the unreadable size stays unset instead of becoming 0, and
    // the colour from the same rule is still kept.
    EXPECT_FALSE(p->format.size.has_value());
    EXPECT_EQ(p->format.color, 0x0000FFu);
    // The rule cut off by the end of the input is kept with what was read. The fatal check guards
    // the dereference that follows.
    ASSERT_NE(sheet.getStyle(".x"), nullptr);
    EXPECT_EQ(sheet.getStyle(".x")->format.color, 0x111111u);
    EXPECT_GE(complaints, 4u);  // size, unknown property, no selector, no closing brace
    // clear() must change the version, so that anyone who remembers the old number can tell the
    // styles are different.
    uint64_t v = sheet.version();
    sheet.clear();
    EXPECT_NE(sheet.version(), v);
    EXPECT_EQ(sheet.getStyle("p"), nullptr);
}

}  // namespace
