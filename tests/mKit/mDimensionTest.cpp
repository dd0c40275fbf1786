/*
 * Checks the getters, the text form and the zero default of a dimension.
 */
#include <gtest/gtest.h>

#include "mKit/mDimension.h"

TEST(mDimensionTest, FieldsGettersAndText) {
    mDimension d(3, 4);
    EXPECT_EQ(d.getWidth(), 3);
    EXPECT_EQ(d.getHeight(), 4);
    EXPECT_EQ(d.toString(), "(w:3, h:4)");
    EXPECT_EQ(mDimension().toString(), "(w:0, h:0)");
}
