// mTextFit: fitting a text into a field's width with a trailing "...".
#include <gtest/gtest.h>

#include <string>

#include "mKit/mTextFit.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

namespace {

TEST(mTextFitTest, SetTextDotDotDotFitsTheFieldWidth) {
    rt::TextField field;
    rt::TextFormat f;
    f.font = "DejaVu Sans";
    f.size = 14;
    field.setDefaultTextFormat(f);
    field.setSize(80, 24);

    mTextFit::setTextDotDotDot(&field, "Hi");
    EXPECT_EQ(field.text(), "Hi");

    const std::string longText = "The pig ate every snack at the county fair";
    mTextFit::setTextDotDotDot(&field, longText);
    const std::string shown = field.text();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(longText.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_LE(field.getLineMetrics(0).width, 76);
    // One more character would not have fitted.
    rt::TextField probe;
    probe.setDefaultTextFormat(f);
    probe.setSize(80, 24);
    probe.setText(longText.substr(0, shown.size() - 2) + "...");
    EXPECT_GT(probe.getLineMetrics(0).width, 76);

    // A field too narrow for anything is emptied.
    field.setSize(3, 24);
    mTextFit::setTextDotDotDot(&field, "W");
    EXPECT_EQ(field.text(), "");
    mTextFit::setTextDotDotDot(nullptr, "ignored");
}

}  // namespace
