#pragma once
// mBitmap: the toolkit's picture. A 32-bit pixel buffer with a display scale
// (a negative scale shows it mirrored in place) and an optional list of text
// overlays that a sprite showing the picture puts over it. The overlays
// never change the pixels.
//
// Pixel colours are 0xAARRGGBB; text colours 0xRRGGBB (higher bits ignored).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mDimension.h"
#include "mKit/mFont.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {
class DisplayObject;
class TextField;
}

class mBitmap {
public:
    // One text overlay: a field and where it stands over the picture.
    struct TextOverlay {
        std::shared_ptr<rt::TextField> field;
        double x = 0;
        double y = 0;
    };

    std::shared_ptr<rt::PixelBuffer> bmd;
    double m_ScaleX = 1;
    double m_ScaleY = 1;
    std::optional<mFont> _fnt;
    uint32_t _clr = 0;
    // Null until the first drawString.
    std::optional<std::vector<TextOverlay>> _txtFields;

    explicit mBitmap(std::shared_ptr<rt::PixelBuffer> buffer);

    // A transparent picture (every pixel 0x00000000). A size the pixel
    // buffers cannot hold gives a 1 x 1 picture and a log line.
    static std::shared_ptr<mBitmap> create(int width, int height);
    // A copy at scale 1 without font or overlays; a source with overlays is
    // drawn (pixels at their display scale, with the overlays).
    static std::shared_ptr<mBitmap> duplicate(const mBitmap& source);
    // Colour from one picture, transparency from one channel of another
    // (1 red, 2 green, 4 blue, 8 alpha; 0 means green). Null when either
    // picture is missing.
    static std::shared_ptr<mBitmap> create2(const mBitmap* colour, const mBitmap* mask, unsigned channel = 0);

    // Puts (sx, sy, width, height) of the source at (dx, dy), blended over.
    void copyFrom(const mBitmap& source, int dx, int dy, int sx, int sy, int width, int height);
    // Draws the whole source over this picture, scaled to fit, smoothed.
    void stretch(const mBitmap& source);
    int getWidth() const;
    int getHeight() const;
    // Sets every pixel of the rectangle to the colour, alpha included.
    void fill(uint32_t colour, int x, int y, int width, int height);
    void setScale(double sx, double sy) { m_ScaleX = sx; m_ScaleY = sy; }
    void setFont(const mFont& font) { _fnt = font; }
    void setTextColor(uint32_t colour) { _clr = colour; }

    // Adds a text overlay at (x, y). sizing is the field's auto-size mode:
    // "none", "left", "center" or "right".
    void drawString(const std::string& text, double x, double y, bool multiline = false, int width = 10,
                    const std::string& sizing = "left");
    // The size the text takes in such a field, sized from the left; a
    // multiline text wraps at width (10 when width <= 0).
    mDimension getTextBounds(const std::string& text, bool multiline = false, int width = 0);
    // Sets the field's html text: the lines joined by line breaks ("\n" as
    // two characters and real line breaks break too), in the font markup of
    // the picture's font and text colour.
    void myDrawText(rt::TextField& field, const std::vector<std::string>& lines);
    // Replaces the overlay list by an empty one.
    void clearText() { _txtFields.emplace(); }

    bool hasTextOverlays() const { return _txtFields && !_txtFields->empty(); }
    // The overlay's field as a display object (null when it has none).
    static std::shared_ptr<rt::DisplayObject> overlayObject(const TextOverlay& overlay);
};

using mBitmapPtr = std::shared_ptr<mBitmap>;
