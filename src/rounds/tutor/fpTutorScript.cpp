// fpTutor: the script of the tutorial (34 steps in a fixed chain) and its
// box. A step shows its text and either arms Next with the following step
// or starts a demonstration that runs it once its card is placed.
#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/tutor/fpTutor.h"

const std::array<const char*, 15> fpTutor::tutorStrings = {
    "",
    "A game begins with one card dealt to each of your four hands,<br/>and one to the \"next card\" place by the "
    "dealer.",
    "Your goal is the highest score, which you earn by winning snacks for your pig.<br/>Win enough snacks and you "
    "go on to the next level; too few and your pig leaves, and the game is over.<br/>There are four ways to win "
    "snacks.",
    "#1. \"21\"<br/>Make a hand add up to 21 and you win a snack.<br/>Aces count 1 or 11, face cards 10, and the "
    "others their number.",
    "Click a hand, or the button under it, to move the \"next card\" onto that hand.<br/>Your first click starts "
    "the game timer: a round lasts 70 seconds.",
    "A card that is alone on a hand can be dragged onto another hand.",
    "#2. \"Straight\"<br/>Win a snack whenever the scores of your four hands are four numbers in a row,<br/>such as "
    "7, 8, 9, 10 or A, 2, 3, 4.",
    "#3. \"Five Card Charlie\"<br/>Win a snack for five cards in one hand without going over 21.",
    "Keyboard shortcuts, from left to right:<br/>1 or A plays to the first hand<br/>2 or S plays to the second "
    "hand<br/>3 or D plays to the third hand<br/>4 or F plays to the fourth hand",
    "A hand over 21 is \"busted\" and is discarded.",
    "When the deck is out of cards or the time is up, the \"Play the Dealer\" bonus round begins.",
    "In that round the waiting \"next card\" can still go to a hand,<br/>and a single card can still be moved to "
    "another hand.",
    "#4. \"Beat the Dealer\"<br/>After you click \"{pdok}\", the dealer takes two cards.<br/>Every hand equal to or "
    "above the dealer's wins a snack.",
    "If all four hands beat or tie the dealer, you win three bonus snacks (the last hand is worth four).<br/><br/>"
    "Click \"{pdok}\" now.",
    "Now go feed some pigs!"};

std::string fpTutor::tutorText(int n) {
    if (n < 1 || n > 14) return "";
    std::string english = tutorStrings[static_cast<size_t>(n)];
    // The dealer's button is named by its own caption.
    if (auto at = english.find("{pdok}"); at != std::string::npos) {
        auto label = shell_.localizeString("pdok_mBtn");
        english.replace(at, 6, label ? *label : "Play the Dealer");
    }
    return getLocalizedTxt("tutor" + std::to_string(n), english);
}

