// Text fields without input: formats of ranges, html through the field,
// auto-size, wrapping and line metrics, scrolling, layout caching.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/TextField.h"
#include "support/LogCapture.h"

namespace {

using rt::TextAlign;
using rt::TextField;
using rt::TextFieldAutoSize;
using rt::TextFormat;

// Exercises a text field with no user input by setting text, markup and formats from code and then
// reading back formats, line metrics, box sizes, scroll limits and layout counters. Most tests
// start from a small helper that sets the default format before the text, since text takes the
// default in force when it is set. Layouts are built lazily, when a measurement asks for one, so
// the caching tests first force a build and then compare counters. Expected positions rest on a
// fixed 2 px gutter on each side of the box, which is why 2 and 4 recur in the arithmetic.
std::shared_ptr<TextField> field(const std::string& text, const char* font = "Arial", double size = 12) {
    auto tf = std::make_shared<TextField>();
    tf->setDefaultTextFormat(TextFormat(font, size, 0x000000));
    tf->setText(text);
    return tf;
}

// Only the bold member is set. The others stay unset, so applying this format to a range leaves
// its font, size and colour as they were.
TextFormat bold() {
    TextFormat f;
    f.bold = true;
    return f;
}

using LogCapture = testsupport::LogCapture;

// ---------------------------------------------------------------- formats

TEST(TextFieldFormat, RangesRoundTrip) {
    auto tf = field("Hello world");
    tf->setTextFormat(bold(), 0, 5);
    TextFormat red;
    red.color = 0xFF0000;
    tf->setTextFormat(red, 7);  // one character: "o" of "world"
    // An empty optional means that the characters of the range disagree. 5..11 holds " world",
    // where only index 7 is red, so the colour is empty while bold is false throughout; 4..6 holds
    // the bold "o" and the plain space, so bold is empty. With an end of -1 a valid begin reads
    // one character, and -1 for both reads the whole text.
    struct Case {
        int begin, end;
        std::optional<bool> bold;
        std::optional<uint32_t> color;
    } cases[] = {
        {0, 5, true, 0x000000},  {0, 1, true, 0x000000},   {5, 11, false, std::nullopt},
        {7, 8, false, 0xFF0000}, {7, -1, false, 0xFF0000}, {6, 7, false, 0x000000},
        {4, 6, std::nullopt, 0x000000}, {-1, -1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TextFormat f = tf->getTextFormat(c.begin, c.end);
        EXPECT_EQ(f.bold, c.bold) << c.begin << ".." << c.end;
        EXPECT_EQ(f.color, c.color) << c.begin << ".." << c.end;
        EXPECT_EQ(f.font, "Arial");  // every character agrees on the face
        EXPECT_EQ(f.size, 12);
    }
    EXPECT_EQ(tf->text(), "Hello world");
}

TEST(TextFieldFormat, OutOfRangeAndEmpty) {
    auto tf = field("abc");
    tf->setTextFormat(bold(), 10, 20);  // past the end: nothing
    tf->setTextFormat(bold(), 2, 1);    // reversed: nothing
    EXPECT_EQ(tf->getTextFormat().bold, false);
    tf->setTextFormat(bold(), 1, 100);  // clamped
    EXPECT_EQ(tf->getTextFormat(1, 3).bold, true);
    EXPECT_EQ(tf->getTextFormat(0, 1).bold, false);

    auto empty = field("", "Verdana", 15);
    empty->setAutoSize(TextFieldAutoSize::Left);
    double h15 = empty->fieldHeight();
    TextFormat big;
    big.size = 30;
    empty->setDefaultTextFormat(big);  // the empty line grows with the default
    // The box is the text height plus a fixed 4 px. Doubling the size from 15 to 30 doubles only
    // the text part, so the box grows to a little less than twice its height and the bound is 1.8.
    EXPECT_GT(empty->fieldHeight(), h15 * 1.8);
    big.size = 15;
    empty->setDefaultTextFormat(big);
    // Going back to 15 must give exactly the first height, so a fit may not depend on the sizes
    // that came before it.
    EXPECT_EQ(empty->fieldHeight(), h15);
    TextFormat f = empty->getTextFormat();
    EXPECT_EQ(f.font, "Verdana");
    EXPECT_EQ(f.size, 15);
    empty->setTextFormat(bold());  // no text: no change, no crash
    EXPECT_EQ(empty->getTextFormat().bold, false);
}

TEST(TextFieldFormat, UndrawableMembersAreLoggedAndDropped) {
    LogCapture log;
    auto tf = field("abc");
    TextFormat bad;
    bad.size = std::nan("");
    bad.leading = INFINITY;
    bad.bold = true;
    tf->setTextFormat(bad);
    EXPECT_EQ(tf->getTextFormat().size, 12);
    EXPECT_EQ(tf->getTextFormat().leading, 0);
    EXPECT_EQ(tf->getTextFormat().bold, true);  // the good members still apply
    // Cleared so that the next calls carry nothing but a bad size. A leftover bold or leading
    // would also reach the default format.
    bad = {};
    bad.size = -4;
    tf->setDefaultTextFormat(bad);
    EXPECT_EQ(tf->defaultTextFormat().size, 12);
    bad.size = 1e7;
    tf->setTextFormat(bad);
    // A size that is too large is handled differently from a negative or NaN one: it is brought
    // down to the limit of 1000 and applied, not dropped.
    EXPECT_EQ(tf->getTextFormat().size, 1000);
    // One line for each bad member: the NaN size and the infinite leading of the first call, then
    // -4, then 1e7.
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(TextFieldFormat, ParagraphMembersCoverWholeParagraphs) {
    auto tf = field("ab\ncd\nef");
    TextFormat centre;
    centre.align = TextAlign::Center;
    centre.leading = 3;
    // The range covers just "d", but alignment and leading belong to a paragraph, so they spread
    // to 3..6, which is "cd" with its line break. The neighbours at 0..3 and 6..8 must stay
    // left-aligned.
    tf->setTextFormat(centre, 4, 5);  // inside "cd"
    EXPECT_EQ(tf->getTextFormat(3, 6).align, TextAlign::Center);
    EXPECT_EQ(tf->getTextFormat(3, 6).leading, 3);
    EXPECT_EQ(tf->getTextFormat(0, 3).align, TextAlign::Left);
    EXPECT_EQ(tf->getTextFormat(6, 8).align, TextAlign::Left);
    // Joining two paragraphs: the joined one keeps the first one's members.
    tf->replaceText(2, 3, "");
    EXPECT_EQ(tf->text(), "abcd\nef");
    EXPECT_EQ(tf->getTextFormat(0, 5).align, TextAlign::Left);
}

TEST(TextFieldFormat, NewTextTakesTheDefaultFormat) {
    auto tf = field("old");
    tf->setTextFormat(bold());
    tf->setText("new");
    EXPECT_EQ(tf->getTextFormat().bold, false);
    TextFormat big;
    big.size = 20;
    tf->setDefaultTextFormat(big);
    EXPECT_EQ(tf->getTextFormat().size, 12);  // existing text keeps its format
    tf->setText("newer");
    EXPECT_EQ(tf->getTextFormat().size, 20);
    EXPECT_EQ(tf->getTextFormat().font, "Arial");  // the default's other members stay
}

TEST(TextFieldFormat, ReplacedTextTakesTheFormatWhereItGoes) {
    auto tf = field("abcdef");
    tf->setTextFormat(bold(), 2, 4);
    tf->replaceText(3, 3, "XY");  // inside the bold range
    EXPECT_EQ(tf->text(), "abcXYdef");
    EXPECT_EQ(tf->getTextFormat(3, 5).bold, true);
    tf->appendText("!");
    EXPECT_EQ(tf->getTextFormat(8).bold, false);
    // The negative begin is clamped to 0, so this replaces 0..2, the "ab" of "abcXYdef!", and
    // leaves ">cXYdef!".
    tf->replaceText(-5, 2, ">");
    EXPECT_EQ(tf->text(), ">cXYdef!");
}

TEST(TextFieldFormat, TextColourColoursEverything) {
    auto tf = field("one two");
    TextFormat red;
    red.color = 0xFF0000;
    tf->setTextFormat(red, 0, 3);
    // This overrides the red already on "one" and also goes into the default format, which is why
    // the text set afterwards has the same colour.
    tf->setTextColor(0x00AA00);
    EXPECT_EQ(tf->getTextFormat().color, 0x00AA00u);
    EXPECT_EQ(tf->textColor(), 0x00AA00u);
    tf->setText("later");
    EXPECT_EQ(tf->getTextFormat().color, 0x00AA00u);
}

TEST(TextFieldFormat, HtmlThroughTheField) {
    auto tf = field("");
    tf->setHtmlText("<p align='right'><b>B</b> <font color='#0000FF' size='20'>big</font></p><p>2&lt;3</p>");
    // The line break stands between the paragraphs, with none after the last. That puts "big" at
    // 2..5, the break at 5 and "2<3" at 6..9, the ranges read below.
    EXPECT_EQ(tf->text(), "B big\n2<3");
    EXPECT_EQ(tf->getTextFormat(0).bold, true);
    EXPECT_EQ(tf->getTextFormat(2, 5).size, 20);
    EXPECT_EQ(tf->getTextFormat(2, 5).color, 0x0000FFu);
    EXPECT_EQ(tf->getTextFormat(6, 9).size, 12);  // the default format under the markup
    EXPECT_EQ(tf->getTextFormat(0, 5).align, TextAlign::Right);
    // What the field writes, another field reads to the same text and formats.
    auto copy = field("");
    copy->setHtmlText(tf->htmlText());
    ASSERT_EQ(copy->text(), tf->text());
    // Comparing one character at a time also catches a run that starts or ends one place off,
    // which a query over the whole range would only show as an empty member.
    for (int i = 0; i < tf->length(); ++i) EXPECT_EQ(copy->getTextFormat(i), tf->getTextFormat(i)) << i;
    EXPECT_EQ(copy->numLines(), 2);
}

TEST(TextFieldFormat, MalformedHtmlIsLoggedOnceAndShownAsText) {
    LogCapture log;
    auto tf = field("");
    tf->setName("caption");
    // Several faults in one string. The stray "<c" and the unknown entity stay as literal text,
    // and the unmatched closing tag disappears. A single log line stands for them all: it names
    // the field and contains the word "more".
    tf->setHtmlText("<b>a <c &bogus; </i>");
    EXPECT_EQ(tf->text(), "a <c &bogus; ");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("caption"), std::string::npos);
    EXPECT_NE(log.lines[0].find("more"), std::string::npos);
}

TEST(TextFieldFormat, StyleSheetOwnsTheFormats) {
    LogCapture log;
    auto sheet = std::make_shared<rt::StyleSheet>();
    sheet->parseCSS("p { font-size: 18px; color: #336699 } .c { text-align: center }");
    auto tf = field("");
    tf->setHtmlText("<p class='c'>x</p>");
    EXPECT_EQ(tf->getTextFormat().size, 12);
    tf->setStyleSheet(sheet);  // the last html is read again under the sheet
    EXPECT_EQ(tf->getTextFormat().size, 18);
    EXPECT_EQ(tf->getTextFormat().color, 0x336699u);
    EXPECT_EQ(tf->getTextFormat().align, TextAlign::Center);
    // Under a sheet the field returns the markup as it was given. Without that source it could not
    // be read again when a sheet is set later, as happens above.
    EXPECT_EQ(tf->htmlText(), "<p class='c'>x</p>");
    // While a sheet is set, formats from code are refused: the text stays plain and something is
    // logged.
    tf->setTextFormat(bold());
    EXPECT_EQ(tf->getTextFormat().bold, false);
    EXPECT_FALSE(log.lines.empty());
}

// ---------------------------------------------------------------- measuring

TEST(TextFieldMetrics, KnownStringInLiberationSans) {
    auto a = field("Hello world");
    auto b = field("Hello world", "Helvetica");
    // Liberation Sans has Arial's advance widths: "Hello world" at 12 px is
    // 59.36 px wide in both.
    EXPECT_NEAR(a->textWidth(), 59.36, 0.5);
    // Compared exactly, not within a tolerance, because both names must lead to the same advance
    // widths.
    EXPECT_EQ(a->textWidth(), b->textWidth());
    EXPECT_EQ(a->textWidth(), a->textWidth());
    rt::LineMetrics m = a->getLineMetrics(0);
    // Liberation Sans rises about 0.905 em and drops about 0.212 em, which at 12 px gives 10.9 and
    // 2.5. The tolerance leaves room for rounding of font metrics.
    EXPECT_NEAR(m.ascent, 10.9, 0.6);
    EXPECT_NEAR(m.descent, 2.5, 0.6);
    EXPECT_EQ(m.leading, 0);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_EQ(m.x, 2);
    EXPECT_EQ(m.width, a->textWidth());
    // Text height leaves out the gutters. They are added only when a box is fitted to the text.
    EXPECT_EQ(a->textHeight(), m.ascent + m.descent);
    // Twice the size, twice the width.
    auto big = field("Hello world", "Arial", 24);
    EXPECT_NEAR(big->textWidth(), 2 * a->textWidth(), 0.2);
}

// These comparisons need a machine on which fontconfig finds distinct typewriter, sans and serif
// faces and a bold one. If all the names fell back to one face, the widths would no longer differ
// as expected.
TEST(TextFieldMetrics, FacesReachFontconfig) {
    // A typewriter face gives every letter the same advance; a sans does not.
    auto mono1 = field("iiii", "Courier New"), mono2 = field("WWWW", "_typewriter");
    EXPECT_NEAR(mono1->textWidth(), mono2->textWidth(), 0.01);
    auto sans1 = field("iiii", "Arial"), sans2 = field("WWWW", "Arial");
    EXPECT_LT(sans1->textWidth() * 2, sans2->textWidth());
    auto serif = field("Hello world", "Times New Roman");
    EXPECT_NE(serif->textWidth(), field("Hello world")->textWidth());
    // Bold is wider than plain.
    auto b = field("Hello world");
    b->setTextFormat(bold());
    EXPECT_GT(b->textWidth(), field("Hello world")->textWidth());
    // A style word in the face name draws that style.
    EXPECT_EQ(field("Hello world", "Arial Bold")->textWidth(), b->textWidth());
}

TEST(TextFieldMetrics, EmptyFieldHasOneLine) {
    auto tf = field("");
    EXPECT_EQ(tf->numLines(), 1);
    EXPECT_EQ(tf->textWidth(), 0);
    EXPECT_GT(tf->textHeight(), 10);  // a caret's height
    EXPECT_EQ(tf->getLineText(0), "");
    EXPECT_EQ(tf->getLineLength(0), 0);
}

TEST(TextFieldMetrics, WrapGrowsLinesAsWidthShrinks) {
    const std::string words = "The pig ate the farmer's corn and then it ate the fence around the corn";
    auto tf = field(words);
    tf->setMultiline(true);
    tf->setWordWrap(true);
    // Carries the line count of the wider box into the next round. The widths must therefore run
    // from large to small, and after the loop it holds the count at 40 px.
    int previous = 0;
    for (double w : {600.0, 300.0, 150.0, 80.0, 40.0}) {
        tf->setWidth(w);
        int n = tf->numLines();
        EXPECT_GE(n, previous) << "width " << w;
        previous = n;
        // The gutters take 4 px of the box, and 0.5 is slack for rounding. At 40 px only 36 are
        // left, while "farmer's" needs about 43 at this size, so a word that is too long has to
        // break inside instead of overflowing.
        EXPECT_LE(tf->textWidth(), w - 4 + 0.5) << "width " << w;
        // The lines hold the whole text, in order.
        std::string joined;
        for (int i = 0; i < n; ++i) {
            joined += tf->getLineText(i);
            // The string already includes line i, so taking that line's size off again gives its
            // start. Bytes can stand for character indices here because the text is plain ASCII.
            EXPECT_EQ(tf->getLineOffset(i), static_cast<int>(joined.size()) - static_cast<int>(tf->getLineText(i).size()));
        }
        EXPECT_EQ(joined, words);
    }
    EXPECT_EQ(tf->getLineIndexOfChar(0), 0);
    EXPECT_EQ(tf->getLineIndexOfChar(static_cast<int>(words.size()) - 1), previous - 1);
    EXPECT_GE(previous, 8);
    tf->setWidth(600);
    EXPECT_EQ(tf->numLines(), 1);
    // A box far wider than any layout unit holds is simply wide.
    tf->setWidth(3e6);
    EXPECT_EQ(tf->numLines(), 1);
    tf->setWidth(600);
    // Without wrapping the width never breaks a line.
    tf->setWordWrap(false);
    tf->setWidth(40);
    EXPECT_EQ(tf->numLines(), 1);
}

TEST(TextFieldMetrics, LinesStackWithLeading) {
    auto tf = field("first\nsecond\nthird");
    TextFormat lead;
    lead.leading = 5;
    tf->setTextFormat(lead);
    ASSERT_EQ(tf->numLines(), 3);
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        rt::LineMetrics m = tf->getLineMetrics(i);
        EXPECT_EQ(m.leading, 5);
        // A line's height includes its own leading, so the sum of the three heights below holds 15
        // px of leading.
        EXPECT_EQ(m.height, m.ascent + m.descent + 5);
        sum += m.height;
    }
    // The last line's leading is not part of the text.
    EXPECT_DOUBLE_EQ(tf->textHeight(), sum - 5);
    EXPECT_EQ(tf->getLineText(1), "second");
    EXPECT_EQ(tf->getLineOffset(1), 6);
    // Length and text differ on purpose: the length counts the line break, so that offsets add up
    // (0, 6, 13), while the text of the line leaves it out.
    EXPECT_EQ(tf->getLineLength(1), 7);  // its '\n' included
    EXPECT_EQ(tf->getLineLength(2), 5);
    // Negative leading pulls lines together.
    lead.leading = -2;
    tf->setTextFormat(lead);
    // The sum still contains 3 * 5 = 15 of the old leading. Taking it off gives the bare lines,
    // three times -2 makes them 6 px shorter, and the last line's -2 does not count, so 2 comes
    // back. The result is the bare height less 4.
    EXPECT_DOUBLE_EQ(tf->textHeight(), sum - 15 - 3 * 2 + 2);
}

TEST(TextFieldMetrics, AlignmentPlacesLines) {
    auto tf = field("mid");
    tf->setWidth(200);
    // Measured before any margin is set, since margins and indent count towards the text width
    // later on.
    double w = tf->textWidth();
    struct Case {
        TextAlign align;
        double x;
    } cases[] = {
        {TextAlign::Left, 2}, {TextAlign::Center, 2 + (196 - w) / 2}, {TextAlign::Right, 2 + 196 - w},
    };
    // Alignment has to use the 196 px between the gutters whether or not the text wraps, so the
    // same positions are expected in both modes.
    for (bool wrap : {false, true}) {
        tf->setWordWrap(wrap);
        for (const auto& c : cases) {
            TextFormat f;
            f.align = c.align;
            tf->setTextFormat(f);
            EXPECT_NEAR(tf->getLineMetrics(0).x, c.x, 0.01) << rt::toString(c.align) << " wrap " << wrap;
        }
    }
    TextFormat margins;
    margins.align = TextAlign::Left;
    margins.leftMargin = 10;
    margins.indent = 5;
    tf->setTextFormat(margins);
    tf->setWordWrap(false);
    // The gutter of 2, the left margin of 10 and the indent of 5 add up to 17. The last two also
    // appear as 15 extra pixels of text width.
    EXPECT_NEAR(tf->getLineMetrics(0).x, 17, 0.01);
    EXPECT_NEAR(tf->textWidth(), w + 15, 0.01);
}

TEST(TextFieldMetrics, BadLineNumbersAreLogged) {
    LogCapture log;
    auto tf = field("one");
    rt::LineMetrics m = tf->getLineMetrics(5);
    EXPECT_EQ(m.height, 0);
    EXPECT_EQ(tf->getLineMetrics(-1).width, 0);
    // Both bad calls for metrics are logged. The lookups that follow return "" or -1 silently, so
    // the total reaches 4 only through the rejected width and height.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(tf->getLineText(9), "");
    EXPECT_EQ(tf->getLineOffset(9), -1);
    EXPECT_EQ(tf->getLineIndexOfChar(99), -1);
    tf->setWidth(std::nan(""));
    tf->setHeight(-3);
    // A NaN or negative size is ignored and the box keeps the 100 by 100 it started with.
    EXPECT_EQ(tf->fieldWidth(), 100);
    EXPECT_EQ(tf->fieldHeight(), 100);
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(TextFieldMetrics, CharactersUnderPoints) {
    auto tf = field("Hello\nworld");
    tf->setSize(200, 60);
    for (int i = 0; i < tf->length(); ++i) {
        if (i == 5) continue;  // the '\n'
        rt::Rect r = tf->getCharBoundaries(i);
        ASSERT_GT(r.width, 0) << i;
        // The centre of the character's box is used because it is well away from the edges shared
        // with its neighbours, where rounding could pick either one.
        EXPECT_EQ(tf->getCharIndexAtPoint(r.x + r.width / 2, r.y + r.height / 2), i);
        EXPECT_EQ(tf->getLineIndexAtPoint(r.x + 1, r.y + 1), i < 5 ? 0 : 1);
    }
    EXPECT_NEAR(tf->getCharBoundaries(0).x, 2, 0.01);
    // This point is inside the 200 px box but past the end of "Hello". A miss gives -1 and not the
    // nearest character.
    EXPECT_EQ(tf->getCharIndexAtPoint(150, 5), -1);  // right of the text
    EXPECT_EQ(tf->getCharIndexAtPoint(10, 55), -1);  // below it
    EXPECT_EQ(tf->getCharIndexAtPoint(-1, 5), -1);
    EXPECT_TRUE(tf->getCharBoundaries(99).isEmpty());
}

TEST(TextFieldMetrics, PasswordShowsStars) {
    auto tf = field("secret");
    double plain = tf->textWidth();
    tf->setDisplayAsPassword(true);
    EXPECT_EQ(tf->text(), "secret");
    EXPECT_NE(tf->textWidth(), plain);
    // The layout is made from one star per character, so the width must equal that of six real
    // stars, while the text itself stays readable to code.
    EXPECT_EQ(tf->textWidth(), field("******")->textWidth());
}

// ---------------------------------------------------------------- auto-size

TEST(TextFieldAutoSizeTest, AnchorsPerMode) {
    struct Case {
        TextFieldAutoSize mode;
        double anchor;  // 0 left, 0.5 centre, 1 right
    } cases[] = {{TextFieldAutoSize::Left, 0}, {TextFieldAutoSize::Center, 0.5}, {TextFieldAutoSize::Right, 1}};
    for (const auto& c : cases) {
        auto tf = field("Hello");
        tf->setPosition(100, 50);
        tf->setSize(200, 40);
        // The box already spans 100 to 300 here, and its left edge, middle or right edge is what
        // stays in place when it shrinks.
        tf->setAutoSize(c.mode);
        double w = tf->textWidth() + 4;
        EXPECT_DOUBLE_EQ(tf->fieldWidth(), w) << rt::toString(c.mode);
        EXPECT_DOUBLE_EQ(tf->fieldHeight(), tf->textHeight() + 4);
        // With a fitted width of 40, for example, the 160 px left over put x at 100 for left, 180
        // for centre and 260 for right.
        EXPECT_DOUBLE_EQ(tf->x(), 100 + c.anchor * (200 - w)) << rt::toString(c.mode);
        EXPECT_EQ(tf->y(), 50);
        // Longer text grows the box about the same anchor.
        double anchorX = tf->x() + c.anchor * tf->fieldWidth();
        tf->setText("Hello, everybody");
        EXPECT_DOUBLE_EQ(tf->fieldWidth(), tf->textWidth() + 4);
        EXPECT_NEAR(tf->x() + c.anchor * tf->fieldWidth(), anchorX, 1e-9) << rt::toString(c.mode);
        EXPECT_DOUBLE_EQ(tf->width(), tf->fieldWidth());
        EXPECT_EQ(tf->localBounds(), (rt::Rect{0, 0, tf->fieldWidth(), tf->fieldHeight()}));
    }
}

TEST(TextFieldAutoSizeTest, WrappedFieldsKeepTheirWidth) {
    auto tf = field("one two three four five six seven eight nine ten");
    tf->setPosition(10, 0);
    tf->setWidth(80);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setAutoSize(TextFieldAutoSize::Right);
    // With wrapping on, the width is what the lines are broken to, so fitting changes only the
    // height and the box does not move, even in right mode.
    EXPECT_EQ(tf->fieldWidth(), 80);
    EXPECT_EQ(tf->x(), 10);
    EXPECT_GT(tf->numLines(), 2);
    EXPECT_DOUBLE_EQ(tf->fieldHeight(), tf->textHeight() + 4);
    // Back to none: the box stays as it was fitted.
    tf->setAutoSize(TextFieldAutoSize::None);
    double h = tf->fieldHeight();
    tf->setText("x");
    EXPECT_EQ(tf->fieldHeight(), h);
}

TEST(TextFieldAutoSizeTest, ShrinkToFitLoop) {
    // The framework's shrink-to-fit: lower the size until the text fits a box.
    auto tf = field("A caption that is rather long", "Arial", 14);
    tf->setAutoSize(TextFieldAutoSize::Left);
    double size = 14;
    // Reading the width has to reflect the size set in the previous round, or the loop would run
    // down to 9 regardless. The lower bound ends it even for text that never fits, and the check
    // on 130 below would then fail.
    while (size > 9 && tf->fieldWidth() > 130) {
        TextFormat f;
        f.size = --size;
        tf->setTextFormat(f);
    }
    EXPECT_LE(tf->fieldWidth(), 130);
    EXPECT_LT(size, 14);
    EXPECT_GE(size, 9);
}

TEST(TextFieldAutoSizeTest, Names) {
    EXPECT_EQ(rt::parseAutoSize("LEFT"), TextFieldAutoSize::Left);
    EXPECT_EQ(rt::parseAutoSize("center"), TextFieldAutoSize::Center);
    EXPECT_EQ(rt::parseAutoSize("none"), TextFieldAutoSize::None);
    // Case does not matter in a name, but an unknown one gives no value instead of falling back to
    // some mode.
    EXPECT_EQ(rt::parseAutoSize("sideways"), std::nullopt);
}

// ---------------------------------------------------------------- scrolling

std::shared_ptr<TextField> lines(int n, double height) {
    std::string t;
    // The break goes between lines and not after the last, as a trailing one would add an empty
    // line and the count would be n + 1.
    for (int i = 1; i <= n; ++i) t += "line " + std::to_string(i) + (i < n ? "\n" : "");
    auto tf = field(t);
    tf->setMultiline(true);
    tf->setSize(120, height);
    return tf;
}

TEST(TextFieldScroll, VerticalLimits) {
    auto probe = lines(1, 100);
    double lh = probe->getLineMetrics(0).height;
    auto tf = lines(20, 4 + 5 * lh + lh / 2);  // five whole lines and a half
    EXPECT_EQ(tf->numLines(), 20);
    EXPECT_EQ(tf->scrollV(), 1);
    EXPECT_EQ(tf->bottomScrollV(), 5);
    EXPECT_EQ(tf->maxScrollV(), 16);
    int events = 0;
    tf->addEventListener(rt::ev::SCROLL, [&](rt::Event&) { ++events; });
    struct Case {
        int set, scroll, bottom;
    } cases[] = {{3, 3, 7}, {100, 16, 20}, {0, 1, 5}, {-7, 1, 5}, {16, 16, 20}};
    for (const auto& c : cases) {
        tf->setScrollV(c.set);
        EXPECT_EQ(tf->scrollV(), c.scroll) << c.set;
        EXPECT_EQ(tf->bottomScrollV(), c.bottom) << c.set;
    }
    // The value -7 is clamped to 1, where the field already stands, so it raises no event.
    EXPECT_EQ(events, 4);  // 3, 16, 1, 16: each change once
    // Shorter text pulls the scroll back within it.
    tf->setText("a\nb\nc\nd\ne\nf\ng");
    // Seven lines with five shown give 7 - 5 + 1 = 3, and the old position of 16 is pulled back to
    // it.
    EXPECT_EQ(tf->maxScrollV(), 3);
    EXPECT_EQ(tf->scrollV(), 3);
    tf->setText("short");
    EXPECT_EQ(tf->scrollV(), 1);
    EXPECT_EQ(tf->maxScrollV(), 1);
    EXPECT_EQ(tf->bottomScrollV(), 1);
}

TEST(TextFieldScroll, Horizontal) {
    auto tf = field("a single line that is far too long for its little box");
    tf->setSize(60, 20);
    // The 60 px box leaves 56 between its gutters. Rounding up to a whole pixel lets the last bit
    // of the text scroll into view.
    double expect = std::ceil(tf->textWidth() - 56);
    EXPECT_EQ(tf->maxScrollH(), expect);
    tf->setScrollH(10);
    EXPECT_EQ(tf->scrollH(), 10);
    tf->setScrollH(1e6);
    EXPECT_EQ(tf->scrollH(), expect);
    tf->setScrollH(-4);
    EXPECT_EQ(tf->scrollH(), 0);
    tf->setWidth(1000);
    EXPECT_EQ(tf->maxScrollH(), 0);
}

// ---------------------------------------------------------------- caching

TEST(TextFieldCache, UnchangedFieldIsNotLaidOutAgain) {
    auto tf = lines(30, 50);
    tf->setWordWrap(true);
    (void)tf->numLines();
    // Read after a query that forces the build; otherwise the first lookup in the loop would add
    // one and spoil the comparison.
    uint64_t builds = tf->layoutBuilds();
    for (int i = 0; i < 5; ++i) {
        (void)tf->textWidth();
        (void)tf->getLineMetrics(3);
        (void)tf->maxScrollV();
        (void)tf->bottomScrollV();
        (void)tf->getCharIndexAtPoint(10, 10);
    }
    // Scrolling, border, background and position affect only how or where the finished lines are
    // drawn, so none of them may cost a layout.
    tf->setScrollV(4);
    tf->setBorder(true);
    tf->setBackgroundColor(0x123456);
    tf->setPosition(30, 40);
    EXPECT_EQ(tf->layoutBuilds(), builds);
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"text", [&] { tf->setText("other"); }},
        {"format", [&] { tf->setTextFormat(bold()); }},
        {"wrap width", [&] { tf->setWidth(77); }},
        {"wrap flag", [&] { tf->setWordWrap(false); }},
        {"password", [&] { tf->setDisplayAsPassword(true); }},
        {"html", [&] { tf->setHtmlText("<b>x</b>"); }},
    };
    // The entries run in order on the same field, each on the state the last one left. The new
    // width has to come before wrapping is switched off, because a width costs a layout only while
    // the text wraps.
    for (const auto& c : changes) {
        c.apply();
        (void)tf->numLines();  // layouts are built when asked for
        EXPECT_EQ(tf->layoutBuilds(), builds + 1) << c.what;
        (void)tf->textHeight();
        // Taken again after a second query, so a repeated build would have to be caught by the
        // check above in the next round's starting point.
        builds = tf->layoutBuilds();
    }
    // Width without wrapping only moves lines; no new layout.
    tf->setWidth(300);
    (void)tf->numLines();
    EXPECT_EQ(tf->layoutBuilds(), builds);
}

