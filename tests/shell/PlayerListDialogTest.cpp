// The player-list dialog over the built main art on a launched Hogpile:
// the list opened on the previous player, names shown literally, the
// first-name prompt typed on the on-screen keyboard and confirmed by a
// released Enter or cancelled by Escape, adding a name that exists in
// other letter case, a rename to another player's name, and deleting the
// only player.
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/text/TextField.h"
#include "shell/players/playerGetter.h"

namespace shelltest {
namespace {

// Drives a playerGetter dialog by calling its handlers on a Hogpile started by the fixture, then
// checks the dialog's state and what the Hogpile keeps. start() sets the player list and the
// previous player first, and each test then opens the dialog itself. type() and release() play the
// keyboard, and captions() and captionOf() read what the buttons show. Confirming or cancelling
// can empty a->playerLister, which holds the dialog, so a test must turn back to the Hogpile once
// the dialog has closed.
class PlayerListDialog : public ShellTest {
protected:
    // An empty names leaves the player list as the launch made it, since setPlayerList is skipped.
    // The previous name goes through fixNameForXML because a test passes one with markup
    // characters in it.
    std::shared_ptr<Hogpile> start(std::vector<std::string> names, const std::string& previous) {
        auto a = launchAndStart();
        a->offlineMode = true;
        if (!names.empty()) a->setPlayerList(names);
        a->getSettingsData()["lastPlayer"] = Hogpile::fixNameForXML(previous);
        return a;
    }
    static std::vector<std::string> captions(playerGetter& dlg) {
        std::vector<std::string> out;
        // nameButtons() also holds the add-player row after the names, so rowCount() ends the walk
        // before it; the size test keeps the index in range.
        for (int row = 0; row < dlg.state().rowCount() && row < static_cast<int>(dlg.nameButtons().size()); ++row) {
            std::string text;
            mButton::getChildTextFields(dlg.nameButtons()[row]->getClip().get(), "button_txt",
                                        [&](rt::TextField& f) { text = f.text(); });
            out.push_back(text);
        }
        return out;
    }
    static std::string captionOf(mButton* b) {
        std::string text;
        // A null button gives an empty caption, so a missing button shows up as a failed
        // comparison and not as a crash.
        if (b) mButton::getChildTextFields(b->getClip().get(), "button_txt", [&](rt::TextField& f) { text = f.text(); });
        return text;
    }
    static void release(playerGetter& dlg, unsigned key) {
        rt::KeyboardEvent e(rt::ev::KEY_UP);
        dlg.onKeyRelease("", 0, key, e);
    }
    static void type(playerGetter& dlg, const std::string& text) {
        rt::KeyboardEvent e(rt::ev::KEY_DOWN);
        // Sends one key per byte, so the text must be ASCII: a letter of several bytes would
        // arrive in pieces. The cast keeps the character code from going negative where char is
        // signed.
        for (char c : text) dlg.onKey(std::string(1, c), static_cast<unsigned char>(c), 0, e);
    }
};

TEST_F(PlayerListDialog, TheListOpensOnThePreviousPlayerAndShowsNamesLiterally) {
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) names.push_back("n" + std::to_string(i));
    names.push_back("<b>Al</b> & 100%");
    auto a = start(names, names[9]);
    ASSERT_TRUE(a->openPlayerGetter(0, nullptr));
    playerGetter& dlg = *a->playerLister;
    // Ten names and four rows put the last window at 10 - 4 = 6, so the previous player, index 9,
    // stands in row 3.
    EXPECT_EQ(captions(dlg), (std::vector<std::string>{"n6", "n7", "n8", "<b>Al</b> & 100%"}));
    ASSERT_EQ(dlg.nameButtons().size(), 5u) << "four rows and the add-player row";
    EXPECT_TRUE(dlg.nameButtons()[3]->getPushed());
    EXPECT_FALSE(dlg.nameButtons()[0]->getPushed());
    EXPECT_TRUE(dlg.button("upArrow_mBtn")->getVisible());
    EXPECT_TRUE(dlg.button("upArrow_mBtn")->isEnabled());
    EXPECT_FALSE(dlg.button("dwnArrow_mBtn")->isEnabled());
    // The window moves from 6 to 5 while row 3 stays selected, so the selected index becomes 5 + 3
    // = 8.
    dlg.onUp();
    EXPECT_EQ(captions(dlg).front(), "n5");
    EXPECT_EQ(dlg.state().selectedName(), "n8") << "the row stays, the name under it changes";
    release(dlg, mApp::VK_ESCAPE);
    EXPECT_TRUE(a->playerLister) << "Escape with nothing open leaves the list open";
    release(dlg, mApp::VK_ENTER);
    EXPECT_FALSE(a->playerLister);
    EXPECT_EQ(a->m_userName, "n8");
}

TEST_F(PlayerListDialog, TheFirstNamePromptTypedOnTheKeyboardAndConfirmedByEnter) {
    // The profile has to be set before start(), which launches the Hogpile.
    useProfile(rt::DeviceProfile::AndroidPhone);
    auto a = start({}, "Farmer");
    ASSERT_TRUE(a->isUsingDefaultName());
    int ended = 0;
    // Counting the calls, and not just noting one, also catches a callback run twice.
    a->showChangeFarmerName([&] { ++ended; });
    ASSERT_TRUE(a->playerLister);
    playerGetter& dlg = *a->playerLister;
    EXPECT_EQ(dlg.mode(), 2);
    ASSERT_TRUE(dlg.inputField());
    EXPECT_EQ(dlg.inputField()->text(), "Type new name here");
    ASSERT_TRUE(dlg.boxOK());
    EXPECT_FALSE(dlg.boxOK()->isEnabled());
    type(dlg, "Ted");
    EXPECT_EQ(dlg.inputField()->text(), "Ted") << "the first key replaced the prompt";
    EXPECT_TRUE(dlg.boxOK()->isEnabled());
    release(dlg, mApp::VK_ENTER);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(a->playerLister);
    EXPECT_EQ(a->m_userName, "Ted");
    EXPECT_FALSE(a->isUsingDefaultName());
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Ted"}));
}

TEST_F(PlayerListDialog, EscapeCancelsTheFirstNamePromptAndKeepsFarmer) {
    auto a = start({}, "Farmer");
    int ended = 0;
    a->showChangeFarmerName([&] { ++ended; });
    ASSERT_TRUE(a->playerLister);
    release(*a->playerLister, mApp::VK_ESCAPE);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(a->playerLister);
    EXPECT_EQ(a->m_userName, "Farmer");
    // The flag goes false although the name is still Farmer, so it can't be replaced by comparing
    // the name with the default.
    EXPECT_FALSE(a->isUsingDefaultName());
}

TEST_F(PlayerListDialog, AddingANameInOtherCasePicksThePlayerAndRenamingToAnotherIsRefused) {
    auto a = start({"Al", "Bo"}, "Al");
    ASSERT_TRUE(a->openPlayerGetter(0, nullptr));
    playerGetter& dlg = *a->playerLister;
    dlg.reName();
    ASSERT_TRUE(dlg.inputField());
    dlg.inputField()->setText("bO");
    // setText is followed by onInputChanged by hand, so that OK is judged on the new text.
    dlg.onInputChanged();
    EXPECT_FALSE(dlg.boxOK()->isEnabled()) << "another player's name in any case";
    dlg.inputField()->setText("AL");
    dlg.onInputChanged();
    EXPECT_TRUE(dlg.boxOK()->isEnabled()) << "its own name in other case";
    // Cancelling leaves Al's stored spelling alone, which the list compared at the end depends on.
    dlg.onJustReNameEnterCancel();
    dlg.getName();
    dlg.inputField()->setText("bo");
    dlg.onInputChanged();
    // The rename box refused this name, but here OK is enabled, because adding a known name means
    // choosing that player.
    ASSERT_TRUE(dlg.boxOK()->isEnabled());
    dlg.onNameEnterOK();
    EXPECT_FALSE(a->playerLister) << "adding chooses at once";
    EXPECT_EQ(a->m_userName, "Bo");
    // The stored spelling wins over the typed one, and no third entry appears.
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Al", "Bo"}));
}

TEST_F(PlayerListDialog, DeletingTheOnlyPlayerOpensTheNameBoxAndCancellingChoosesFarmer) {
    auto a = start({"Al"}, "Al");
    a->playerNameSelected(std::string("Al"));
    ASSERT_TRUE(a->openPlayerGetter(0, nullptr));
    playerGetter& dlg = *a->playerLister;
    dlg.askDelete();
    // With the list now empty the name box opens by itself, so the Escape below goes to that box
    // and not to the list.
    release(dlg, mApp::VK_ENTER);  // confirms the question
    EXPECT_EQ(dlg.state().open, players::PlayerListState::Part::NameBox);
    release(dlg, mApp::VK_ESCAPE);
    EXPECT_FALSE(a->playerLister);
    EXPECT_EQ(a->m_userName, "Farmer");
    // Farmer becomes the current player without being written to the list.
    EXPECT_TRUE(a->getPlayerListReal(false).empty());
}

// The art draws its boxes' buttons with English captions; in every language
// the name prompt, the new-name box and the delete question say OK, Cancel
// and Delete in the language picked.
TEST_F(PlayerListDialog, TheBoxesAndTheDeleteQuestionAreCaptionedInTheLanguagePicked) {
    struct Case {
        std::string lang, ok, cancel, del;
    } cases[] = {
        {"de", "OK", "Abbrechen", "Löschen"},
        {"es", "Aceptar", "Cancelar", "Borrar"},
        {"fr", "OK", "Annuler", "Supprimer"},
        {"ne", "OK", "Annuleren", "Verwijderen"},
        {"en", "OK", "Cancel", "Delete"},
    };
    // One Hogpile serves all the languages, so each round must close its dialog and leave both
    // players in place for the next.
    auto a = start({"Al", "Bo"}, "Al");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        a->pickLanguage(c.lang);
        // The strings arrive some time after the pick, so a dialog opened before this wait could
        // still show the previous language.
        ASSERT_TRUE(pumpUntil([&] { return a->loadedLanguage == c.lang; })) << "the string file loads";
        a->showChangeFarmerName([] {});
        ASSERT_TRUE(a->playerLister);
        EXPECT_EQ(captionOf(a->playerLister->boxOK()), c.ok) << "the first-name prompt";
        EXPECT_EQ(captionOf(a->playerLister->boxCancel()), c.cancel) << "the first-name prompt";
        release(*a->playerLister, mApp::VK_ESCAPE);
        ASSERT_FALSE(a->playerLister);
        ASSERT_TRUE(a->openPlayerGetter(0, nullptr));
        playerGetter& dlg = *a->playerLister;
        dlg.getName();
        EXPECT_EQ(captionOf(dlg.boxOK()), c.ok) << "the new-name box";
        EXPECT_EQ(captionOf(dlg.boxCancel()), c.cancel) << "the new-name box";
        dlg.onNameEnterCancel();
        dlg.askDelete();
        EXPECT_EQ(captionOf(dlg.confirmOK()), c.del) << "the delete question";
        EXPECT_EQ(captionOf(dlg.confirmCancel()), c.cancel) << "the delete question";
        // The question must be closed before Enter is released; with it open, Enter would confirm
        // the deletion and not choose from the list.
        dlg.cancelDelete();
        release(dlg, mApp::VK_ENTER);
        ASSERT_FALSE(a->playerLister);
    }
}

}  // namespace
}  // namespace shelltest
