// What a text field draws: html text with colours, styles, alignment,
// border and background, compared with a reviewed picture.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "platform/pixels/PixelBuffer.h"
#include "platform/pixels/PixelCompare.h"
#include "platform/text/TextField.h"

namespace {

std::shared_ptr<rt::PixelBuffer> render(const rt::TextField& tf, int w, int h, double scale = 1.0) {
    auto buf = rt::PixelBuffer::create(w, h, false, 0xFFFFFFFF);
    rt::CairoPtr cr(cairo_create(buf->surface()));
    cairo_scale(cr.get(), scale, scale);
    rt::RenderContext ctx{cr.get(), scale};
    tf.renderContent(ctx);
    cr.reset();
    buf->markDirty();
    return buf;
}

std::shared_ptr<rt::TextField> sampleField() {
    auto tf = std::make_shared<rt::TextField>();
    tf->setDefaultTextFormat(rt::TextFormat("Arial", 14, 0x212121));
    tf->setSize(220, 96);
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setBorder(true);
    tf->setBorderColor(0x33621E);
    tf->setBackground(true);
    tf->setBackgroundColor(0xFFF8E1);
    tf->setHtmlText(
        "<p align='center'><font size='20'><b>Hogpile</b></font></p>"
        "<p>A <font color='#D32F2F'>red</font> card, <i>italic</i>, <u>underlined</u> &amp; "
        "a line long enough to wrap.</p>"
        "<p align='right'><font face='_typewriter' size='12'>right &lt;mono&gt;</font></p>");
    return tf;
}

TEST(TextRender, HtmlTextMatchesGolden) {
    auto tf = sampleField();
    auto buf = render(*tf, 240, 110);
    rt::PixelCompare cmp;
    cmp.tolerance = 48;
    cmp.maxDiffering = 60;  // anti-aliased glyph edges may differ between font builds
    cmp.failureDir = HOGPILE_BINARY_DIR "/tests/platform/text";
    auto res = cmp.compareGolden(*buf, HOGPILE_SOURCE_DIR "/tests/platform/text/golden/html_text.png");
    EXPECT_TRUE(res.match) << res.message;
}

// Text drawn at twice the device scale covers the same place, twice as big:
// the layout is measured once in stage pixels and does not change with scale.
TEST(TextRender, DeviceScaleKeepsLayout) {
    auto tf = sampleField();
    tf->setBorder(false);
    tf->setBackground(false);
    double w = tf->textWidth(), lines = tf->numLines();
    auto one = render(*tf, 240, 110, 1.0);
    auto two = render(*tf, 480, 220, 2.0);
    if (const char* dir = std::getenv("HOGPILE_TEXT_PNG")) two->savePng(std::string(dir) + "/text_x2.png");
    EXPECT_EQ(tf->textWidth(), w);
    EXPECT_EQ(tf->numLines(), lines);
    // The ink of the title: find the dark pixels' bounds at both scales.
    auto inkBounds = [](const rt::PixelBuffer& b, int scale) {
        int minX = b.width(), maxX = -1;
        for (int y = 0; y < 18 * scale; ++y)
            for (int x = 4; x < b.width() - 4; ++x)
                if ((b.getPixel(x, y) & 0xFF) < 0x60) { minX = std::min(minX, x); maxX = std::max(maxX, x); }
        return std::pair{minX, maxX};
    };
    auto [a0, a1] = inkBounds(*one, 1);
    auto [b0, b1] = inkBounds(*two, 2);
    ASSERT_LT(a0, a1);
    EXPECT_NEAR(b0, 2 * a0, 3);
    EXPECT_NEAR(b1, 2 * a1, 3);
}

TEST(TextRender, EmptyFieldDrawsOnlyItsBox) {
    rt::TextField tf;
    tf.setSize(20, 10);
    auto plain = render(tf, 30, 20);
    EXPECT_EQ(plain->getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false), (rt::IRect{0, 0, 0, 0}));
    tf.setBackground(true);
    tf.setBackgroundColor(0x0000FF);
    auto filled = render(tf, 30, 20);
    EXPECT_EQ(filled->getColorBoundsRect(0xFFFFFFFF, 0xFF0000FF, true), (rt::IRect{0, 0, 20, 10}));
}

}  // namespace
