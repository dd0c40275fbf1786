/*
 * Checks how mFont settles a font's name and size, through the constructor or through create, and
 * how formatString wraps text in a font tag built from them.
 */
#include <gtest/gtest.h>

#include "mKit/mFont.h"

namespace {

TEST(mFontTest, ConstructionReplacesSansSerif) {
    mFont f("SansSerif", mFont::ITALIC, 0.5);
    EXPECT_EQ(f.fname, "Arial");
    EXPECT_EQ(f.attrib, mFont::ITALIC);
    EXPECT_DOUBLE_EQ(f.size, 0.5) << "the constructor keeps the size";
    EXPECT_TRUE(f._isTrueType);
    EXPECT_EQ(mFont("Verdana", 0, 10).fname, "Verdana");
}

TEST(mFontTest, Create) {
    mFont a = mFont::create(0);
    EXPECT_EQ(a.fname, "Arial");
    EXPECT_EQ(a.attrib, mFont::NORMAL);
    EXPECT_DOUBLE_EQ(a.size, 9);
    EXPECT_DOUBLE_EQ(mFont::create(14).size, 14);
    // The constructor kept 0.5 above, while create replaces 0.2 with its default of 9.
    mFont b = mFont::create("SansSerif", mFont::BOLD, 0.2);
    EXPECT_EQ(b.fname, "Arial");
    EXPECT_EQ(b.attrib, mFont::BOLD);
    EXPECT_DOUBLE_EQ(b.size, 9);
}

TEST(mFontTest, FormatString) {
    mFont bold("Arial", mFont::BOLD, 12.7);
    // The size 12.7 is cut to 12, not rounded to 13.
    EXPECT_EQ(bold.formatString("Hi", 0xAAAAAA), "<font face=\"Arial\" size=\"12\" color=\"#AAAAAA\"><b>Hi</b></font>");
    mFont italic("Times", mFont::ITALIC, 10);
    EXPECT_EQ(italic.formatString("x"), "<font face=\"Times\" size=\"10\" color=\"#000000\">x</font>");
    // The top byte is dropped and the hex digits come out in capitals.
    EXPECT_EQ(italic.formatString("x", 0xFF00ff1a), "<font face=\"Times\" size=\"10\" color=\"#00FF1A\">x</font>");
}

}  // namespace
