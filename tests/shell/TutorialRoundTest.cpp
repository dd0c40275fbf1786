// "How to play" on a launched Hogpile over the built main art: the
// tutorial round plays itself up to its last text and OK brings back what
// was there before (the live round, or the first screen), with the system
// pointer shown, the bag as it was and the engine dropped a frame later.
#include "ShellFixture.h"
#include "farm/movieController.h"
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

// On a phone the box stands above the dealer's nest: at the last step,
// when the dealer's OK is the player's to press, the two stand apart, so
// the text stays readable and the OK takes the tap.
TEST_F(TutorialRound, OnAPhoneTheBoxAndTheDealersBoxStandApartAtTheLastStep) {
    useProfile(rt::DeviceProfile::AndroidPhone);
    auto a = launchAndStart();
    a->onTutorMe();
    auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
    ASSERT_TRUE(tutor);
    for (int ms = 0; ms < 200000 && !(tutor->stepsRun == 33 && testsupport::tutorDealerOkEnabled(*tutor)); ms += 10) {
        if (testsupport::tutorNextShown(*tutor))
            tutor->onTutorNext();
        else
            runtime->advance(10);
    }
    ASSERT_EQ(tutor->stepsRun, 33);
    ASSERT_TRUE(tutor->playDealerDialog && tutor->playDealerDialog->stage());
    runtime->advance(500);
    auto panel = [&](const rt::DisplayObjectPtr& box) {
        auto* c = dynamic_cast<rt::Container*>(box.get());
        return c && c->numChildren() > 0 ? c->getChildAt(0)->getBounds(&stage()) : rt::Rect{};
    };
    const rt::Rect box = panel(fpClientBase::childOf(tutor->tutorDlg, "tutorial_mc"));
    const rt::Rect dealer = panel(tutor->playDealerDialog);
    ASSERT_GT(box.width, 0);
    ASSERT_GT(dealer.width, 0);
    EXPECT_FALSE(box.x < dealer.x + dealer.width && dealer.x < box.x + box.width && box.y < dealer.y + dealer.height &&
                 dealer.y < box.y + box.height)
        << "box " << box.x << "," << box.y << " " << box.width << "x" << box.height << ", dealer's " << dealer.x << ","
        << dealer.y << " " << dealer.width << "x" << dealer.height;
    // What a tap reaches: the box's text in the box, the OK in the dealer's nest.
    auto reaches = [&](const rt::DisplayObjectPtr& target, const rt::DisplayObject* owner) {
        const rt::Rect r = target->getBounds(&stage());
        for (const rt::DisplayObject* o = stage().hitTarget(r.x + r.width / 2, r.y + r.height / 2); o; o = o->parent())
            if (o == owner) return true;
        return false;
    };
    auto body = fpClientBase::childOf(fpClientBase::childOf(tutor->tutorDlg, "tutorial_mc"), "body_txt");
    ASSERT_TRUE(body && tutor->playDlrButton);
    EXPECT_TRUE(reaches(body, tutor->tutorDlg.get())) << "the text is on top, readable";
    EXPECT_TRUE(reaches(tutor->playDlrButton->getClip(), tutor->playDealerParent.get())) << "the OK takes the tap";
    EXPECT_NE(testsupport::tutorBoxText(*tutor).find("Play the Dealer"), std::string::npos)
        << "the box still asks for the dealer's button";
    tutor->onTutorClose();
}

// A HUD label's text, or "-" when the HUD lacks the field.
std::string hudLabel(const Hogpile::Clip& hud, const std::string& path) {
    Hogpile::Clip at = hud;
    std::string rest = path;
    for (auto dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
        at = fpClientBase::childOf(at, rest.substr(0, dot));
        rest = rest.substr(dot + 1);
    }
    auto* f = dynamic_cast<rt::TextField*>(fpClientBase::childOf(at, rest).get());
    return f ? f->text() : "-";
}

// The tutorial's HUD is its own clip: it reads in the game's language as
// the live HUD does, from the first screen and over a running game.
TEST_F(TutorialRound, TheTutorialsHudSpeaksTheGamesLanguage) {
    struct Case {
        std::string lang, level, need, cardsLeft, extra;
    } cases[] = {
        {"de", "Runde", "Benötigt", "Karten übrig", "Extra"},
        {"fr", "Niveau", "Il faut", "Cartes restantes", "En plus"},
        {"es", "Nivel", "Faltan", "Cartas restantes", "De más"},
    };
    auto a = launchAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        a->pickLanguage(c.lang);
        ASSERT_TRUE(pumpUntil([&] { return a->loadedLanguage == c.lang; })) << "the string file loads";
        a->onTutorMe();
        auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
        ASSERT_TRUE(tutor && a->info);
        runtime->advance(1500);
        ASSERT_EQ(tutor->stepsRun, 1) << "dealt, the first text up";
        EXPECT_EQ(hudLabel(a->info, "level_txt"), c.level);
        EXPECT_EQ(hudLabel(a->info, "need_txt"), c.need);
        EXPECT_EQ(hudLabel(a->info, "cardsLeft_txt"), c.cardsLeft);
        EXPECT_EQ(hudLabel(a->info, "cardsShort_mc.cardsLeft_txt"), c.cardsLeft);
        EXPECT_EQ(hudLabel(a->info, "have_txt"), c.extra);
        tutor->onTutorClose();
        runtime->advance(100);
        ASSERT_FALSE(a->tutorInProgress);
    }
    // Over a game in German: the two HUDs show the same labels.
    a->pickLanguage("de");
    ASSERT_TRUE(pumpUntil([&] { return a->loadedLanguage == "de"; }));
    a->realInit();
    auto live = a->info;
    a->beginTutor();
    ASSERT_TRUE(a->info && a->info != live);
    for (const char* f : {"level_txt", "need_txt", "cardsLeft_txt", "cardsShort_mc.cardsLeft_txt", "have_txt"})
        EXPECT_EQ(hudLabel(a->info, f), hudLabel(live, f)) << f;
    EXPECT_EQ(hudLabel(a->info, "level_txt"), "Runde");
    a->endTutor();
}

// The box's nest stops itself on "e", its rest pose: the box's entry
// ends as it gets there, once.
TEST_F(TutorialRound, TheBoxsEntryEndsAtItsRestPose) {
    for (auto profile : {rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidPhone}) {
        useProfile(profile);
        auto a = launchAndStart();
        a->onTutorMe();
        auto tutor = std::dynamic_pointer_cast<fpTutor>(a->fp);
        ASSERT_TRUE(tutor);
        runtime->advance(1500);
        ASSERT_TRUE(tutor->tutorDlg && tutor->tutorDlgController);
        runtime->advance(2000);
        EXPECT_EQ(tutor->tutorDlg->currentFrame(), tutor->tutorDlgController->findLabel("e"));
        EXPECT_EQ(tutor->boxEntryEnds, 1);
        tutor->onTutorNext();
        runtime->advance(2000);
        EXPECT_EQ(tutor->boxEntryEnds, 1) << "the box enters once";
        tutor->onTutorClose();
        runtime->advance(100);
        app->dispose();
        app.reset();
    }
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
