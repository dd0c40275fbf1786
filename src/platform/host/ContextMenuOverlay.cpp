/*
 * Lays out, draws and runs the pop-up menu. openAt copies the visible items into rows_ with their
 * rectangles, and the pointer, key and paint methods work from those rows until the next opening.
 * highlight_ is an index into rows_, while Row::item is an index into the menu's customItems; pick
 * turns one into the other. Changes of look set dirty_, which paint clears.
 */
#include "platform/host/ContextMenuOverlay.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/InputEvents.h"
#include "platform/core/Stage.h"

namespace rt {

namespace {
constexpr int kRowHeight = 24;
constexpr int kSeparator = 9;
constexpr int kPadX = 14;
constexpr int kPadY = 4;
constexpr int kMinWidth = 150;
constexpr double kFontSize = 14;
constexpr const char* kFont = "Liberation Sans";

// Right and bottom edges are outside, so touching rows never both match: with rows at 4 to 28 and
// 28 to 52, y 28 belongs to the second.
bool inside(const IRect& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}
}  // namespace

bool ContextMenuOverlay::openAt(double ox, double oy, int outputW, int outputH) {
    ContextMenu& menu = stage_.contextMenu();
    // The menu's open event comes first: listeners may change the items.
    menu.notifyOpened();
    rows_.clear();
    highlight_ = -1;
    pressedInside_ = false;

    // Measure the captions with the same face that draws them.
    SurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    CairoPtr cr(cairo_create(scratch.get()));
    cairo_select_font_face(cr.get(), kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), kFontSize);
    int width = kMinWidth, height = kPadY;
    for (size_t i = 0; i < menu.customItems.size(); ++i) {
        const ContextMenuItem& it = menu.customItems[i];
        if (!it.visible) continue;
        // The index is that of customItems, so with a hidden second item the third becomes row 1
        // with item 2. A separator above the first visible row is dropped.
        Row r{static_cast<int>(i), it.caption, it.enabled, it.separatorBefore && !rows_.empty(), {}};
        cairo_text_extents_t ext;
        cairo_text_extents(cr.get(), r.caption.c_str(), &ext);
        width = std::max(width, static_cast<int>(std::ceil(ext.x_advance)) + 2 * kPadX);
        if (r.separatorBefore) height += kSeparator;
        // The y is relative to the box for now, since the position depends on the final size. A
        // first row lies at 4; a second with a separator lies at 4 + 24 + 9 = 37.
        r.rect = {0, height, 0, kRowHeight};
        height += kRowHeight;
        rows_.push_back(std::move(r));
    }
    if (rows_.empty()) {
        open_ = false;
        return false;
    }
    height += kPadY;
    // At the pointer, moved in so that it stays inside the output.
    int x = static_cast<int>(std::lround(ox)), y = static_cast<int>(std::lround(oy));
    // With an output 800 wide and a menu of 150, a pointer at 780 gives 650. A menu larger than
    // the output starts at 0, so its top left stays visible.
    x = std::max(0, std::min(x, outputW - width));
    y = std::max(0, std::min(y, outputH - height));
    box_ = {x, y, width, height};
    for (Row& r : rows_) r.rect = {x + 1, y + r.rect.y, width - 2, kRowHeight};
    open_ = true;
    dirty_ = true;
    return true;
}

void ContextMenuOverlay::close() {
    if (!open_) return;
    open_ = false;
    dirty_ = true;
    highlight_ = -1;
}

// Disabled items are reported too, unlike in pointerMove, which highlights only enabled ones.
int ContextMenuOverlay::itemAt(double ox, double oy) const {
    if (!open_) return -1;
    for (const Row& r : rows_)
        if (inside(r.rect, ox, oy)) return r.item;
    return -1;
}

bool ContextMenuOverlay::pointerMove(double ox, double oy) {
    if (!open_) return false;
    int h = -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].enabled && inside(rows_[i].rect, ox, oy)) h = static_cast<int>(i);
    if (h != highlight_) {
        highlight_ = h;
        dirty_ = true;
    }
    return true;
}

bool ContextMenuOverlay::pointerDown(double ox, double oy) {
    if (!open_) return false;
    if (!inside(box_, ox, oy)) {
        close();  // a press elsewhere only closes the menu
        return true;
    }
    pressedInside_ = true;
    // Sets the highlight for a press that no move came before.
    pointerMove(ox, oy);
    return true;
}