TEST(TextFieldCache, SameTextInAnotherFormatIsLaidOutAnew) {
    auto plain = field("abc def");
    auto tf = field("abc def");
    tf->setTextFormat(bold());
    double boldWidth = tf->textWidth();
    ASSERT_GT(boldWidth, plain->textWidth());
    tf->setText("abc def");  // the default format again: not the bold layout
    EXPECT_EQ(tf->textWidth(), plain->textWidth());
    tf->setHtmlText("<b>abc def</b>");
    EXPECT_EQ(tf->textWidth(), boldWidth);
    tf->setHtmlText("abc def");
    EXPECT_EQ(tf->textWidth(), plain->textWidth());
    tf->setHtmlText("<font letterspacing='3'>abc def</font>");
    // Seven characters with 3 px of spacing add 21 px, or 18 if the last one gets none. Both are
    // above the bound of 15.
    EXPECT_GT(tf->textWidth(), plain->textWidth() + 15);
    tf->setText("abc def");
    EXPECT_EQ(tf->textWidth(), plain->textWidth());
    // Many formats in turn: the format table is compacted on the way.
    for (int i = 0; i < 200; ++i) {
        TextFormat f;
        f.size = 10 + i % 7;
        f.color = static_cast<uint32_t>(i);
        tf->setTextFormat(f);
    }
    // The last round has i = 199, which gives colour 199 and, as 199 % 7 is 3, a size of 13.
    // Compacting the table must not leave the text pointing at another round's format.
    EXPECT_EQ(tf->getTextFormat().color, 199u);
    EXPECT_EQ(tf->textWidth(), field("abc def", "Arial", 10 + 199 % 7)->textWidth());
}