void fpTutor::showTutorMessage(const std::string& text, int, Step step) {
    if (alldone) return;
    if (!tutorDlg) {
        tutorDlg = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(shell_.isPhone() ? "tutorialPH" : "tutorial"));
        if (!tutorDlg) {
            shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no tutorial box in the art; its steps go on unseen");
            tutorDlg = std::make_shared<rt::MovieClip>();
        }
        shell_.myAddChild(tutorDlg);
        tutorDlgController = std::make_unique<movieController>(tutorDlg);
        tutorDlgController->goTo(std::string("a"));
        auto watchMe = watch();
        // The box's nest stops itself on "e": its end comes as the label
        // shows, since the playhead never moves past it.
        playToThen(*tutorDlgController, "e", [this, watchMe] {
            if (!watchMe.expired()) tutorDlgFinished();
        });
        auto inner = childOf(tutorDlg, "tutorial_mc");
        if (auto next = std::dynamic_pointer_cast<rt::MovieClip>(childOf(inner, "next_mBtn"))) {
            tutorNext = mButton::create(99, next, &shell_.app(), [this, watchMe](mButton*) {
                if (!watchMe.expired()) onTutorNext();
            });
            shell_.localizeButton(*tutorNext, "tutnext_mBtn");
        } else {
            shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: the tutorial box has no next_mBtn");
        }
        if (auto close = std::dynamic_pointer_cast<rt::MovieClip>(childOf(inner, "closeX_mBtn"))) {
            tutorClose = mButton::create(98, close, &shell_.app(), [this, watchMe](mButton*) {
                if (!watchMe.expired()) onTutorClose();
            });
            shell_.localizeButton(*tutorClose, "tutcloseX_mBtn");
        } else {
            shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: the tutorial box has no closeX_mBtn");
        }
        shell_.localizeText(dynamic_cast<rt::TextField*>(childOf(inner, "title_txt").get()), "tuttitle_txt");
    } else {
        tutorDlg->setVisible(true);
        if (tutorNext) tutorNext->setVisible(true);
    }
    tutorCallback = step;
    if (!step && tutorNext) tutorNext->setVisible(false);
    if (auto* body = dynamic_cast<rt::TextField*>(childOf(childOf(tutorDlg, "tutorial_mc"), "body_txt").get()))
        mApp::setTextField2(body, text);
}

// The step that runs arms the next one (or none) at once: one click, one step.
void fpTutor::onTutorNext() {
    if (alldone || !tutorCallback) return;
    runStep(tutorCallback);
}

void fpTutor::onTutorClose() { realEndTutor(); }

void fpTutor::runStep(Step fn) {
    if (fn && !alldone) (this->*fn)();
}

// ---- the steps (the first is shown by startNewGame)

namespace {

// One step of the script: its number, the text it shows, and either the
// step Next leads to or a demonstration (pile, kind) that leads to it.
struct ScriptRow {
    int number;
    int text;
    fpTutor::Step next;
    bool demo;
    int pile;
    int kind;
};

// Rows by step number (2..33); the drag (8), the dealer's call (28) and the
// dealer's button (33) add their own action.
const ScriptRow kScript[] = {
    {2, 2, &fpTutor::tellObject2, false, 0, 0},      {3, 3, &fpTutor::tellObject2b, false, 0, 0},
    {4, 4, &fpTutor::tellObject2b0, false, 0, 0},    {5, 4, &fpTutor::tellObject2b1, true, 0, 2},
    {6, 4, &fpTutor::tellObject2c, true, 1, 3},      {7, 5, &fpTutor::tellObject2d, false, 0, 0},
    {8, 5, &fpTutor::tellObject2e, true, 2, 5},      {9, 6, &fpTutor::tellObject3, false, 0, 0},
    {10, 6, &fpTutor::tellObject3b, true, 0, 2},     {11, 6, &fpTutor::tellObject3c, true, 1, 4},
    {12, 6, &fpTutor::tellObject3d, true, 2, 3},     {13, 7, &fpTutor::tellObject4, false, 0, 0},
    {14, 7, &fpTutor::tellObject4b, true, 0, 2},     {15, 7, &fpTutor::tellObject4c, true, 0, 4},
    {16, 7, &fpTutor::tellObject4d, true, 0, 4},     {17, 7, &fpTutor::tellObject4e, true, 0, 3},
    {18, 8, &fpTutor::tellObject5, false, 0, 0},     {19, 8, &fpTutor::tellObject5a1, true, 0, 0},
    {20, 8, &fpTutor::tellObject5a2, true, 2, 0},    {21, 8, &fpTutor::tellObject5a3, true, 1, 0},
    {22, 8, &fpTutor::tellObject5a4, true, 3, 0},    {23, 8, &fpTutor::tellObject5a5, true, 0, 0},
    {24, 9, &fpTutor::tellObject5a, false, 0, 0},    {25, 9, &fpTutor::tellObject5ab, true, 0, 1},
    {26, 9, &fpTutor::tellObject5b, false, 0, 0},    {27, 10, &fpTutor::tellObject5b1, true, 0, 1},
    {28, 10, &fpTutor::tellObject5c, false, 0, 0},   {29, 11, &fpTutor::tellObject5c0, false, 0, 0},
    {30, 11, &fpTutor::tellObject5c1, true, 0, 1},   {31, 11, &fpTutor::tellObject6, false, 0, 0},
    {32, 12, &fpTutor::tellObject7, false, 0, 0},    {33, 13, nullptr, false, 0, 0},
};

}  // namespace

