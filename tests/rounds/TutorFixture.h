#pragma once
// The tutorial engine's tests: the round engine's headless ground with a
// shell that ends the tutorial as the game's does (cancelControllers, then
// the engine is dropped at the next frame), and helpers that run the
// script with Next pressed whenever it shows.
#include <sstream>

#include "RecordingShell.h"
#include "mKit/mButton.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/tutor/fpTutor.h"
#include "support/TutorialDriving.h"

namespace roundtest {

class TutorShell : public RecordingShell {
public:
    using RecordingShell::RecordingShell;
    void endTutor() override {
        ++endTutorCalls;
        if (engine) engine->cancelControllers();
    }
    // The layout's shift of clips added on top of the application.
    void myAddChild(const Clip& clip) override {
        RecordingShell::myAddChild(clip);
        if (clip) {
            clip->setX(clip->x() + shift.x);
            clip->setY(clip->y() + shift.y);
        }
    }
    fpClientBase* engine = nullptr;
    int endTutorCalls = 0;
    rt::Point shift{0, 0};
};

class TutorTest : public RoundGroundTest<TutorShell> {
protected:
    std::shared_ptr<fpTutor> tutor;

    void SetUp() override {
        RoundGroundTest::SetUp();
        if (HasFatalFailure()) return;
        app->DWIDTH = 760;
        app->DHEIGHT = 540;
        shell = std::make_unique<TutorShell>(*app);
    }
    void TearDown() override {
        if (shell) shell->pig.setEngine(nullptr);
        tutor.reset();
        shell.reset();
    }
    // A new shell and board on the same application (the old engine first).
    void freshBoard() {
        if (shell) shell->pig.setEngine(nullptr);
        tutor.reset();
        runtime.advance(20);
        for (auto* clip : {&shell->infoClip, &shell->tableClip})
            if (*clip && (*clip)->parent()) (*clip)->parent()->removeChild(clip->get());
        shell = std::make_unique<TutorShell>(*app);
        app->display->setX(0);
        app->display->setY(0);
    }
    // A layout that shifts the root layer and what is added on top alike.
    void shiftLayout(double dx, double dy) {
        app->display->setX(dx);
        app->display->setY(dy);
        shell->tableClip->setX(dx);
        shell->tableClip->setY(dy);
        shell->shift = {dx, dy};
    }
    void makeTutor() {
        tutor = std::make_shared<fpTutor>(*shell, "Hogpile");
        shell->engine = tutor.get();
        shell->pig.setEngine(tutor.get());
    }
    bool nextShown() const { return testsupport::tutorNextShown(*tutor); }
    std::string label(int pile) {
        auto* f = table("v" + std::to_string(pile) + "_txt");
        return f && f->visible() ? f->text() : "-";
    }
    std::string boxText() { return testsupport::tutorBoxText(*tutor); }
    // The pile sprite's top-left as the stage sees it.
    rt::Point pileOnStage(int pile) {
        return app->display->localToGlobal(tutor->hands[static_cast<size_t>(pile)]->getPosition());
    }
    rt::Point onStage(const std::shared_ptr<rt::DisplayObject>& clip) {
        return clip && clip->parent() ? clip->parent()->localToGlobal({clip->x(), clip->y()}) : rt::Point{};
    }
};

}  // namespace roundtest