TEST(TextFieldCache, AppendingALineLaysOutOneParagraph) {
    // A log view sets its whole markup again for every new line; only the
    // new paragraph may cost a Pango layout.
    auto sheet = std::make_shared<rt::StyleSheet>();
    sheet->parseCSS(".left { font-size: 12px; font-family: _sans; leading: -2 }");
    auto tf = field("");
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setWidth(300);
    tf->setCondenseWhite(true);
    tf->setStyleSheet(sheet);
    std::string html;
    for (int i = 0; i < 50; ++i) html += "<p class='left'>line " + std::to_string(i) + "</p>";
    tf->setHtmlText(html);
    EXPECT_EQ(tf->numLines(), 50);
    uint64_t made = tf->paragraphLayoutsMade();
    html += "<p class='left'>one more</p>";
    tf->setHtmlText(html);
    EXPECT_EQ(tf->numLines(), 51);
    // This counter goes up per paragraph, unlike the one for whole builds. The markup is parsed
    // afresh, yet the 50 old paragraphs must be recognised as unchanged.
    EXPECT_EQ(tf->paragraphLayoutsMade(), made + 1);
    // Plain text set again in the same format reuses every paragraph.
    tf->setStyleSheet(nullptr);
    tf->setText("a\nb\nc");
    (void)tf->numLines();
    made = tf->paragraphLayoutsMade();
    tf->setText("a\nb\nc\nd");
    (void)tf->numLines();
    EXPECT_EQ(tf->paragraphLayoutsMade(), made + 1);  // only "d" is new
}

