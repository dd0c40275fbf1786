// The shell's sound: the facade and the 64 cues after start-up, the volume
// and its page report, the sound toggles, and the volume slider driven by a
// scripted pointer over a launched Hogpile on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"
#include "platform/text/TextField.h"
#include "platform/media/Sound.h"
#include "shell/sound/SoundCues.h"
#include "shell/sound/hpAudio.h"
#include "shell/sound/volumeSlider.h"

namespace {

// Drives the shell's sound on a launched Hogpile and reads the outcome in four places: the mixer's
// global volume, the remembered level, the sound toggles and the calls made to the page. A level
// from 0 to 1 becomes a mixer gain through a curve, and only a saved level is remembered and
// reported. The fixture starts the game, places the volume control and two toggles, and clears the
// page's calls; the tests then call setVolume() and onAudio() directly or move a scripted pointer
// over the toggles and the slider's thumb. The mixer is shared by the whole process, so its state
// must be reset around every test.
double globalVolume() { return rt::SoundMixer::soundTransform().volume; }

class SoundAndVolumeTest : public shelltest::ShellTest {
protected:
    // Reset both before and after: the transform is static, so a test that ends with sound off
    // would otherwise silence the next one.
    SoundAndVolumeTest() { rt::SoundMixer::setSoundTransform({}); }
    ~SoundAndVolumeTest() override { rt::SoundMixer::setSoundTransform({}); }

    // Started on a web page (so the page's calls can be read), the volume
    // control placed as a screen places it, and two sound toggles standing
    // where the HUD's and the farm's stand.
    void SetUp() override {
        useWebPage();
        // The main art's cues alone: the farm art's music stays out.
        useInstallWithout({"wallow.reel", "wallow_LRG.reel", "wallow_Bipane.reel"});
        hp = launchAndStart();
        ASSERT_TRUE(hp->sound);
        ASSERT_TRUE(hp->volControl) << "the main art's volume control";
        // The drag distances below rely on this size: on a track of 100, one pixel of thumb travel
        // is one point of slider value.
        ASSERT_EQ(hp->volTrackSize, 100);
        // Clear of both toggles, so that the pointer can be over the control or over a toggle
        // without touching the other.
        hp->volControl->setPosition(300, 100);
        // Assigned to the game's own members, because those are the buttons onAudio() keeps in
        // step.
        hp->audioBtn = toggle(40, 400);
        hp->fAudioBtn = toggle(180, 400);
        // Done last, so that calls made during start-up do not count in a test's expectations.
        page->clearCalls();
    }

    // An on/off toggle of two looks, each with a caption field.
    std::shared_ptr<mButton> toggle(double x, double y) {
        auto clip = std::make_shared<rt::MovieClip>();
        for (const char* name : {"nor", "norOn"}) {
            auto look = std::make_shared<rt::Sprite>();
            look->setName(name);
            auto face = std::make_shared<rt::Shape>();
            face->graphics().beginFill(0x336699);
            // The face gives the look an area the pointer can hit; click() and hoverSoundButton()
            // aim at points inside these 60 by 40 pixels.
            face->graphics().drawRect(0, 0, 60, 40);
            look->addChild(face);
            auto caption = std::make_shared<rt::TextField>();
            caption->setName("button_txt");
            look->addChild(caption);
            clip->addChild(look);
        }
        clip->setPosition(x, y);
        hp->addChild(clip);
        // The callback holds a plain pointer: the game owns this button, so a shared pointer
        // captured in it would make a cycle and neither would be freed.
        Hogpile* app = hp.get();
        auto b = mButton::create(1, clip, app, [app](mButton* pressed) { app->onAudio(pressed); }, true, true);
        // Starts in the state the game is in, so the first click is a real change.
        b->setPushed(hp->soundEnabled);
        return b;
    }