void fpTutor::runScriptStep(int number) {
    if (alldone || number < 2 || number > 33) return;
    const ScriptRow& row = kScript[number - 2];
    stepsRun = number;
    showTutorMessage(tutorText(row.text), row.text, row.demo ? nullptr : row.next);
    if (row.demo && row.kind == 5) {
        // The card of slot 2, from pile 3 to pile 2.
        dragToOtherHand(2, 1, row.pile, row.next);
    } else if (row.demo) {
        ensureDealToHand(row.pile, row.next, row.kind);
    }
    if (number == 28) readyForPlayDealer = true;
    if (number == 33) enableDealerButton();
}

// The only step that lets the player start the dealer.
void fpTutor::enableDealerButton() {
    // The box stays where it stood, above the dealer's nest on phones: the
    // art leaves the dealer's OK uncovered, so its text stays readable.
    if (playDlrButton) {
        playDlrButton->enable(true);
        return;
    }
    if (playingDealerTimer) return;
    // No dealer dialog to click (its art is missing, or the clock has not
    // opened it yet): the dealer starts so the script can end.
    shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no dealer button to enable; the dealer starts");
    if (!playDealerOpen) beginPlayDealer();
    if (playDlrButton)
        playDlrButton->enable(true);
    else
        doPlayDealer();
}

void fpTutor::tellObject1() { runScriptStep(2); }
void fpTutor::tellObject2() { runScriptStep(3); }
void fpTutor::tellObject2b() { runScriptStep(4); }
void fpTutor::tellObject2b0() { runScriptStep(5); }
void fpTutor::tellObject2b1() { runScriptStep(6); }
void fpTutor::tellObject2c() { runScriptStep(7); }
void fpTutor::tellObject2d() { runScriptStep(8); }
void fpTutor::tellObject2e() { runScriptStep(9); }
void fpTutor::tellObject3() { runScriptStep(10); }
void fpTutor::tellObject3b() { runScriptStep(11); }
void fpTutor::tellObject3c() { runScriptStep(12); }
void fpTutor::tellObject3d() { runScriptStep(13); }
void fpTutor::tellObject4() { runScriptStep(14); }
void fpTutor::tellObject4b() { runScriptStep(15); }
void fpTutor::tellObject4c() { runScriptStep(16); }
void fpTutor::tellObject4d() { runScriptStep(17); }
void fpTutor::tellObject4e() { runScriptStep(18); }
void fpTutor::tellObject5() { runScriptStep(19); }
void fpTutor::tellObject5a1() { runScriptStep(20); }
void fpTutor::tellObject5a2() { runScriptStep(21); }
void fpTutor::tellObject5a3() { runScriptStep(22); }
void fpTutor::tellObject5a4() { runScriptStep(23); }
void fpTutor::tellObject5a5() { runScriptStep(24); }
void fpTutor::tellObject5a() { runScriptStep(25); }
void fpTutor::tellObject5ab() { runScriptStep(26); }
void fpTutor::tellObject5b() { runScriptStep(27); }
void fpTutor::tellObject5b1() { runScriptStep(28); }
void fpTutor::tellObject5c() { runScriptStep(29); }
void fpTutor::tellObject5c0() { runScriptStep(30); }
void fpTutor::tellObject5c1() { runScriptStep(31); }
void fpTutor::tellObject6() { runScriptStep(32); }
void fpTutor::tellObject7() { runScriptStep(33); }
