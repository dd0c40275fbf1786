/*
 * Turns an art movie into pages of captioned pictures. cellsOf() sorts the symbols and expands
 * them into cells, picture() builds one cell's drawing, and writeSheets() lays the cells out page
 * by page and saves each page as a PNG. Inside picture() the frame, the button state, the holder
 * outlines and the fill come before measuring, because the scale is taken from the finished
 * drawing. Overflow messages gather in one set across the pages and are handed over after the last
 * page is saved.
 */
#include "gallery/Gallery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "gallery/Fill.h"
#include "gallery/Sheet.h"
#include "screens/main/MainArtScene.h"

#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace gallery {

namespace {

// A cell's colours, with the sheet's own (Sheet.h).
constexpr uint32_t kCell = 0x5E8C61;      // muted meadow
constexpr uint32_t kCellEdge = 0x2F6B1A;  // felt
constexpr uint32_t kHolder = 0xFFD23F;    // sun: holders stand out

const char* const kStates[] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};

// The form suffix of a name and its order among a family's forms.
struct Form {
    const char* suffix;
    int order;
};
// The longest suffix has to come first, since "LOCPH" also ends in "PH": tried the other way
// round, "winnerNestLOCPH" would be cut to "winnerNestLOC" and land in a family of its own.
const Form kForms[] = {{"LOCPH", 3}, {"LOC", 2}, {"PH", 1}};
const char* const kSignCodes[] = {"de", "es", "fr", "ne"};

// The name must be longer than the tail, so a symbol called just "PH" is no form and a family name
// is never empty.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Holders by the names the art gives them: "...Null_mc", "node_mc",
// "node2_mc" ..., the card table's "h1" to "h4". Other empty clips (a
// button's absent caption) are not outlined.
bool isHolderName(const std::string& n) {
    if (endsWith(n, "Null_mc") || n == "node_mc") return true;
    // Exactly one digit fits: "node2_mc" has eight characters, while "node12_mc" has nine and is
    // not taken as a holder.
    if (n.size() == 8 && n.rfind("node", 0) == 0 && std::isdigit(static_cast<unsigned char>(n[4])) && endsWith(n, "_mc"))
        return true;
    return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '4';
}

int formOrder(const std::string& name) {
    for (const Form& f : kForms)
        if (endsWith(name, f.suffix)) return f.order;
    // Sign codes count only behind "snackSign"; otherwise a name such as "node" would pass for a
    // German form. The base sign sorts at 0 and the languages at 1 to 4.
    if (name.rfind("snackSign", 0) == 0)
        for (int i = 0; i < 4; ++i)
            if (endsWith(name, kSignCodes[i])) return 1 + i;
    return 0;
}


// Outlines every holder (an empty clip) inside a shown symbol, and shows
// the buttons inside it in their normal state, as the game's wrapped
// buttons are.
void outlineHolders(rt::Container& box, rt::Sprite& overlay) {
    // Only children are looked at, never box itself, so the button state that picture() has set on
    // the symbol survives this walk.
    for (int i = 0; i < box.numChildren(); ++i) {
        auto c = box.getChildAt(i);
        auto* inner = dynamic_cast<rt::Container*>(c.get());
        if (!inner) continue;
        if (inner->numChildren() == 0) {
            if (!isHolderName(c->name())) continue;
            // The root of the picture has no transform yet: its parent's
            // space is its own.
            rt::Point p = c->localToGlobal({0, 0});
            overlay.graphics().lineStyle(1.5, kHolder);
            overlay.graphics().drawRect(p.x - 8, p.y - 8, 16, 16);
            overlay.graphics().moveTo(p.x - 4, p.y);
            overlay.graphics().lineTo(p.x + 4, p.y);
            overlay.graphics().moveTo(p.x, p.y - 4);
            overlay.graphics().lineTo(p.x, p.y + 4);
            overlay.graphics().lineStyle(0);
            continue;
        }
        // The state is set before going deeper, so the visibility test and the walk below see the
        // button as it will be drawn. Hidden branches get no outlines.
        if (inner->getChildByName("nor") || inner->getChildByName("nor_mc")) mainart::showButtonState(*c, "nor");
        if (c->visible()) outlineHolders(*inner, overlay);
    }
}

