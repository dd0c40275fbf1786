#include <gtest/gtest.h>

#include "platform/text/TextField.h"

namespace {
TEST(TextField, Smoke) {
    auto tf = std::make_shared<rt::TextField>();
    tf->setDefaultTextFormat(rt::TextFormat("Arial", 12, 0));
    tf->setText("Hello world");
    EXPECT_GT(tf->textWidth(), 40);
    EXPECT_LT(tf->textWidth(), 90);
    EXPECT_EQ(tf->numLines(), 1);
}
}  // namespace
