// The snacks of the main art as the build made them: every edition has the
// thrown snack "snack<n>", the large picture "snackL_<n>" and the five signs
// "snackSign<n><lang>" of each of the 29 snacks; the signs' names come from
// one table (art/main/snacks/names.xml) that must agree with the string
// files, fit their boards and carry no English into other languages.
// HOGPILE_ART_SHOTS=DIR keeps contact sheets of every snack and every sign.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "art/BuiltEdition.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"
#include "tools/localizer/StringFileParser.h"

namespace {

constexpr int kSnacks = 29;
// The game's language codes and the suffix each adds to a sign's name.
const struct {
    const char* code;
    const char* suffix;
} kLanguages[] = {{"en", ""}, {"de", "de"}, {"es", "es"}, {"fr", "fr"}, {"ne", "ne"}};

const auto& kEditions = kBuiltEditions;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<rt::ArtMovie> loadEdition(const std::string& file) { return loadBuiltEdition(file); }

// One row of the name table: the name as the sign breaks it into lines
// ('\n' stands for a space, or for nothing after a hyphen) and as one line.
struct SignRow {
    int number = 0;
    std::string suffix;
    int rows = 0;
    std::string lines;
    std::string label;
};

std::string joinLines(const std::string& lines) {
    std::string out;
    for (char c : lines) {
        if (c != '\n') out += c;
        else if (out.empty() || out.back() != '-') out += ' ';
    }
    return out;
}

std::vector<SignRow> readNameTable(const std::string& path) {
    std::vector<SignRow> out;
    pugi::xml_document doc;
    auto ok = doc.load_file(path.c_str());
    EXPECT_TRUE(ok) << path << ": " << ok.description();
    for (pugi::xml_node use : doc.document_element().children("use")) {
        EXPECT_STREQ(use.attribute("template").value(), "snackSign");
        const std::string lines = use.attribute("label").value();
        out.push_back({use.attribute("n").as_int(), use.attribute("lang").value(), use.attribute("rows").as_int(),
                       lines, joinLines(lines)});
    }
    return out;
}

const std::vector<SignRow>& nameTable() {
    static const std::vector<SignRow> table =
        readNameTable(std::string(HOGPILE_SOURCE_DIR) + "/art/main/snacks/names.xml");
    return table;
}

const SignRow* findRow(int number, const std::string& suffix) {
    for (const auto& r : nameTable())
        if (r.number == number && r.suffix == suffix) return &r;
    return nullptr;
}

// The "snackname<index>" texts of one string file, by index.
std::map<int, std::string> snackNamesOf(const std::string& file) {
    std::map<int, std::string> out;
    std::string text = readFile(std::string(HOGPILE_SOURCE_DIR) + "/lang/" + file);
    EXPECT_FALSE(text.empty()) << file;
    const std::string prefix = "snackname";
    StringFileParser::parse(text, true, [&](const std::string& key, const std::string& value) {
        if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size()) return;
        const std::string digits = key.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return;
        out[std::stoi(digits)] = value;
    });
    return out;
}