TEST(TextFieldCache, GrowingTextKeepsCorrectLines) {
    // Paragraph layouts are reused between builds; the result must match a
    // field laid out from scratch.
    auto grown = field("");
    grown->setMultiline(true);
    grown->setWordWrap(true);
    grown->setWidth(150);
    std::string all;
    for (int i = 0; i < 40; ++i) {
        std::string line = "trace line " + std::to_string(i) + (i % 3 == 0 ? " with some more words to wrap" : "");
        all += (i ? "\n" : "") + line;
        // The line count is asked for after each append, so there is a build per step and each can
        // reuse paragraphs from the one before. Every third line is long enough to wrap at 150 px,
        // which shifts the lines that follow.
        grown->appendText((i ? "\n" : "") + line);
        (void)grown->numLines();
    }
    auto fresh = field(all);
    fresh->setMultiline(true);
    fresh->setWordWrap(true);
    fresh->setWidth(150);
    // Stops the test on a mismatch, since the loop below uses the same index for both fields.
    ASSERT_EQ(grown->numLines(), fresh->numLines());
    for (int i = 0; i < fresh->numLines(); ++i) {
        EXPECT_EQ(grown->getLineText(i), fresh->getLineText(i));
        EXPECT_EQ(grown->getLineMetrics(i).width, fresh->getLineMetrics(i).width);
    }
    EXPECT_EQ(grown->textHeight(), fresh->textHeight());
}

TEST(TextFieldMisc, AcceptedFlagsAndClassName) {
    TextField tf;
    tf.setEmbedFonts(true);
    tf.setAntiAliasType(rt::AntiAliasType::Advanced);
    tf.setSharpness(-100);
    tf.setThickness(50);
    EXPECT_TRUE(tf.embedFonts());
    EXPECT_EQ(tf.antiAliasType(), rt::AntiAliasType::Advanced);
    EXPECT_EQ(tf.className(), "flash.text::TextField");
    tf.setSize(10, 10);
    EXPECT_TRUE(tf.hitContent(5, 5));
    // The right edge is outside: a box 10 px wide takes x from 0 up to, but not including, 10.
    EXPECT_FALSE(tf.hitContent(10, 5));
}

}  // namespace
