/*
 * Exercises a registry that lists buttons under the dialog clip they were marked for and disposes
 * a clip's whole list at once. The fixture launches an application on a manual clock, puts clips
 * and buttons on its display and passes them to markButton() and cleanupButtons(). Results come
 * back by two paths: a button writes its id to a shared journal when it is disposed, and the
 * registry sends its complaints to a trace list. A button belongs to the first clip it was marked
 * for until that clip is cleaned up.
 */
#include "shell/buttons/ButtonRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"

namespace {

// A button that notes its dispose in a shared journal, so the order shows.
class JournalButton : public mButton {
public:
    JournalButton(int id, rt::MovieClipPtr clip, mApp* app, std::vector<int>* journal)
        : mButton(id, std::move(clip), app), journal_(journal) {}
    void dispose() override {
        // The check has to come before the base call, which marks the button as disposed. A
        // repeated dispose() therefore adds no second id.
        if (!isDisposed()) journal_->push_back(getId());
        mButton::dispose();
    }

private:
    // Not owned: it points at the fixture's list, which must exist whenever a button is disposed.
    std::vector<int>* journal_;
};

class ButtonRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = mApp::launch<mApp>(runtime.stage());
        runtime.advance(50);
        // A fatal failure in SetUp() keeps the test body from running, so dialog() can use the
        // display without checking it.
        ASSERT_TRUE(app->display);
    }

    // A dialog clip on the root layer; two dialogs may share a name, as two
    // instances of one art symbol do.
    rt::MovieClipPtr dialog(const std::string& name = "infoDlg") {
        auto clip = std::make_shared<rt::MovieClip>();
        clip->setName(name);
        app->display->addChild(clip);
        return clip;
    }
    // A button over a fresh child clip of the dialog.
    std::shared_ptr<JournalButton> button(const rt::MovieClipPtr& dlg, int id) {
        // The face hangs under the dialog's clip, and its name follows the id: 3 gives "b3_mBtn".
        auto face = std::make_shared<rt::MovieClip>();
        face->setName("b" + std::to_string(id) + "_mBtn");
        dlg->addChild(face);
        return mSprite::make<JournalButton>(id, face, app.get(), &disposed);
    }

    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<mApp> app;
    std::vector<std::string> traces;
    std::vector<int> disposed;
    // Declared last, so it is destroyed first, while the lists that its trace function and the
    // buttons write to still exist.
    ButtonRegistry registry{[this](const std::string& line) { traces.push_back(line); }};
};