// Words of a name, lower case (ASCII letters only lowered), split at
// spaces and hyphens.
std::vector<std::string> wordsOf(const std::string& name) {
    std::vector<std::string> out;
    std::string w;
    for (char c : name + " ") {
        if (c == ' ' || c == '-') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

TEST(SnackNameTable, OneRowPerSnackAndLanguage) {
    const auto& table = nameTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(kSnacks * 5));
    std::set<std::pair<int, std::string>> seen;
    for (const auto& r : table) {
        SCOPED_TRACE("snack " + std::to_string(r.number) + " \"" + r.suffix + "\"");
        EXPECT_GE(r.number, 1);
        EXPECT_LE(r.number, kSnacks);
        EXPECT_TRUE(seen.insert({r.number, r.suffix}).second) << "twice in the table";
        EXPECT_FALSE(r.label.empty());
        EXPECT_GE(r.rows, 1);
        EXPECT_LE(r.rows, 3);
        EXPECT_EQ(r.rows, std::count(r.lines.begin(), r.lines.end(), '\n') + 1) << r.lines;
        // No line starts or ends with a space, none is empty.
        EXPECT_EQ(r.lines.find("\n\n"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find(" \n"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("\n "), std::string::npos) << r.lines;
        EXPECT_NE(r.lines.front(), ' ');
        EXPECT_NE(r.lines.back(), ' ');
    }
}

TEST(SnackNameTable, AgreesWithEveryStringFile) {
    // The desktop and the mobile English files name the snacks alike.
    const struct {
        const char* file;
        const char* suffix;
    } files[] = {{"hp.en.txt", ""}, {"hp.mobile.txt", ""}, {"hp.de.txt", "de"},
                 {"hp.es.txt", "es"}, {"hp.fr.txt", "fr"}, {"hp.ne.txt", "ne"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        auto names = snackNamesOf(f.file);
        EXPECT_EQ(names.size(), static_cast<size_t>(kSnacks));
        for (int index = 0; index < kSnacks; ++index) {
            const SignRow* row = findRow(index + 1, f.suffix);
            ASSERT_TRUE(row) << "no table row for snack " << index + 1;
            ASSERT_TRUE(names.count(index)) << "no snackname" << index;
            EXPECT_EQ(names[index], row->label) << "snackname" << index;
        }
    }
}

TEST(SnackNameTable, OtherLanguagesCarryNoEnglishWords) {
    // Words these languages share with English (loanwords, and "chocolate"
    // and "dragon", which are Spanish and French words too); every other
    // word of an English name must not stand on another language's sign.
    const std::set<std::string> shared = {"nachos", "hotdogs", "donuts", "burger", "cajun",    "pizza",
                                          "chili",  "spaghetti", "chocolate", "dragon"};
    std::set<std::string> english;
    for (const auto& r : nameTable())
        if (r.suffix.empty())
            for (const auto& w : wordsOf(r.label)) english.insert(w);
    for (const auto& r : nameTable()) {
        if (r.suffix.empty()) continue;
        for (const auto& w : wordsOf(r.label))
            EXPECT_TRUE(!english.count(w) || shared.count(w) || w.size() < 3)
                << "snackSign" << r.number << r.suffix << " \"" << r.label << "\" has the English word \"" << w
                << "\"";
    }
}

class SnackArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // A contact sheet: the items in a grid of cells, each item's drawn
    // bounds centred in its cell, on grass; saved when path is not empty.
    // Every item must paint the middle of its cell.
    void drawSheet(const std::string& path, const std::vector<rt::DisplayObjectPtr>& items, int columns, int cellW,
                   int cellH) {
        const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
        const int w = columns * cellW, h = rows * cellH;
        rt::HeadlessHost host(runtime, w, h);
        runtime.stage().setStageSize(w, h);
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(0x8FD3F4);
        backdrop->graphics().drawRect(0, 0, w, h);
        backdrop->graphics().endFill();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            backdrop->graphics().beginFill((i / columns + i % columns) % 2 ? 0x4C9A2A : 0x3E8E3E);
            backdrop->graphics().drawRect((i % columns) * cellW + 2, (i / columns) * cellH + 2, cellW - 4, cellH - 4);
            backdrop->graphics().endFill();
        }
        runtime.stage().addChild(backdrop);
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            auto& item = items[i];
            rt::Rect b = item->getBounds(item.get());
            item->setX((i % columns) * cellW + (cellW - b.width) / 2 - b.x);
            item->setY((i / columns) * cellH + (cellH - b.height) / 2 - b.y);
            runtime.stage().addChild(item);
        }
        host.frames(1);
        rt::PixelBuffer& out = host.render();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const uint32_t grass = (i / columns + i % columns) % 2 ? 0x4C9A2A : 0x3E8E3E;
            // A 10 x 10 grid of samples over the cell: a tenth of them at least
            // show the item, not the grass.
            int painted = 0;
            for (int sy = 0; sy < 10; ++sy)
                for (int sx = 0; sx < 10; ++sx)
                    painted += (out.getPixel((i % columns) * cellW + cellW * (2 * sx + 1) / 20,
                                             (i / columns) * cellH + cellH * (2 * sy + 1) / 20) &
                                0xFFFFFF) != grass;
            EXPECT_GE(painted, 10) << "item " << i + 1 << " of sheet " << path << " hardly draws";
        }
        if (!path.empty()) {
            EXPECT_TRUE(out.savePng(path)) << path;
        }
        for (auto& item : items) runtime.stage().removeChild(item.get());
        runtime.stage().removeChild(backdrop.get());
    }
};