    // The caption in the toggle's shown look: the first visible "button_txt" below it.
    static std::string caption(const rt::DisplayObject& o) {
        // A hidden look is skipped with everything below it, which is how the caption of "nor" or
        // "norOn" is told apart.
        if (!o.visible()) return "";
        if (auto* field = dynamic_cast<const rt::TextField*>(&o); field && o.name() == "button_txt")
            return field->text();
        if (auto* c = dynamic_cast<const rt::Container*>(&o))
            for (auto& child : c->children())
                if (auto text = caption(*child); !text.empty()) return text;
        return "";
    }

    rt::DisplayObject* thumb() const {
        auto* box = dynamic_cast<rt::Container*>(hp->volControl.get());
        return box ? box->getChildByName("slider_mBtn").get() : nullptr;
    }
    // Measured in stage coordinates, as the scripted pointer needs. The thumb must exist, so the
    // volume control has to be in place.
    rt::Point thumbCentre() const {
        const rt::Rect r = thumb()->getBounds(&runtime->stage());
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // A point 20 pixels inside the toggle placed at 40, 400.
    void hoverSoundButton() { stage().inputMouseMove(60, 420); }
    void click(const std::shared_ptr<mButton>& b) {
        const rt::Rect r = b->getBounds(&runtime->stage());
        stage().inputMouseMove(r.x + 10, r.y + 10);
        stage().inputMouseDown(r.x + 10, r.y + 10);
        stage().inputMouseUp(r.x + 10, r.y + 10);
    }
    // Presses the thumb, drags it by dy in steps, and (unless asked not to) releases it.
    void dragThumb(double dy, bool release = true) {
        // Taken once before the press, since the thumb moves during the drag; later positions are
        // counted from here. With dy = 20 the pointer goes 5, 10, 15 and 20 pixels down.
        const rt::Point from = thumbCentre();
        stage().inputMouseMove(from.x, from.y);
        stage().inputMouseDown(from.x, from.y);
        for (int i = 1; i <= 4; ++i) stage().inputMouseMove(from.x, from.y + dy * i / 4);
        if (release) stage().inputMouseUp(from.x, from.y + dy);
    }
    std::vector<std::string> soundVolumeCalls() const {
        std::vector<std::string> v;
        // Keeps the order of the calls, and marks one without an argument as "?" so that it still
        // shows up in a comparison.
        for (const auto& c : page->calls())
            if (c.name == "soundVolume") v.push_back(c.args.empty() ? "?" : c.args[0].asString());
        return v;
    }

    std::shared_ptr<Hogpile> hp;
};

TEST_F(SoundAndVolumeTest, StartUpRegistersTheSixtyFourCuesInOrder) {
    std::vector<std::string> want;
    for (const auto& c : kMainArtCues) want.emplace_back(c.cue);
    EXPECT_EQ(hp->sound->cues(), want);
    EXPECT_GT(hp->sound->play("CardFlick"), 0);
    // The art's symbol is "cardFlick" while the cue is "CardFlick", so this also shows that names
    // are matched by case.
    EXPECT_EQ(hp->sound->play("cardFlick"), -1) << "registered under its cue name only";
    EXPECT_FALSE(hp->volControl->visible());
    // The slider object is made when the pointer reaches a sound button, not at start-up.
    EXPECT_FALSE(hp->volSlider);
}

TEST_F(SoundAndVolumeTest, VolumeLevelsGainsAndWhatIsRememberedAndTold) {
    struct Case {
        double level;
        // False changes the mixer alone: the first row leaves 0.7 remembered and tells the page
        // nothing.
        bool save;
        double gain;          // the mixer's volume afterwards
        double remembered;    // lastVolume afterwards
        // The page gets the gain, not the level, as a whole percentage with the fraction cut off:
        // 0.2239 becomes "22" and 0.0676 becomes "6".
        std::vector<std::string> told;
    } cases[] = {
        {0.5, false, 0.2239, 0.7, {}},
        {0.5, true, 0.2239, 0.5, {"22"}},
        {1, true, 1, 1, {"100"}},
        {0, true, 0, 1, {"0"}},  // silence, never remembered
        {0.1, true, 0.0676, 0.1, {"6"}},
    };
    // The rows run in order on one game, so each starts from the level remembered by the row
    // before: silence at level 0 leaves the 1 of the third row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        page->clearCalls();
        hp->setVolume(c.level, c.save);
        EXPECT_NEAR(globalVolume(), c.gain, 5e-5);
        EXPECT_EQ(hp->lastVolume, c.remembered);
        EXPECT_EQ(soundVolumeCalls(), c.told);
    }
    // The last row left 0.1 remembered, which is 10 on a track of 100; this number follows the
    // level, not the gain.
    EXPECT_EQ(hp->getVolumeNumeric(100), 10);
    // While sound is off the mixer stays silent and the slider opens at 0.
    hp->onAudio(nullptr, false);
    hp->setVolume(0.9, true);
    EXPECT_EQ(globalVolume(), 0);
    EXPECT_EQ(hp->getVolumeNumeric(100), 0);
    // The new level is remembered even while sound is off, ready for when it is turned on again.
    EXPECT_EQ(hp->lastVolume, 0.9);
}

TEST_F(SoundAndVolumeTest, EveryToggleFollowsThePressedOneAndOnRestoresTheLevel) {
    hp->welcomeScreenSoundButton = toggle(400, 460);
    hp->setVolume(0.7, true);
    const double gain = globalVolume();
    // The curve gives 10 to the power 1.3 * (0.7 - 1), which is about 0.4074.
    ASSERT_NEAR(gain, 0.4074, 5e-5);
    ASSERT_TRUE(hp->audioBtn->getPushed());

    click(hp->audioBtn);
    EXPECT_FALSE(hp->soundEnabled);
    EXPECT_FALSE(hp->audioBtn->getPushed());
    EXPECT_FALSE(hp->fAudioBtn->getPushed()) << "the farm's toggle does not stay on";
    EXPECT_FALSE(hp->welcomeScreenSoundButton->getPushed());
    EXPECT_EQ(caption(*hp->welcomeScreenSoundButton), "Turn sound on");
    EXPECT_EQ(globalVolume(), 0);

    // The other toggle is pressed this time, so the following works in both directions.
    click(hp->fAudioBtn);
    EXPECT_TRUE(hp->soundEnabled);
    EXPECT_TRUE(hp->audioBtn->getPushed());
    EXPECT_TRUE(hp->fAudioBtn->getPushed());
    EXPECT_TRUE(hp->welcomeScreenSoundButton->getPushed());
    EXPECT_EQ(caption(*hp->welcomeScreenSoundButton), "Turn sound off");
    EXPECT_DOUBLE_EQ(globalVolume(), gain) << "the level chosen before stays";

    // From code, every toggle is set.
    hp->onAudio(nullptr, false);
    EXPECT_FALSE(hp->audioBtn->getPushed());
    EXPECT_FALSE(hp->fAudioBtn->getPushed());
}

TEST_F(SoundAndVolumeTest, TheSliderShowsOverASoundButtonAndGoesWhenThePointerLeaves) {
    hoverSoundButton();
    ASSERT_TRUE(hp->volSlider);
    EXPECT_TRUE(hp->volControl->visible());
    EXPECT_EQ(hp->volSlider->value(), 70) << "the saved level, 0.7 of the track";
    EXPECT_EQ(hp->getChildIndex(hp->volControl.get()), hp->numChildren() - 1) << "in front of everything";
    // At value 70 the thumb stands 30 pixels below the top of its track, so the top is 30 less
    // than its present position.
    const double top = thumb()->y() - 30;

    // Over the control itself it stays up; it is the same slider.
    auto* slider = hp->volSlider.get();
    const rt::Point c = thumbCentre();
    stage().inputMouseMove(c.x, c.y);
    EXPECT_EQ(hp->volSlider.get(), slider);

    // Outside the toggles and the control alike, so nothing is left to keep the slider up.
    stage().inputMouseMove(700, 20);
    EXPECT_FALSE(hp->volSlider);
    EXPECT_FALSE(hp->volControl->visible());
    EXPECT_DOUBLE_EQ(thumb()->y(), top) << "the thumb goes back where the art has it";
    EXPECT_TRUE(soundVolumeCalls().empty());
}

TEST_F(SoundAndVolumeTest, OnlyTheReleaseOfADragSetsTheVolume) {
    hp->setVolume(0.7, true);
    page->clearCalls();
    const double before = globalVolume();
    hoverSoundButton();
    // Down lowers the value: 70 less 20 pixels is 50. The button is kept down so the state in
    // mid-drag can be read.
    dragThumb(20, false);
    EXPECT_EQ(hp->volSlider->value(), 50);
    EXPECT_EQ(globalVolume(), before) << "dragging changes nothing";
    EXPECT_EQ(hp->lastVolume, 0.7);
    // Read again, because the thumb has moved since the press.
    const rt::Point at = thumbCentre();
    stage().inputMouseUp(at.x, at.y);
    EXPECT_NEAR(globalVolume(), 0.2239, 5e-5);
    EXPECT_EQ(hp->lastVolume, 0.5);
    EXPECT_EQ(soundVolumeCalls(), std::vector<std::string>{"22"});
    EXPECT_EQ(hp->getCapture(), nullptr);
    // The thumb stays within its track.
    dragThumb(-400);
    EXPECT_EQ(hp->volSlider->value(), 100);
    EXPECT_EQ(hp->lastVolume, 1);
}

TEST_F(SoundAndVolumeTest, DroppingTheThumbAtTheBottomTurnsSoundOffAndKeepsTheLevel) {
    hp->setVolume(0.7, true);
    page->clearCalls();
    hoverSoundButton();
    // Far more than the 70 pixels left, so the value stops at 0, which counts as turning sound off
    // and not as a level to save.
    dragThumb(200);
    EXPECT_FALSE(hp->soundEnabled);
    EXPECT_FALSE(hp->audioBtn->getPushed());
    EXPECT_FALSE(hp->fAudioBtn->getPushed());
    EXPECT_EQ(globalVolume(), 0);
    EXPECT_EQ(hp->lastVolume, 0.7);
    EXPECT_TRUE(soundVolumeCalls().empty()) << "the page is told no volume";
}

TEST_F(SoundAndVolumeTest, WithSoundOffDroppingAtHalfTurnsItOnAtHalf) {
    hp->setVolume(0.7, true);
    // Turned off after the level is set, so 0.7 is there to be restored when sound comes back.
    hp->onAudio(nullptr, false);
    page->clearCalls();
    hoverSoundButton();
    ASSERT_TRUE(hp->volSlider);
    EXPECT_EQ(hp->volSlider->value(), 0) << "the slider opens at the bottom while sound is off";
    dragThumb(-50);
    EXPECT_TRUE(hp->soundEnabled);
    EXPECT_TRUE(hp->audioBtn->getPushed());
    EXPECT_TRUE(hp->fAudioBtn->getPushed());
    // The thumb was dropped at 50, and that value still sets the volume, as the next check shows,
    // even though the slider has meanwhile been moved to 70.
    EXPECT_EQ(hp->volSlider->value(), 70) << "turning sound on moves the thumb to the saved level first";
    EXPECT_EQ(hp->lastVolume, 0.5);
    EXPECT_NEAR(globalVolume(), 0.2239, 5e-5);
    // One report only: turning the sound back on at 0.7 sends none of its own.
    EXPECT_EQ(soundVolumeCalls(), std::vector<std::string>{"22"});
}

TEST_F(SoundAndVolumeTest, ADragThatLosesTheCaptureChangesNothing) {
    hp->setVolume(0.7, true);
    page->clearCalls();
    const double before = globalVolume();
    hoverSoundButton();
    dragThumb(40, false);
    // Ends the drag without a release, so the release that follows has no press to belong to and
    // must not save a level.
    hp->releaseMouse();  // the capture is taken away mid-drag (-1)
    const rt::Point at = thumbCentre();
    stage().inputMouseUp(at.x, at.y);  // a release over the thumb, without the press
    EXPECT_EQ(globalVolume(), before);
    EXPECT_EQ(hp->lastVolume, 0.7);
    EXPECT_TRUE(hp->soundEnabled);
    EXPECT_TRUE(soundVolumeCalls().empty());
}

}  // namespace