bool ContextMenuOverlay::pointerUp(double ox, double oy) {
    if (!open_) return false;
    // A release without a press inside, such as that of the click that opened the menu, is taken
    // but picks nothing.
    if (!pressedInside_) return true;
    pressedInside_ = false;
    // The row under the release counts, not the one pressed. Over padding, a separator or a
    // disabled row the menu stays open.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (inside(rows_[i].rect, ox, oy) && rows_[i].enabled) {
            pick(static_cast<int>(i));
            break;
        }
    return true;
}

bool ContextMenuOverlay::keyDown(unsigned keyCode) {
    if (!open_) return false;
    const int n = static_cast<int>(rows_.size());
    auto step = [&](int dir) {
        for (int k = 1; k <= n; ++k) {
            // Wraps round and skips disabled rows; adding n * 2 keeps the sum from going negative.
            // With three rows, Up from row 0 gives (0 - 1 + 6) % 3 = 2. Without a highlight, Down
            // starts at the first row and Up at the last.
            int i = ((highlight_ < 0 ? (dir > 0 ? -1 : 0) : highlight_) + dir * k + n * 2) % n;
            if (rows_[i].enabled) { highlight_ = i; dirty_ = true; return; }
        }
    };
    if (keyCode == vk::ESCAPE) close();
    else if (keyCode == vk::DOWN) step(1);
    else if (keyCode == vk::UP) step(-1);
    else if (keyCode == vk::RETURN && highlight_ >= 0) pick(highlight_);
    // Other keys are taken too, so none reach the stage while the menu is open.
    return true;
}

void ContextMenuOverlay::pick(int row) {
    const int item = rows_[row].item;
    // Closed before the item is selected, so a callback that opens the menu again is not undone.
    close();
    stage_.contextMenu().select(static_cast<size_t>(item));
}

void ContextMenuOverlay::paint(PixelBuffer& out) {
    // Cleared even when closed, because closing also counts as a change of look.
    dirty_ = false;
    if (!open_) return;
    CairoPtr cr(cairo_create(out.surface()));
    const double x = box_.x, y = box_.y, w = box_.width, h = box_.height;
    // Shadow, panel, outline.
    setSourceRgb(cr.get(), 0x000000, 0.25);
    // Shadow and panel are both 3 pixels smaller than the box and offset by 3, so together they
    // fill it exactly.
    cairo_rectangle(cr.get(), x + 3, y + 3, w - 3, h - 3);
    cairo_fill(cr.get());
    setSourceRgb(cr.get(), 0xFFF6E0);
    cairo_rectangle(cr.get(), x, y, w - 3, h - 3);
    // Keeps the path, so the outline follows the same rectangle.
    cairo_fill_preserve(cr.get());
    setSourceRgb(cr.get(), 0x8A5A2B);
    cairo_set_line_width(cr.get(), 1);
    cairo_stroke(cr.get());
    cairo_select_font_face(cr.get(), kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), kFontSize);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (r.separatorBefore) {
            setSourceRgb(cr.get(), 0xC98B3C);
            // The middle of the 9 pixel gap that openAt left above the row.
            const double sy = r.rect.y - kSeparator / 2.0;
            cairo_move_to(cr.get(), x + 6, sy);
            cairo_line_to(cr.get(), x + w - 9, sy);
            cairo_stroke(cr.get());
        }
        if (static_cast<int>(i) == highlight_) {
            setSourceRgb(cr.get(), 0xE8453C);
            cairo_rectangle(cr.get(), r.rect.x + 1, r.rect.y, r.rect.width - 5, r.rect.height);
            cairo_fill(cr.get());
        }
        setSourceRgb(cr.get(), !r.enabled ? 0x9A9A9A : static_cast<int>(i) == highlight_ ? 0xFFFFFF : 0x3B2A1A);
        // Text is placed by its baseline: 12 + 14 * 0.36, about 17 pixels below the row's top,
        // looks centred.
        cairo_move_to(cr.get(), r.rect.x + kPadX, r.rect.y + kRowHeight / 2.0 + kFontSize * 0.36);
        cairo_show_text(cr.get(), r.caption.c_str());
    }
    cr.reset();
    out.markDirty();
}

}  // namespace rt
