#include <gtest/gtest.h>

#include "platform/text/HtmlText.h"

namespace {
using rt::CharFormat;
using rt::parseHtml;

TEST(HtmlText, Smoke) {
    CharFormat base;
    auto r = parseHtml("a<b>b</b>c", base);
    EXPECT_EQ(r.text, U"abc");
    ASSERT_EQ(r.runs.size(), 3u);
    EXPECT_TRUE(r.runs[1].format.bold);
}
}  // namespace
