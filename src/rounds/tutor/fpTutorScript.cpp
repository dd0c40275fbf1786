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
        tutorDlgController->playTo(std::string("e"), [this, watchMe](int) {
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

#define TUTOR_STEP(name, number) \
    void fpTutor::name() {       \
        if (alldone) return;     \
        stepsRun = number;

TUTOR_STEP(tellObject1, 2) showTutorMessage(tutorText(2), 2, &fpTutor::tellObject2); }
TUTOR_STEP(tellObject2, 3) showTutorMessage(tutorText(3), 3, &fpTutor::tellObject2b); }
TUTOR_STEP(tellObject2b, 4) showTutorMessage(tutorText(4), 4, &fpTutor::tellObject2b0); }
TUTOR_STEP(tellObject2b0, 5)
    showTutorMessage(tutorText(4), 4);
    ensureDealToHand(0, &fpTutor::tellObject2b1, 2);
}
TUTOR_STEP(tellObject2b1, 6)
    showTutorMessage(tutorText(4), 4);
    ensureDealToHand(1, &fpTutor::tellObject2c, 3);
}
TUTOR_STEP(tellObject2c, 7) showTutorMessage(tutorText(5), 5, &fpTutor::tellObject2d); }
TUTOR_STEP(tellObject2d, 8)
    showTutorMessage(tutorText(5), 5);
    dragToOtherHand(2, 1, 2, &fpTutor::tellObject2e);
}
TUTOR_STEP(tellObject2e, 9) showTutorMessage(tutorText(6), 6, &fpTutor::tellObject3); }
TUTOR_STEP(tellObject3, 10)
    showTutorMessage(tutorText(6), 6);
    ensureDealToHand(0, &fpTutor::tellObject3b, 2);
}
TUTOR_STEP(tellObject3b, 11)
    showTutorMessage(tutorText(6), 6);
    ensureDealToHand(1, &fpTutor::tellObject3c, 4);
}
TUTOR_STEP(tellObject3c, 12)
    showTutorMessage(tutorText(6), 6);
    ensureDealToHand(2, &fpTutor::tellObject3d, 3);
}
TUTOR_STEP(tellObject3d, 13) showTutorMessage(tutorText(7), 7, &fpTutor::tellObject4); }
TUTOR_STEP(tellObject4, 14)
    showTutorMessage(tutorText(7), 7);
    ensureDealToHand(0, &fpTutor::tellObject4b, 2);
}
TUTOR_STEP(tellObject4b, 15)
    showTutorMessage(tutorText(7), 7);
    ensureDealToHand(0, &fpTutor::tellObject4c, 4);
}
TUTOR_STEP(tellObject4c, 16)
    showTutorMessage(tutorText(7), 7);
    ensureDealToHand(0, &fpTutor::tellObject4d, 4);
}
TUTOR_STEP(tellObject4d, 17)
    showTutorMessage(tutorText(7), 7);
    ensureDealToHand(0, &fpTutor::tellObject4e, 3);
}
TUTOR_STEP(tellObject4e, 18) showTutorMessage(tutorText(8), 8, &fpTutor::tellObject5); }
TUTOR_STEP(tellObject5, 19)
    showTutorMessage(tutorText(8), 8);
    ensureDealToHand(0, &fpTutor::tellObject5a1, 0);
}
TUTOR_STEP(tellObject5a1, 20)
    showTutorMessage(tutorText(8), 8);
    ensureDealToHand(2, &fpTutor::tellObject5a2, 0);
}
TUTOR_STEP(tellObject5a2, 21)
    showTutorMessage(tutorText(8), 8);
    ensureDealToHand(1, &fpTutor::tellObject5a3, 0);
}
TUTOR_STEP(tellObject5a3, 22)
    showTutorMessage(tutorText(8), 8);
    ensureDealToHand(3, &fpTutor::tellObject5a4, 0);
}
TUTOR_STEP(tellObject5a4, 23)
    showTutorMessage(tutorText(8), 8);
    ensureDealToHand(0, &fpTutor::tellObject5a5, 0);
}
TUTOR_STEP(tellObject5a5, 24) showTutorMessage(tutorText(9), 9, &fpTutor::tellObject5a); }
TUTOR_STEP(tellObject5a, 25)
    showTutorMessage(tutorText(9), 9);
    ensureDealToHand(0, &fpTutor::tellObject5ab, 1);
}
TUTOR_STEP(tellObject5ab, 26) showTutorMessage(tutorText(9), 9, &fpTutor::tellObject5b); }
TUTOR_STEP(tellObject5b, 27)
    showTutorMessage(tutorText(10), 10);
    ensureDealToHand(0, &fpTutor::tellObject5b1, 1);
}
TUTOR_STEP(tellObject5b1, 28)
    showTutorMessage(tutorText(10), 10, &fpTutor::tellObject5c);
    readyForPlayDealer = true;
}
TUTOR_STEP(tellObject5c, 29) showTutorMessage(tutorText(11), 11, &fpTutor::tellObject5c0); }
TUTOR_STEP(tellObject5c0, 30)
    showTutorMessage(tutorText(11), 11);
    ensureDealToHand(0, &fpTutor::tellObject5c1, 1);
}
TUTOR_STEP(tellObject5c1, 31) showTutorMessage(tutorText(11), 11, &fpTutor::tellObject6); }
TUTOR_STEP(tellObject6, 32) showTutorMessage(tutorText(12), 12, &fpTutor::tellObject7); }
TUTOR_STEP(tellObject7, 33)
    showTutorMessage(tutorText(13), 13);
    if (playDlrButton) {
        playDlrButton->enable(true);
    } else if (!playingDealerTimer) {
        // No dealer dialog to click (its art is missing, or the clock has
        // not opened it yet): the dealer starts so the script can end.
        shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no dealer button to enable; the dealer starts");
        if (!playDealerOpen) beginPlayDealer();
        if (playDlrButton)
            playDlrButton->enable(true);
        else
            doPlayDealer();
    }
}

#undef TUTOR_STEP
