/*
 * Creates, copies and combines pictures held as pixel buffers, and puts text over them. Plain
 * copies work on the buffers directly, while a source with text overlays goes through drawCell,
 * which renders pixels and fields together. Text takes one path: overlayField sets up a field,
 * myDrawText fills it from the picture's font and colour, and drawString keeps the field or
 * getTextBounds measures it. A picture without a buffer is tolerated throughout: it has size 0,
 * and drawing to or from it does nothing.
 */
#include "mKit/mBitmap.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"

namespace {

// Draws a picture as a sprite shows it (its pixels at its display scale,
// mirrored in place for a negative scale, then its overlays) into dst, with
// m mapping the picture's coordinates to dst pixels. The overlay fields are
// drawn where they are, not moved: a sprite on the screen may be showing them.
void drawCell(rt::PixelBuffer& dst, const mBitmap& cell, const rt::Matrix& m, const rt::IRect* clip = nullptr) {
    if (!cell.bmd) return;
    rt::Bitmap pic(cell.bmd, rt::PixelSnapping::Auto, true);
    const double sx = cell.m_ScaleX, sy = cell.m_ScaleY;
    // A negative scale flips the pixels to the far side of the origin, and the shift brings them
    // back. With width 40 and scale -2 the shift is 80, so x = 10 lands on 80 - 20 = 60 and the
    // picture still covers 0 to 80.
    const double shiftX = sx < 0 ? -sx * cell.bmd->width() : 0;
    const double shiftY = sy < 0 ? -sy * cell.bmd->height() : 0;
    rt::drawDisplayObject(dst, pic, m * rt::Matrix::translation(shiftX, shiftY) * rt::Matrix::scaling(sx, sy),
                          nullptr, true, clip);
    if (!cell._txtFields) return;
    for (auto& ov : *cell._txtFields)
        if (ov.field) rt::drawDisplayObject(dst, *ov.field, m * rt::Matrix::translation(ov.x, ov.y), nullptr, true, clip);
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop. from must not be empty, as it would match at every step without end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

mBitmap::mBitmap(std::shared_ptr<rt::PixelBuffer> buffer) : bmd(std::move(buffer)) {}

std::shared_ptr<mBitmap> mBitmap::create(int width, int height) {
    try {
        return std::make_shared<mBitmap>(rt::PixelBuffer::create(width, height, true, 0x00000000));
    } catch (const rt::PixelError& e) {
        rt::Log::line(std::string("mBitmap::create: ") + e.what() + "; using 1 x 1");
        return std::make_shared<mBitmap>(rt::PixelBuffer::create(1, 1, true, 0x00000000));
    }
}

std::shared_ptr<mBitmap> mBitmap::create2(const mBitmap* colour, const mBitmap* mask, unsigned channel) {
    if (!colour || !mask || !colour->bmd || !mask->bmd) return nullptr;
    const rt::IRect area = colour->bmd->rect();
    auto out = rt::PixelBuffer::create(area.width, area.height, true, 0xFFFFFFFF);
    // The colours are blended over opaque white before the mask supplies the alpha, so a
    // half-transparent black pixel enters the result as mid grey.
    out->copyPixels(*colour->bmd, area, 0, 0, true);
    const int ch = channel == 0 ? rt::channel::GREEN : static_cast<int>(channel);
    out->copyChannel(*mask->bmd, area, 0, 0, ch, rt::channel::ALPHA);
    return std::make_shared<mBitmap>(out);
}

int mBitmap::getWidth() const { return bmd ? bmd->width() : 0; }
int mBitmap::getHeight() const { return bmd ? bmd->height() : 0; }

void mBitmap::fill(uint32_t colour, int x, int y, int width, int height) {
    if (bmd) bmd->fillRect({x, y, width, height}, colour);
}

std::shared_ptr<rt::DisplayObject> mBitmap::overlayObject(const TextOverlay& overlay) { return overlay.field; }

std::shared_ptr<mBitmap> mBitmap::duplicate(const mBitmap& source) {
    // A source without a buffer gives a transparent 1 x 1 picture, not null.
    if (!source.bmd) return create(1, 1);
    if (!source.hasTextOverlays()) return std::make_shared<mBitmap>(source.bmd->clone());
    auto out = create(source.getWidth(), source.getHeight());
    drawCell(*out->bmd, source, rt::Matrix{});
    return out;
}

void mBitmap::copyFrom(const mBitmap& source, int dx, int dy, int sx, int sy, int width, int height) {
    if (!bmd || !source.bmd) return;
    if (!source.hasTextOverlays()) {
        bmd->copyPixels(*source.bmd, {sx, sy, width, height}, dx, dy, true);
        return;
    }
    const rt::IRect clip{dx, dy, width, height};
    // The shift brings source point (sx, sy) to (dx, dy): with sx = 10 and dx = 50 everything
    // moves by 40. The clip is needed because drawCell draws the whole source, not just the
    // rectangle.
    drawCell(*bmd, source, rt::Matrix::translation(dx - sx, dy - sy), &clip);
}

void mBitmap::stretch(const mBitmap& source) {
    // The source size is a divisor below, so zero must be turned away here.
    if (!bmd || !source.bmd || source.getWidth() <= 0 || source.getHeight() <= 0) return;
    rt::Bitmap pic(source.bmd, rt::PixelSnapping::Auto, true);
    rt::drawDisplayObject(*bmd, pic,
                          rt::Matrix::scaling(double(getWidth()) / source.getWidth(),
                                              double(getHeight()) / source.getHeight()),
                          nullptr, true);
}

namespace {
std::shared_ptr<rt::TextField> overlayField(bool multiline, int width, const std::string& sizing) {
    auto tf = std::make_shared<rt::TextField>();
    tf->setSelectable(false);
    tf->setMultiline(multiline);
    tf->setWordWrap(multiline);
    tf->setWidth(width);
    // A sizing word that is not recognised falls back to Left.
    tf->setAutoSize(rt::parseAutoSize(sizing).value_or(rt::TextFieldAutoSize::Left));
    return tf;
}
}  // namespace

void mBitmap::drawString(const std::string& text, double x, double y, bool multiline, int width,
                         const std::string& sizing) {
    auto tf = overlayField(multiline, width, sizing);
    // Font and colour are written into the field's markup now, so a later setFont or setTextColor
    // leaves overlays already added as they are.
    myDrawText(*tf, {text});
    if (!_txtFields) _txtFields.emplace();
    _txtFields->push_back({tf, x, y});
}

mDimension mBitmap::getTextBounds(const std::string& text, bool multiline, int width) {
    auto tf = overlayField(multiline, multiline ? (width > 0 ? width : 10) : 10, "left");
    myDrawText(*tf, {text});
    // Fractions are cut off: a field 20.9 wide is reported as 20.
    return mDimension(static_cast<int>(tf->fieldWidth()), static_cast<int>(tf->fieldHeight()));
}

void mBitmap::myDrawText(rt::TextField& field, const std::vector<std::string>& lines) {
    // The fallback font is stored in the picture, so later texts use it too until setFont replaces
    // it.
    if (!_fnt) _fnt = mFont::create(9);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The text is the caller's, often from outside: escaped, it shows as
        // written and cannot carry markup of its own.
        std::string line = rt::htmlEscape(lines[i]);
        replaceAll(line, "\\n", "<br />");
        // The pair goes before the single characters: "a\r\nb" gives one break here, but would
        // give two if "\r" and "\n" were replaced first.
        replaceAll(line, "\r\n", "<br />");
        replaceAll(line, "\n", "<br />");
        replaceAll(line, "\r", "<br />");
        if (i) joined += "<br />";
        joined += line;
    }
    field.setHtmlText(_fnt->formatString(joined, _clr & 0xFFFFFF));
}
