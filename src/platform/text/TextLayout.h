#pragma once
// The laid-out text of a field: Pango layouts by paragraph, the lines they
// break into with their metrics, and hit tests on them.
//
// Coordinates here are text coordinates: 0, 0 is the top left of the first
// line, gutters and scrolling left out (the field adds them). A paragraph
// whose text, formats and breaking width did not change keeps its Pango
// layout across builds, so a long log that grows by a line lays out one
// new paragraph.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/Geometry.h"

typedef struct _cairo cairo_t;

namespace rt {

class TextStorage;

class TextLayout {
public:
    // What the lines depend on besides the text.
    struct Box {
        double width = 0;       // of the field, gutters included
        bool wordWrap = false;  // break lines at the width
        bool password = false;  // show every character as '*'
    };
    struct Line {
        size_t start = 0;   // first character
        size_t length = 0;  // characters, the line's '\n' included
        double top = 0;
        double ascent = 0, descent = 0, leading = 0;
        double width = 0;   // of the line's text
        double x = 0;       // where the line's origin is drawn
        double bottom() const { return top + ascent + descent; }
    };

    // Text starts this far in from the box's left and top; wrapping leaves
    // it out on both sides.
    static constexpr double gutter = 2;

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The text, a format or what the lines break at changed: the next
    // update builds anew.
    void markDirty() { dirty_ = true; }
    // Builds when marked, and otherwise places the lines again when the
    // width changed (alignment depends on it). True when it built.
    bool update(const TextStorage& text, const Box& box);

    size_t lineCount() const;
    const Line& line(size_t i) const;
    double textWidth() const;
    double textHeight() const;
    // The last line that starts at or before the index.
    size_t lineOfIndex(int index) const;
    // The line under a height; -1 when none is there (below the text, or
    // above the first line searched).
    int lineAtY(double y, size_t firstLine) const;
    // The first line from which everything to the end fits in the view, and
    // the last line shown whole from a first line (both count from 1).
    int maxFirstLine(double viewHeight) const;
    int lastLineShown(int firstLine, double viewHeight) const;
    double widestLineRight() const;

    // x of a character index on a line, from the line's origin (an index
    // past the line's text gives its end).
    double xOfIndex(size_t line, size_t index) const;
    // The character at x (from the line's origin); with `nearest`, the
    // nearer edge of that character, kept within the line's text.
    size_t indexAtX(size_t line, double x, bool nearest) const;
    // The span [x0, x1) of the characters [a, b) of a line, from its
    // origin; a selected '\n' shows as a little extra width.
    std::pair<double, double> spanX(size_t line, size_t a, size_t b) const;
    // A character's box; a '\n' is a zero-width box at its line's end.
    Rect charBox(size_t index) const;
    // Draws a line with its origin at x and its baseline at y.
    void drawLine(cairo_t* cr, size_t line, double x, double baseline) const;

    // For tests and benchmarks: builds, and paragraphs Pango laid out anew.
    uint64_t builds() const { return builds_; }
    uint64_t paragraphsMade() const { return paragraphsMade_; }

private:
    struct Model;
    void build(const TextStorage& text, const Box& box);
    void placeLines(double width);

    std::unique_ptr<Model> model_;
    bool dirty_ = true;
    double placedWidth_ = -1;  // box width the line positions were placed for
    uint64_t builds_ = 0;
    uint64_t paragraphsMade_ = 0;
};

}  // namespace rt
