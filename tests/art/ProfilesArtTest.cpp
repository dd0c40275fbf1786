// The player dialogs as the build made them, in every edition and form:
// every text the game writes there, from every string file (headings,
// prompts, a long name in the rows and the delete question, each button's
// caption), fits its field; on a phone, the boxes the keyboard comes with
// keep their buttons above it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"

namespace {

using arttest::Strings;
using arttest::filledText;

const char* const kStringFiles[] = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};

// A long name, as a player may type it.
const std::string kName = "Alexandra";

// What the game writes where: a field's dotted path, or a button's name for
// its caption, and the texts.
struct Write {
    std::string path;
    std::vector<std::string> texts;
    bool caption = false;
};

struct Dialog {
    std::vector<std::string> symbols;
    std::vector<Write> (*writes)(const Strings&);
};

std::vector<Write> boxButtons(const Strings& s) {
    return {{"confirm_mBtn", {filledText(s, "plok_mBtn")}, true}, {"cancelX_mBtn", {filledText(s, "pw_cancel")}, true}};
}

std::vector<Write> firstNameWrites(const Strings& s) {
    std::vector<Write> w = {{"hdr_txt", {filledText(s, "plgotaNameW")}},
                            {"body_txt", {filledText(s, "plgotaName")}},
                            {"input_txt", {filledText(s, "pltypeNewName"), kName}}};
    for (auto& b : boxButtons(s)) w.push_back(b);
    return w;
}

std::vector<Write> nameBoxWrites(const Strings& s) {
    std::vector<Write> w = {{"input_txt", {filledText(s, "pltypeNewName"), kName}}};
    for (auto& b : boxButtons(s)) w.push_back(b);
    return w;
}

std::vector<Write> listWrites(const Strings& s) {
    return {{"hdr_txt", {filledText(s, "plhdr_txt"), filledText(s, "plhdr_txt2")}},
            {"ok_mBtn", {filledText(s, "plok_mBtn")}, true},
            {"delete_mBtn", {filledText(s, "pldelete_mBtn")}, true},
            {"rename_mbtn", {filledText(s, "plrename_mbtn")}, true}};
}

std::vector<Write> deleteWrites(const Strings& s) {
    return {{"hdr_txt", {filledText(s, "plconfirmDelete", {kName})}},
            {"confirm_mBtn", {filledText(s, "pldelete_mBtn")}, true},
            {"cancelX_mBtn", {filledText(s, "pw_cancel")}, true}};
}

const Dialog kDialogs[] = {
    {{"gotaName", "gotaNamePH", "gotaName2PH"}, firstNameWrites},
    {{"nameEntermc1", "nameEntermc2", "nameEntermc1PH", "nameEntermc2PH"}, nameBoxWrites},
    {{"playerListmc", "playerListmcPH"}, listWrites},
    {{"confirmDelete", "confirmDeletePH"}, deleteWrites},
};

// Every caption field of a button's normal state (a button may caption
// itself in several layers).
void captionFields(rt::DisplayObject& o, std::vector<rt::TextField*>& out) {
    if (auto* f = dynamic_cast<rt::TextField*>(&o)) {
        if (f->name() == "button_txt") out.push_back(f);
        return;
    }
    auto* box = dynamic_cast<rt::Container*>(&o);
    if (!box) return;
    for (int i = 0; i < box->numChildren(); ++i) captionFields(*box->getChildAt(i), out);
}

std::vector<rt::TextField*> fieldsOf(const rt::DisplayObjectPtr& dialog, const Write& w) {
    std::vector<rt::TextField*> out;
    if (!w.caption) {
        if (auto* f = dynamic_cast<rt::TextField*>(arttest::childAt(dialog, w.path).get())) out.push_back(f);
        return out;
    }
    if (auto normal = arttest::childAt(dialog, w.path + ".nor")) captionFields(*normal, out);
    return out;
}

class ProfilesArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(ProfilesArt, EveryTextTheGameWritesFitsItsFieldInEveryLanguage) {
    std::map<std::string, Strings> files;
    for (const char* f : kStringFiles) files[f] = arttest::withEnglishBelow(f);
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const Dialog& d : kDialogs) {
            for (const std::string& symbol : d.symbols) {
                auto dialog = movie->createClip(symbol);
                ASSERT_TRUE(dialog) << e.file << ": " << symbol;
                for (const auto& [file, strings] : files) {
                    for (const Write& w : d.writes(strings)) {
                        const auto fields = fieldsOf(dialog, w);
                        ASSERT_FALSE(fields.empty()) << e.file << ": " << symbol << ": " << w.path;
                        for (rt::TextField* field : fields)
                            for (const std::string& text : w.texts) {
                                arttest::writeAsTheGame(*field, text);
                                EXPECT_EQ(arttest::overflow(*field), "")
                                    << e.file << ": " << symbol << ": " << w.path << ": \"" << text << "\" (" << file << ")";
                            }
                    }
                }
            }
        }
        // The list's rows: a name, and the add-player row's caption.
        for (const char* row : {"namemBtn", "addPlayermBtn"}) {
            auto clip = movie->createClip(row);
            ASSERT_TRUE(clip) << e.file << ": " << row;
            std::vector<rt::TextField*> fields;
            if (auto normal = arttest::childAt(clip, "nor")) captionFields(*normal, fields);
            ASSERT_FALSE(fields.empty()) << e.file << ": " << row;
            for (const auto& [file, strings] : files) {
                const std::string text = std::string(row) == "namemBtn" ? kName : filledText(strings, "pladdPlayer_mBtn");
                for (rt::TextField* field : fields) {
                    arttest::writeAsTheGame(*field, text);
                    EXPECT_EQ(arttest::overflow(*field), "") << e.file << ": " << row << ": \"" << text << "\" (" << file << ")";
                }
            }
        }
    }
}

// The on-screen keyboard lies over the bottom of the phone's screen; a box
// typed into with it moves up (the first-name prompt by 165, on an iPhone
// by 115; the list's rename box by 150, its new-name box by 40), and its
// buttons must stand clear above the keyboard or the player cannot confirm
// the name.
TEST_F(ProfilesArt, APhonesBoxesKeepTheirButtonsAboveTheKeyboard) {
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    auto kb = movie->createClip("kb");
    ASSERT_TRUE(kb);
    auto board = arttest::childAt(kb, "board_mc");
    ASSERT_TRUE(board);
    const double keyboardTop = board->getBounds(kb.get()).y;
    struct Box {
        const char* symbol;
        double moveUp;
    } boxes[] = {{"gotaName2PH", 165}, {"gotaName2PH", 115}, {"nameEntermc1PH", 150}, {"nameEntermc2PH", 40}};
    for (const Box& b : boxes) {
        auto box = movie->createClip(b.symbol);
        ASSERT_TRUE(box) << b.symbol;
        for (const char* button : {"confirm_mBtn", "cancelX_mBtn", "input_txt"}) {
            auto child = arttest::childAt(box, button);
            ASSERT_TRUE(child) << b.symbol << "." << button;
            const rt::Rect r = child->getBounds(box.get());
            EXPECT_LE(r.y + r.height - b.moveUp, keyboardTop)
                << b.symbol << "." << button << " ends at " << r.y + r.height - b.moveUp << " under the keyboard's top "
                << keyboardTop;
            EXPECT_GE(r.y - b.moveUp, 0) << b.symbol << "." << button << " leaves the top of the screen";
        }
    }
}

// The dimmer behind the player list and the first-name prompt covers the
// whole device in every edition, the dual screen's lower screen included
// (there the root layer, and the dialog with it, stands at (93, 7)).
TEST_F(ProfilesArt, TheDimmerCoversTheWholeDeviceInEveryEdition) {
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const bool dual = std::string(e.file) == "hogpile_Bipane.reel";
        const rt::Rect device = dual ? rt::Rect{-93, -7, 1024, 912} : rt::Rect{0, 0, double(e.width), double(e.height)};
        for (const char* symbol : {"playerListmc", "playerListmcPH", "gotaName", "gotaNamePH", "gotaName2PH"}) {
            auto dialog = movie->createClip(symbol);
            ASSERT_TRUE(dialog) << e.file << ": " << symbol;
            auto dim = arttest::childAt(dialog, "blockOut2_mc");
            ASSERT_TRUE(dim) << e.file << ": " << symbol;
            const rt::Rect r = dim->getBounds(dialog.get());
            EXPECT_LE(r.x, device.x) << e.file << ": " << symbol;
            EXPECT_LE(r.y, device.y) << e.file << ": " << symbol;
            EXPECT_GE(r.x + r.width, device.x + device.width) << e.file << ": " << symbol;
            EXPECT_GE(r.y + r.height, device.y + device.height) << e.file << ": " << symbol << " leaves the bottom undimmed";
        }
    }
}

}  // namespace
