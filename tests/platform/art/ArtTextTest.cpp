// Text fields of art movies: rectangle, format, flags, default text, key.
#include <gtest/gtest.h>

#include "ArtTestUtil.h"
#include "platform/art/ArtMovie.h"
#include "platform/art/ArtText.h"
#include "platform/text/TextField.h"

using namespace arttest;

namespace {

// Null when the child under that name is not a text field, so callers assert on it before they
// read it.
std::shared_ptr<rt::TextField> field(const rt::MovieClipPtr& clip, const std::string& name) {
    return std::dynamic_pointer_cast<rt::TextField>(clip->getChildByName(name));
}

}  // namespace

// The expected values come from the test movie's source, so a change there has to be matched here.
TEST(ArtText, FieldsCarryTheirFormatFlagsTextAndKey) {
    auto bytes = compileFile(sourcePath("art/test/test.xml"));
    auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "reeltest.reel");
    ASSERT_TRUE(m);
    auto s = m->createClip("TextSampler");
    ASSERT_TRUE(s);

    auto title = field(s, "title_txt");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Hogpile Fair");
    EXPECT_EQ(title->x(), 10);
    EXPECT_EQ(title->y(), 8);
    EXPECT_EQ(title->fieldWidth(), 300);
    EXPECT_EQ(title->fieldHeight(), 32);
    rt::TextFormat f = title->defaultTextFormat();
    EXPECT_EQ(f.font, "DejaVu Sans");
    // The size is an optional value: an unset one compares unequal to 24, so this fails on a
    // missing size as well as on a wrong one.
    EXPECT_EQ(f.size, 24);
    EXPECT_EQ(f.color, 0x3B2A1Au);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(title->type(), rt::TextFieldType::Dynamic);
    EXPECT_FALSE(title->multiline());
    EXPECT_EQ(rt::artTextKey(*title), "IDS_TITLE");

    auto body = field(s, "body_txt");
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->multiline());
    EXPECT_TRUE(body->wordWrap());
    EXPECT_EQ(body->text(), "Welcome to the fair!\nHave fun.");
    // 15 characters come before "fair", so the range 15 to 16 covers its f, inside the bold
    // markup, while 0 to 1 covers the plain W.
    int fair = static_cast<int>(std::string("Welcome to the ").size());
    EXPECT_EQ(body->getTextFormat(fair, fair + 1).bold, true) << "html markup becomes formats";
    EXPECT_EQ(body->getTextFormat(0, 1).bold, false);

    auto name = field(s, "name_txt");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type(), rt::TextFieldType::Input);
    EXPECT_TRUE(name->selectable());
    EXPECT_EQ(name->maxChars(), 12);
    EXPECT_EQ(name->text(), "");
    // A field with no key gives an empty string.
    EXPECT_EQ(rt::artTextKey(*name), "");

    auto score = field(s, "score_hdr");
    ASSERT_TRUE(score);
    rt::TextFormat sf = score->defaultTextFormat();
    EXPECT_EQ(sf.align, rt::TextAlign::Right);
    EXPECT_EQ(sf.italic, true);
    EXPECT_EQ(sf.leading, 2);
    EXPECT_EQ(sf.color, 0xFFD23Fu);
    EXPECT_FALSE(score->selectable());

    // The large edition's fields and type are larger by its scale.
    auto lb = compileFile(sourcePath("art/test/test.xml"), "large");
    auto large = rt::ArtMovie::load(lb.data(), lb.size(), "reeltest_LRG.reel");
    auto lt = field(large->createClip("TextSampler"), "title_txt");
    ASSERT_TRUE(lt);
    // About 1.3474: the width of 300 becomes 404.21 and the type size 24 becomes 32.34, hence the
    // comparison within a tolerance.
    const double k = 1024.0 / 760;
    EXPECT_NEAR(lt->fieldWidth(), 300 * k, 1e-6);
    EXPECT_NEAR(*lt->defaultTextFormat().size, 24 * k, 1e-6);
    EXPECT_NEAR(lt->x(), 10 * k, 1e-6);
}

// The field's "30" is its default text from the movie source; setText replaces it at run time,
// which is what a running count needs.
TEST(ArtText, TheCountDownCircleHasItsTimerField) {
    auto bytes = compileFile(sourcePath("art/program/program.xml"));
    auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "program.reel");
    auto timer = m->createClip("adTimer");
    auto t = field(timer, "timer_txt");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text(), "30");
    EXPECT_EQ(t->defaultTextFormat().align, rt::TextAlign::Center);
    t->setText("12");
    EXPECT_EQ(t->text(), "12");
}