// One cell's picture, scaled down (never up) to fit and centred. With a
// fill, its keyed fields are written first and overflows marked.
std::shared_ptr<rt::Sprite> picture(const rt::ArtMovie& movie, const Cell& cell, double w, double h,
                                    const StringFill* fill, std::set<std::string>* overflows) {
    auto holder = std::make_shared<rt::Sprite>();
    auto obj = movie.create(cell.symbol);
    // A symbol that cannot be created leaves an empty picture; its cell and caption still appear
    // on the sheet.
    if (!obj) return holder;
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj)) {
        if (!cell.label.empty()) clip->gotoAndStop(cell.label);
        else clip->gotoAndStop(1);
    }
    if (!cell.state.empty()) mainart::showButtonState(*obj, cell.state);
    auto inner = std::make_shared<rt::Sprite>();
    inner->addChild(obj);
    auto overlay = std::make_shared<rt::Sprite>();
    if (auto* box = dynamic_cast<rt::Container*>(obj.get())) outlineHolders(*box, *overlay);
    if (fill) {
        fill->fill(*obj);
        std::vector<std::string> lines;
        // The overlay joins inner further down, which is why the overflow boxes are measured in
        // inner's space.
        markOverflows(*obj, *inner, *overlay, movie.label() + ": " + cell.symbol + ": overflow: ", &lines);
        if (overflows) overflows->insert(lines.begin(), lines.end());
    }
    if (cell.holder) {
        overlay->graphics().lineStyle(2, kHolder);
        overlay->graphics().drawRect(-20, -20, 40, 40);
        overlay->graphics().lineStyle(0);
    }
    inner->addChild(overlay);
    // Measured while inner is still unscaled and with the overlay inside, so outlines that reach
    // past the art are fitted into the cell too. An empty drawing gets a 40 by 40 box, which keeps
    // the divisions below away from zero.
    rt::Rect b = inner->getBounds(inner.get());
    if (b.width <= 0 || b.height <= 0) b = {-20, -20, 40, 40};
    // With a space of 188 by 136, a drawing of 376 by 136 gets min(1, 0.5, 1) = 0.5. If its left
    // edge is at -100, its centre is at 88 and x becomes 94 - 88 * 0.5 = 50, so it spans 0 to 188.
    double s = std::min({1.0, w / b.width, h / b.height});
    inner->setScale(s);
    inner->setX(w / 2 - (b.x + b.width / 2) * s);
    inner->setY(h / 2 - (b.y + b.height / 2) * s);
    holder->addChild(inner);
    return holder;
}

// Names in reading order: runs of digits compare by their value, so
// "c_2" comes before "c_10".
bool readingOrder(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros go, but one digit stays: for "000" the search finds nothing, and the
            // minimum limits the erase to two characters, leaving "0".
            na.erase(0, std::min(na.find_first_not_of('0'), na.size() - 1));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size() - 1));
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No conversion to an integer is needed, so long digit runs cannot
            // overflow.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name is used up here, and the one with less left comes first, so "c" stands before
    // "c_2".
    return a.size() - i < b.size() - j;
}

}  // namespace

std::string familyOf(const std::string& name) {
    for (const Form& f : kForms)
        if (endsWith(name, f.suffix)) return name.substr(0, name.size() - std::string(f.suffix).size());
    if (name.rfind("snackSign", 0) == 0)
        for (const char* code : kSignCodes)
            if (endsWith(name, code)) return name.substr(0, name.size() - 2);
    return name;
}

std::vector<Cell> cellsOf(const rt::ArtMovie& movie) {
    std::vector<std::string> names = movie.definitionNames();
    // Families go in reading order and the forms within one by formOrder(): base, "PH", "LOC",
    // "LOCPH".
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string fa = familyOf(a), fb = familyOf(b);
        if (fa != fb) return readingOrder(fa, fb);
        return formOrder(a) < formOrder(b);
    });
    std::vector<Cell> cells;
    for (const std::string& name : names) {
        auto info = movie.describe(name);
        if (!info || info->kind == rt::art::SymbolKind::Sound) continue;
        if (info->kind == rt::art::SymbolKind::Clip && info->role == rt::art::ClipRole::Button) {
            // A button gets its eight state cells and nothing else; the continue skips the plain
            // cell and the label cells.
            for (const char* s : kStates) cells.push_back({name, name + " " + s, "", s, false});
            continue;
        }
        // A clip without children counts as a holder whatever its role says. Its plain cell then
        // gets the 40 by 40 outline, which gives an otherwise empty picture something to show.
        bool holder = info->kind == rt::art::SymbolKind::Clip &&
                      (info->role == rt::art::ClipRole::Holder || info->children.empty());
        cells.push_back({name, name, "", "", holder});
        // The plain cell above already shows frame 1, so a lone label on frame 1 adds nothing and
        // is left out. With two labels, on frames 1 and 5, the symbol gets three cells.
        for (const auto& l : info->labels)
            if (l.frame != 1 || info->labels.size() > 1) cells.push_back({name, name + " @" + l.name, l.name, "", false});
    }
    return cells;
}

