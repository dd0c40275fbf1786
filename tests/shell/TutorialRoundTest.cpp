// "How to play" on a launched Hogpile over the built main art: the
// tutorial round plays itself up to its last text and OK brings back what
// was there before (the live round, or the first screen), with the system
// pointer shown, the bag as it was and the engine dropped a frame later.
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/text/TextField.h"
#include "rounds/tutor/fpTutor.h"
#include "support/TutorialDriving.h"

namespace shelltest {
namespace {

class TutorialRound : public ShellTest {};

TEST_F(TutorialRound, HowToPlayFromTheFirstScreenPlaysToTheEnd) {
    auto a = launchAndStart();
    ASSERT_FALSE(a->cardArea) << "no game is running";
    a->onTutorMe();
    ASSERT_TRUE(a->tutorInProgress);
    auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
    ASSERT_TRUE(tutor) << "the tutorial's own engine";
    std::weak_ptr<fpTutor> gone = tutor;
    runtime->advance(1500);
    ASSERT_TRUE(tutor->tutorDlg) << "the box from the main art";
    EXPECT_EQ(tutor->tutorDlg->parent(), a.get());
    std::string last;
    // The whole round, watched from its box.
    for (int ms = 0; ms < 200000 && a->tutorInProgress; ms += 10) {
        if (tutor->stepsRun == 34) last = testsupport::tutorBoxText(*tutor);
        if (!testsupport::pressWhatTheTutorialShows(*tutor)) runtime->advance(10);
    }
    EXPECT_FALSE(a->tutorInProgress);
    EXPECT_EQ(tutor->stepsRun, 34);
    EXPECT_EQ(last, "Now go feed some pigs!");
    EXPECT_EQ(tutor->numwinners, 11);
    EXPECT_EQ(tutor->unplacedDemos, 0);
    EXPECT_TRUE(a->systemCursorShown());
    EXPECT_FALSE(tutor->tutorDlg->parent());
    tutor.reset();
    runtime->advance(100);
    EXPECT_TRUE(gone.expired()) << "the shell drops the engine after its last frame";
    EXPECT_EQ(a->fp, nullptr);
}

// Off phones the dealer's nest lies above the box: Next and Close must
// still take the clicks of steps 29 to 32.
TEST_F(TutorialRound, TheDealersBoxLeavesNextAndCloseUncovered) {
    auto a = launchAndStart();
    a->onTutorMe();
    auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
    ASSERT_TRUE(tutor);
    for (int ms = 0; ms < 200000 && !(tutor->stepsRun == 29 && tutor->playDealerOpen); ms += 10) {
        if (tutor->stepsRun != 29 && testsupport::tutorNextShown(*tutor))
            tutor->onTutorNext();
        else
            runtime->advance(10);
    }
    ASSERT_TRUE(tutor->playDealerParent && tutor->playDealerParent->stage());
    runtime->advance(500);
    for (const auto& b : {tutor->tutorNext, tutor->tutorClose}) {
        ASSERT_TRUE(b);
        SCOPED_TRACE(b->getId());
        auto button = b->getClip();
        ASSERT_TRUE(button);
        auto r = button->getBounds(&stage());
        auto* hit = stage().hitTarget(r.x + r.width / 2, r.y + r.height / 2);
        ASSERT_TRUE(hit);
        bool inBox = false, inDealer = false;
        for (const rt::DisplayObject* o = hit; o; o = o->parent()) {
            inBox = inBox || o == tutor->tutorDlg.get();
            inDealer = inDealer || o == tutor->playDealerParent.get();
        }
        EXPECT_TRUE(inBox) << "the click reaches the box";
        EXPECT_FALSE(inDealer);
    }
    tutor->onTutorClose();
}

TEST_F(TutorialRound, CloseDuringARoundGivesTheRoundBack) {
    auto a = launchAndStart();
    a->realInit();
    auto live = a->fp;
    a->snacksInBag = 4;
    a->beginTutor();
    auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
    ASSERT_TRUE(tutor);
    // Into the first demonstration: the pointer flies, the system one hides.
    for (int ms = 0; ms < 20000 && tutor->stepsRun < 5; ms += 10) {
        if (testsupport::tutorNextShown(*tutor))
            tutor->onTutorNext();
        else
            runtime->advance(10);
    }
    // The pointer begins once the vendor's card is in (at the latest at the poll).
    for (int ms = 0; ms < 3000 && !tutor->fakeCursor; ms += 10) runtime->advance(10);
    ASSERT_TRUE(tutor->fakeCursor);
    runtime->advance(100);
    EXPECT_FALSE(a->systemCursorShown());
    EXPECT_EQ(a->snacksInBag, 0);
    tutor->onTutorClose();
    EXPECT_FALSE(a->tutorInProgress);
    EXPECT_EQ(a->fp, live);
    EXPECT_TRUE(a->systemCursorShown());
    EXPECT_EQ(a->snacksInBag, 4);
    auto left = tutor->cardsLeft;
    runtime->advance(60000);
    EXPECT_EQ(tutor->cardsLeft, left);
    EXPECT_FALSE(tutor->fakeCursor || tutor->fcBackup);
}

}  // namespace
}  // namespace shelltest