TEST_F(SnackArt, EveryEditionHasEverySnackPictureAtItsSize) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        for (int n = 1; n <= kSnacks; ++n) {
            const struct {
                std::string name;
                double size;  // drawn width and height at 760 wide, about
            } pictures[] = {{"snack" + std::to_string(n), 40}, {"snackL_" + std::to_string(n), 130}};
            for (const auto& p : pictures) {
                SCOPED_TRACE(p.name);
                auto info = m->describe(p.name);
                ASSERT_TRUE(info);
                EXPECT_EQ(info->kind, rt::art::SymbolKind::Clip);
                auto clip = m->createClip(p.name);
                ASSERT_TRUE(clip);
                // Centred on its origin, so a holder or a throw places the
                // food by its middle; never bigger than its box.
                rt::Rect b = clip->getBounds(clip.get());
                const double box = p.size * e.scale;
                EXPECT_GT(b.width, box * 0.6);
                EXPECT_GT(b.height, box * 0.6);
                EXPECT_LE(b.width, box + 1);
                EXPECT_LE(b.height, box + 1);
                EXPECT_NEAR(b.x + b.width / 2, 0, box * 0.15);
                EXPECT_NEAR(b.y + b.height / 2, 0, box * 0.15);
            }
        }
    }
}

TEST_F(SnackArt, EverySignShowsItsNameInsideItsBoardOnTheStage) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        for (int n = 1; n <= kSnacks; ++n) {
            for (const auto& lang : kLanguages) {
                const std::string name = "snackSign" + std::to_string(n) + lang.suffix;
                SCOPED_TRACE(name);
                const SignRow* row = findRow(n, lang.suffix);
                ASSERT_TRUE(row);
                auto clip = m->createClip(name);
                ASSERT_TRUE(clip);
                auto board = clip->getChildByName("board_mc");
                auto picture = clip->getChildByName("snack_mc");
                auto field = std::dynamic_pointer_cast<rt::TextField>(clip->getChildByName("name_txt"));
                ASSERT_TRUE(board && picture && field);
                EXPECT_EQ(field->text(), row->lines);
                // Laid out in the table's lines, each line inside the field,
                // the field and the picture inside the board.
                EXPECT_FALSE(field->wordWrap());
                EXPECT_EQ(field->numLines(), row->rows) << row->label;
                EXPECT_LE(field->textHeight() + 4, field->fieldHeight() + 0.5);
                for (int l = 0; l < field->numLines(); ++l)
                    EXPECT_LE(field->getLineMetrics(l).width + 4, field->fieldWidth() + 0.5)
                        << "line " << l << " \"" << field->getLineText(l) << "\"";
                rt::Rect bb = board->getBounds(clip.get());
                for (const rt::DisplayObject* inner : {static_cast<const rt::DisplayObject*>(field.get()),
                                                       static_cast<const rt::DisplayObject*>(picture.get())}) {
                    rt::Rect r = inner->getBounds(clip.get());
                    EXPECT_GE(r.left(), bb.left());
                    EXPECT_LE(r.right(), bb.right());
                    EXPECT_GE(r.top(), bb.top());
                    EXPECT_LE(r.bottom(), bb.bottom());
                }
                // The game adds the sign as it is: it stands on the stage.
                rt::Rect all = clip->getBounds(clip.get());
                EXPECT_GE(all.left(), 0);
                EXPECT_GE(all.top(), 0);
                EXPECT_LE(all.right(), e.width);
                EXPECT_LE(all.bottom(), e.height / 4.0);
            }
        }
    }
}

TEST_F(SnackArt, ContactSheetsShowEverySnackAndSign) {
    // Drawn in every edition; kept for a look when HOGPILE_ART_SHOTS is set.
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        std::vector<rt::DisplayObjectPtr> pictures;
        for (int n = 1; n <= kSnacks; ++n) {
            auto big = m->createClip("snackL_" + std::to_string(n));
            auto thrown = m->createClip("snack" + std::to_string(n));
            ASSERT_TRUE(big && thrown);
            // The thrown snack at the large picture's lower right.
            auto pair = std::make_shared<rt::Sprite>();
            pair->addChild(big);
            thrown->setX(75 * e.scale);
            thrown->setY(55 * e.scale);
            pair->addChild(thrown);
            pictures.push_back(pair);
        }
        const int cell = static_cast<int>(180 * e.scale);
        auto shot = [&](const std::string& name) { return dir ? std::string(dir) + "/" + name + ".png" : std::string(); };
        drawSheet(shot("snacks_" + stem), pictures, 6, cell, static_cast<int>(150 * e.scale));
        for (const auto& lang : kLanguages) {
            std::vector<rt::DisplayObjectPtr> signs;
            for (int n = 1; n <= kSnacks; ++n) {
                auto sign = m->createClip("snackSign" + std::to_string(n) + lang.suffix);
                ASSERT_TRUE(sign);
                signs.push_back(sign);
            }
            drawSheet(shot(std::string("signs_") + lang.code + "_" + stem), signs, 3, static_cast<int>(244 * e.scale), static_cast<int>(92 * e.scale));
        }
    }
}

}  // namespace