bool writeSheets(rt::Runtime& runtime, const rt::ArtMovie& movie, const std::string& outDir, const std::string& stem,
                 const Options& o, std::vector<std::string>* files, std::string* error,
                 std::vector<std::string>* messages) {
    std::vector<Cell> cells = cellsOf(movie);
    std::set<std::string> overflows;  // a field overflows alike in every state and label
    if (cells.empty()) {
        if (error) *error = movie.label() + ": no symbol to draw";
        return false;
    }
    std::error_code ec;
    // The error code keeps this call from throwing and is not looked at; a failure is reported
    // only through the result of saveSheet().
    std::filesystem::create_directories(outDir, ec);
    const int perPage = o.columns * o.rows;
    // Rounds up: with 48 cells to a page, 48 cells give 95 / 48 = 1 page and 49 give 96 / 48 = 2.
    // Columns and rows must both be above zero, as they are divisors here and below.
    const int pages = (static_cast<int>(cells.size()) + perPage - 1) / perPage;
    const int header = 40, gap = 8;
    for (int page = 0; page < pages; ++page) {
        const int first = page * perPage;
        const int count = std::min(perPage, static_cast<int>(cells.size()) - first);
        // The last page is only as tall as its cells need: 7 cells in 6 columns take 2 rows, so
        // the default height is 40 + 2 * 178 + 8 = 404.
        const int rows = (count + o.columns - 1) / o.columns;
        const int width = o.columns * (o.cellWidth + gap) + gap;
        const int height = header + rows * (o.cellHeight + gap) + gap;
        auto sheet = blankSheet(width, height, header - 6);
        std::string title = movie.label() + "  \u2022  " + movie.edition() + " " +
                            std::to_string(static_cast<int>(movie.width())) + " \u00d7 " +
                            std::to_string(static_cast<int>(movie.height())) + "  \u2022  page " +
                            std::to_string(page + 1) + " of " + std::to_string(pages);
        auto t = sheetText(title, 18, 0xFFFFFF, width, true, true);
        t->setY(6);
        sheet->addChild(t);
        // The 34 units taken off the height hold the caption strip. In a cell 170 high the picture
        // runs from 6 to 142 and the strip from 144 to 166.
        const double pw = o.cellWidth - 12, ph = o.cellHeight - 34;
        for (int i = 0; i < count; ++i) {
            const Cell& cell = cells[first + i];
            // With the default sizes, cell 7 falls in column 1 of row 1, at x = 8 + 208 = 216 and
            // y = 48 + 178 = 226.
            double x = gap + (i % o.columns) * (o.cellWidth + gap);
            double y = header + gap + (i / o.columns) * (o.cellHeight + gap);
            sheet->graphics().lineStyle(2, kCellEdge);
            sheet->graphics().beginFill(kCell);
            sheet->graphics().drawRoundRect(x, y, o.cellWidth, o.cellHeight, 12);
            sheet->graphics().endFill();
            sheet->graphics().lineStyle(0);
            sheet->graphics().beginFill(kPaper, 0.92);
            sheet->graphics().drawRoundRect(x + 4, y + o.cellHeight - 26, o.cellWidth - 8, 22, 8);
            sheet->graphics().endFill();
            auto pic = picture(movie, cell, pw, ph, o.fill, &overflows);
            pic->setX(x + 6);
            pic->setY(y + 6);
            sheet->addChild(pic);
            auto name = sheetText(cell.caption, 11, kInk, o.cellWidth - 8, true, true);
            name->setX(x + 4);
            name->setY(y + o.cellHeight - 25);
            sheet->addChild(name);
        }
        std::string path = (std::filesystem::path(outDir) / (stem + "_" + std::to_string(page + 1) + ".png")).string();
        // A failed page ends the run. Pages saved before it stay on disk and in files, but no
        // overflow messages are passed on.
        if (!saveSheet(runtime, sheet, width, height, path)) {
            if (error) *error = path + ": could not write the sheet";
            return false;
        }
        if (files) files->push_back(path);
    }
    if (messages) messages->insert(messages->end(), overflows.begin(), overflows.end());
    return true;
}

}  // namespace gallery
