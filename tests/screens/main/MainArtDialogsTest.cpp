// The round dialogs' side in code: creating a dialog by name registers its
// keyed fields, nested rows and the keeper's caption clips included, and
// changes no text; a dialog with faults is named fault by fault by the
// checker, and the factory still gives it, tracing each missing child once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "art/BuiltEdition.h"
#include "platform/core/Container.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtChecker.h"
#include "screens/main/MainArtFactory.h"
#include "support/LogCapture.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Every text field below a clip by its path, with its text.
void texts(const std::shared_ptr<rt::DisplayObject>& o, const std::string& path, std::map<std::string, std::string>& out) {
    if (auto* field = dynamic_cast<rt::TextField*>(o.get())) {
        out[path] = field->text();
        return;
    }
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        texts(c, path + "/" + (c->name().empty() ? "#" + std::to_string(i) : c->name()), out);
    }
}

class MainArtDialogs : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    rt::StringTableComponent component;
};

TEST_F(MainArtDialogs, CreatingADialogRegistersEveryKeyedFieldAndChangesNoText) {
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    mainart::MainArtFactory factory(movie, component);
    for (const char* name : {"eorW", "eorCPH", "eorK2", "eorK2LOC", "eorLLOCPH"}) {
        SCOPED_TRACE(name);
        component.clear();
        auto dialog = factory.create(name);
        ASSERT_TRUE(dialog);
        const mainart::SymbolContract* contract = mainart::findContract(name);
        ASSERT_TRUE(contract);
        // Each keyed field of the table, nested ones too, is registered
        // itself (it exists), under its key.
        std::multiset<std::pair<std::string, const void*>> expected, got;
        for (const mainart::ChildContract& c : contract->children) {
            if (c.kind != mainart::ChildKind::Text || c.key.empty()) continue;
            auto field = mainart::childAtPath(dialog, c.path);
            ASSERT_TRUE(field) << c.path;
            expected.insert({c.key, field.get()});
        }
        for (const auto& r : component.registrations()) {
            EXPECT_TRUE(r.instanceName.empty()) << r.key << " registered by name";
            got.insert({r.key, r.field.lock().get()});
        }
        EXPECT_EQ(got, expected);
        // The labels of the score table are among them.
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const auto& g) { return g.first == "IDS_EORTIMEBONUS"; }), 1);
        // No registration writes a text: the dialog reads as the art draws it.
        std::map<std::string, std::string> before, after;
        texts(movie->create(name), "", before);
        texts(dialog, "", after);
        EXPECT_EQ(after, before);
    }
    // The keeper's language form registers nothing on its column captions;
    // its other forms do, and its OK carries the continue caption clip in
    // each of the eight states.
    // (The component holds its fields weakly: the dialogs stay alive here.)
    component.clear();
    auto language = factory.create("eorK2LOC");
    ASSERT_TRUE(language);
    std::multiset<std::string> keys;
    for (const auto& r : component.registrations()) keys.insert(r.key);
    EXPECT_EQ(keys.count("IDS_EORSNACKS_TXT"), 0u);
    EXPECT_EQ(keys.count("IDS_EORPOINTS_TXT"), 0u);
    EXPECT_EQ(keys.count("IDS_EORKOK_MBTN"), 8u);
    component.clear();
    auto languagePhone = factory.create("eorK2LOCPH");
    ASSERT_TRUE(languagePhone);
    keys.clear();
    for (const auto& r : component.registrations()) keys.insert(r.key);
    EXPECT_EQ(keys.count("IDS_EORSNACKS_TXT"), 1u);
    EXPECT_EQ(keys.count("IDS_EORPOINTS_TXT"), 1u);
}

TEST_F(MainArtDialogs, ABrokenDialogIsNamedFaultByFault) {
    auto movie = loadBuiltEdition("brokendialogs.reel");
    ASSERT_TRUE(movie);
    auto failures = mainart::checkEdition(*movie, "brokendialogs.reel", mainart::dialogsTable());
    for (const char* line : {
             "brokendialogs.reel: eorL: child farm_mBtn: missing",
             "brokendialogs.reel: eorL: child rowTotal_mc: missing",
             "brokendialogs.reel: eorL: child sub_txt: missing",
             "brokendialogs.reel: eorW: child farm_mBtn: present, but must not be",
             "brokendialogs.reel: eorK2LOC: child snacks_txt: key \"IDS_EORSNACKS_TXT\", expected \"\"",
             "brokendialogs.reel: rowTime: label labA missing",
             "brokendialogs.reel: rowTime: child rowTime_mc.snackNum_txt: present, but must not be",
             "brokendialogs.reel: eorLLOC: not exported",
         })
        EXPECT_NE(std::find(failures.begin(), failures.end(), line), failures.end()) << line << "\n" << joined(failures);
    // What is right is not reported.
    for (const auto& f : failures) {
        EXPECT_EQ(f.find("eorL: child hdr_txt"), std::string::npos) << f;
        EXPECT_EQ(f.find("eorL: child ok_mBtn"), std::string::npos) << f;
        EXPECT_EQ(f.find("rowTime: child rowTime_mc.row_txt"), std::string::npos) << f;
    }
}

TEST_F(MainArtDialogs, AMissingChildIsTracedOnceAndTheDialogStillComes) {
    auto movie = loadBuiltEdition("brokendialogs.reel");
    ASSERT_TRUE(movie);
    testsupport::LogCapture log;
    mainart::MainArtFactory factory(movie, component);
    auto first = factory.create("eorL");
    auto second = factory.create("eorL");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(log.count("Main art: eorL has no farm_mBtn; left out"), 1);
    EXPECT_EQ(log.count("Main art: eorL has no rowTotal_mc; left out"), 1);
    // What is there comes with it, its fields registered.
    EXPECT_TRUE(mainart::childAtPath(first, "ok_mBtn"));
    bool header = false, timeBonus = false;
    for (const auto& r : component.registrations()) {
        header |= r.key == "IDS_EORLHDR_TXT" && r.field.lock() == mainart::childAtPath(first, "hdr_txt");
        timeBonus |= r.key == "IDS_EORTIMEBONUS" &&
                     r.field.lock() == mainart::childAtPath(first, "rowTime_mc.rowTime_mc.row_txt");
    }
    EXPECT_TRUE(header);
    EXPECT_TRUE(timeBonus);
}

}  // namespace