TEST_F(ButtonRegistryTest, CleanupDisposesTheClipsButtonsInRegistrationOrderAndForgetsTheList) {
    auto dlg = dialog();
    auto other = dialog("playerListmc");
    // The ids are out of order on purpose: registration order gives 3, 1, 2, whereas sorting by id
    // would give 1, 2, 3.
    auto b3 = button(dlg, 3), b1 = button(dlg, 1), b2 = button(dlg, 2), keep = button(other, 9);
    for (auto& b : {b3, b1, b2}) EXPECT_TRUE(registry.markButton(dlg, b));
    EXPECT_TRUE(registry.markButton(other, keep));

    registry.cleanupButtons(dlg);

    EXPECT_EQ(disposed, (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(b3->isDisposed() && b1->isDisposed() && b2->isDisposed());
    EXPECT_TRUE(registry.buttonsOf(dlg).empty());
    EXPECT_FALSE(registry.isMarked(b1.get()));
    EXPECT_FALSE(keep->isDisposed()) << "another dialog's buttons stay";
    EXPECT_EQ(registry.buttonsOf(other).size(), 1u);
    EXPECT_TRUE(traces.empty());
}

TEST_F(ButtonRegistryTest, AButtonStandsInTheFirstListOnlyAndGoesWithTheFirstDialog) {
    // Both dialogs carry the default name, so only the clip's identity can tell them apart.
    auto first = dialog(), second = dialog();
    auto b = button(first, 1);
    ASSERT_TRUE(registry.markButton(first, b));

    EXPECT_FALSE(registry.markButton(second, b)) << "under another dialog";
    EXPECT_FALSE(registry.markButton(first, b)) << "under the same dialog";
    EXPECT_EQ(traces, (std::vector<std::string>{ButtonRegistry::kMarkedTwice, ButtonRegistry::kMarkedTwice}));
    EXPECT_EQ(registry.buttonsOf(first).size(), 1u) << "a single entry";
    EXPECT_TRUE(registry.buttonsOf(second).empty());

    registry.cleanupButtons(second);
    EXPECT_FALSE(b->isDisposed());
    registry.cleanupButtons(first);
    EXPECT_EQ(disposed, std::vector<int>{1});
}

TEST_F(ButtonRegistryTest, TwoInstancesOfOneSymbolKeepSeparateLists) {
    auto a = dialog("eorK2"), b = dialog("eorK2");
    auto ba = button(a, 1), bb = button(b, 2);
    registry.markButton(a, ba);
    registry.markButton(b, bb);
    // With lists kept by name this would dispose button 2 as well.
    registry.cleanupButtons(a);
    EXPECT_EQ(disposed, std::vector<int>{1});
    EXPECT_EQ(registry.buttonsOf(b), std::vector<mButtonPtr>{bb});
}

TEST_F(ButtonRegistryTest, CleanupOfAClipWithoutAListChangesNothing) {
    auto dlg = dialog(), never = dialog();
    auto b = button(dlg, 1);
    registry.markButton(dlg, b);
    registry.cleanupButtons(never);
    // A null clip is ignored without a trace here, unlike in markButton(), which reports it.
    registry.cleanupButtons(nullptr);
    EXPECT_TRUE(disposed.empty());
    EXPECT_EQ(registry.clipCount(), 1u);
    EXPECT_TRUE(traces.empty());
}

TEST_F(ButtonRegistryTest, AfterCleanupTheSameClipStartsANewList) {
    auto dlg = dialog();
    // The test keeps no pointer to this button, so the 1 in the journal also shows that it was
    // kept alive until the cleanup.
    registry.markButton(dlg, button(dlg, 1));
    registry.cleanupButtons(dlg);
    auto fresh = button(dlg, 2);
    ASSERT_TRUE(registry.markButton(dlg, fresh));
    EXPECT_EQ(registry.buttonsOf(dlg), std::vector<mButtonPtr>{fresh});
    registry.cleanupButtons(dlg);
    EXPECT_EQ(disposed, (std::vector<int>{1, 2}));
}

TEST_F(ButtonRegistryTest, MissingClipOrButtonIsRefusedWithATrace) {
    auto dlg = dialog();
    auto b = button(dlg, 1);
    EXPECT_FALSE(registry.markButton(nullptr, b));
    EXPECT_FALSE(registry.markButton(dlg, nullptr));
    EXPECT_EQ(traces.size(), 2u);
    // A refusal must not leave an empty list behind for the clip.
    EXPECT_EQ(registry.clipCount(), 0u);
    EXPECT_FALSE(registry.isMarked(b.get())) << "a refused button can still be registered";
    EXPECT_TRUE(registry.markButton(dlg, b));
}

TEST_F(ButtonRegistryTest, ButtonsOfADialogThatWentWithoutCleanupAreDisposedNotKept) {
    auto dlg = dialog();
    auto b = button(dlg, 1);
    registry.markButton(dlg, b);
    app->display->removeChild(dlg.get());
    // This drops the last reference the test holds, after the display has let go of the clip. The
    // registry must not keep the clip alive itself, or it could not notice the loss.
    dlg.reset();  // the dialog is gone; nobody can clean it up any more

    auto next = dialog();
    // The next registration is the only registry call before the checks, so it has to find the
    // lost clip's list, dispose button 1 and trace it once. One list is left, that of the new
    // dialog.
    registry.markButton(next, button(next, 2));

    EXPECT_EQ(disposed, std::vector<int>{1});
    EXPECT_FALSE(registry.isMarked(b.get()));
    EXPECT_EQ(registry.clipCount(), 1u);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("without cleanupButtons"), std::string::npos);
}

}  // namespace
