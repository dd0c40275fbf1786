#pragma once
// piggy: the pig on the play screen. A root clip "pig" whose holder
// posPig_mc stacks the layer clips of one size class back to front (body,
// body spots, head, head spots, face; the spot layers only for colours 3 to
// 7, in multiply), coloured by offset-only transforms (head and body, never
// the face) and scaled smoothly as the pig grows. Animations play on groups
// of layers; only the group's carrier calls back, so a chain goes on from
// the one layer that must carry the label.
//
// Beside the figure it keeps the pig's play: growth and class changes
// (piggyGrowth.cpp), the snack throws with their queue and tones
// (piggyThrow.cpp), the doggy bag and its eating chain (piggyBag.cpp), and
// the entrance, oink, idle and run-away (piggyPresence.cpp). Every step
// waits for a clip's end; a step whose clip or label the art lacks warns,
// naming both, and the chain goes on with its next step on the next frame,
// so no flag (snackInPlay, pigEnterDoggie, pigEntering) is ever left set.
// teardown() stops everything: no timer, controller, flight, later
// callback or HUD lock survives it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "farm/movieController.h"
#include "farm/pig/AwardTones.h"
#include "farm/pig/DoggyBagCount.h"
#include "farm/pig/PigLook.h"
#include "platform/core/LifeToken.h"

class mTimer;
class piggyHost;
namespace rt {
class Container;
class DisplayObject;
}  // namespace rt

class piggy {
public:
    using Clip = rt::MovieClipPtr;
    using Done = std::function<void()>;
    using ClipSource = std::function<Clip(const std::string&)>;

    // The figure at size class 0, colour 0, spot set 0, every layer at
    // "Idle"; the shell then sizes the real pig (changePigSize).
    explicit piggy(piggyHost& host);
    ~piggy();
    piggy(const piggy&) = delete;
    piggy& operator=(const piggy&) = delete;

    // ================= figure (piggyFigure.cpp) =================
    const Clip& root() const { return piggie; }
    struct Bags {
        Clip bag, bag2;  // "bagFr" + s in front of the pig, "bagBh" + s behind it
    };
    // Rebuilds the layers for a size class, colour and spot set (art
    // numbers held to 1..7 and 1..3); the bag clips are made, not shown.
    Bags resetSize(int sizeClass, int colour, int spotSet);
    void setColor(int colour);
    void addDropShadows();
    // Cancels the layers' controllers.
    void cancel();
    void setPigScale(int stage);

    void goTo(const std::string& label);
    void playTo(const std::string& label, Done done);
    void faceGoTo(const std::string& label);
    void facePlayTo(const std::string& label, Done done);
    void headFaceGoTo(const std::string& label);
    void headFacePlayTo(const std::string& label, Done done);
    void bodyGoTo(const std::string& label);
    void bodyPlayTo(const std::string& label, Done done = nullptr);
    void bodyBackTo(const std::string& label, Done done);
    void bodyHeadGoTo(const std::string& label);
    void bodyHeadPlayTo(const std::string& label, Done done);
    void snackShake();
    bool shaking = false;

    // A separate root holding only head, head spots and face of a size at
    // "Idle", coloured; none without the art's root.
    static Clip getPigFace(const ClipSource& art, int sizeClass, int colour, int spotSet);
    // The labels the pig's chains wait for, checked on every size and spot
    // set: one line per missing label, label in another case or missing
    // clip. The layer check covers the 63 layers and the root; the chain
    // check the bags, flights, masks and clouds.
    static std::vector<std::string> validateLayers(const ClipSource& art);
    static std::vector<std::string> validateChainClips(const ClipSource& art);

    // The layers as they stand, back to front (for tests and the shell).
    std::vector<Clip> layerClips() const;
    Clip pigbody() const { return body.clip; }
    Clip pighead() const { return head.clip; }
    Clip pigface() const { return face.clip; }
    int origPigHeadY = 0;

    // ================= growth (piggyGrowth.cpp) =================
    void changePigSize(bool newPig = false, bool mouthOpen = false, int startWeight = 0, int colour = -1,
                       int spotSet = -1);
    int currPigStage = 0;
    int currPigSize = 0;
    int pigColor = 0;  // the previous pig's look is 0 and 0 before the first pig
    int spotSet = 0;
    farm::TutorLook tutor;
    std::string currEnterName = "Enter1", currExitName = "Exit1", currSoundSize = "1";

    // ================= throwing (piggyThrow.cpp) =================
    void givePigSnack(int bagCount = 0, int howMany = 1);
    bool waitingSnack() const { return snackInPlay; }
    void newRound() { tones.newRound(); }
    void lookAtBoard();
    void blink();
    struct QueuedSnack {
        int inDoggy, howMany;
    };
    bool snackInPlay = false;
    int snackCountInPlay = 0;
    std::deque<QueuedSnack> snackQueue;
    bool pigDoggy = false;
    bool idleRunning = false;
    farm::AwardTones tones;
    Clip snackanim;

    // ================= doggy bag (piggyBag.cpp) =================
    void setSnacksInBagNumber();
    void startDoggy();
    // The entrance has ended: brings the bag out when the pig has one; true
    // when it did (the HUD lock then stays until the bag is eaten).
    bool checkDoggy();
    // A restored round's bag: held in hand at once with its count (no
    // throw, no bringing out); nothing when the count is 0 or less, only
    // the count when the bag is out already.
    void showBag(int count);
    bool pigEnteringDoggie() const { return pigEnterDoggie; }
    bool wantsExtraSnacks(int quota);
    void eatExtraSnacks(int quota);
    void putBagAway();
    void hideDoggy();
    bool pigEnterDoggie = false;
    bool doHiccup = false;
    int chewCount = 0;
    int tummyCount = 0;
    int snacksWentUp = 0;
    Clip baganim, baganim2;
    bool bagischild = false;
    int snacksLeftOver() const { return bagState.snacksLeftOver; }
    size_t flightsInAir() const { return upFlights.size() + downFlights.size(); }
    bool descentWaiting() const { return newExtraTimer != nullptr || newExtraSnacksDownTimer != nullptr; }

    // ================= presence (piggyPresence.cpp) =================
    void waitPigEnter();
    void ensurePigEnter();
    bool pigIsEntering() const { return pigEntering; }
    bool pigEnterAnimating() const { return pigEntering && pigEnterRunning; }
    void doOink();
    void gameIdleAnim();
    void pigRunAway(Done callback);
    // The pig's face into a winner dialog's node by size.
    void attachPigFace(const std::shared_ptr<rt::DisplayObject>& dialog);
    bool pigEntering = false;
    bool pigEnterRunning = false;
    bool idleB = false;
    Clip enterCloud;
    bool oinkPending() const { return oinkTimer != nullptr; }
    // A pending oink is dropped (the tutorial's board comes up).
    void cancelOink();
    // The place the pig stands on, on its layer: the root's position, or
    // during a trot that runs further than drawn, the place it trots to
    // or from.
    double standX() const { return trot ? trot->home : piggie->x(); }

    // Stops every step of every chain and clears the play state: no timer,
    // controller or flight runs afterwards, no callback comes, the HUD is
    // unlocked, doggy mode is off and the bag and queue are empty.
    void teardown();

private:
    struct Layer {
        Clip clip;
        std::unique_ptr<movieController> ctl;
        std::string name;
    };
    enum class Group { all, face, headFace, body, bodyHead };
    struct Flight {
        Clip anim;
        std::unique_ptr<movieController> controller;
        int which = 0;
    };

    // ---- figure
    void buildLayers(int sizeClass, int colour, int spotSet);
    void dropLayers();
    std::vector<Layer*> members(Group g);
    Layer& carrier(Group g);
    void groupGoTo(Group g, const std::string& label);
    using Progress = std::function<void(int frame)>;
    void groupRun(Group g, const std::string& label, Done done, bool backwards, Progress progress = nullptr);

    // ---- chains: a step that cannot start warns and the chain goes on
    // with its next step on the next frame
    Done guarded(Done step);
    void nextFrame(Done step);
    void cannotStart(const std::string& clip, const std::string& label, Done next);
    void play(movieController* ctl, const std::string& clip, const std::string& label, Done next,
              Progress progress = nullptr);
    void playBack(movieController* ctl, const std::string& clip, const std::string& label, Done next);
    void jump(movieController* ctl, const movieController::Target& target);
    static bool canRun(movieController* ctl);
    // Puts a clip onto the layer at the pig's place: on top, or just behind the pig.
    void putOnTop(const Clip& clip);
    void putBehindPig(const Clip& clip);
    static void takeOff(const Clip& clip);
    void warn(const std::string& what, const std::string& name);

    // ---- throwing
    void guyThrow();
    void snackDone();
    void pigGrow();
    void onBagCatchDone();
    void pigDoneChewing();
    void doAwardTone();
    void serveQueue();
    void headIdle(const std::string& from, const std::string& to);
    Clip newSnackPicture();

    // A mouth mask scaled and moved with the head at the current stage.
    void followHead(rt::DisplayObject& mask) const;
    // ---- growth
    void replaceBags(Bags bags);
    void holdBagInHand();

    // ---- bag
    void doggyArmOut();
    void doExtraSnacks();
    void atTossObj();
    void tossOne();
    void bagAtTossB();
    void upFlightDone();
    void startDescentWait();
    void afterFirstWait();
    void mouthOpenForDescent();
    void bringDown();
    void downAtLabC(movieController* ctl);
    void downAtLabB();
    void chewDone();
    void afterHiccup();
    void eatingDone();
    void bagAwayAfterEmpty();
    void bagAwayAtRoundEnd();
    void tummyRub();
    void syncBag();
    int& bag();

    // ---- presence
    // The trots in and out are drawn over a fixed distance, shorter than
    // the way from some layouts' stand points to the edge of the screen.
    // There the root starts the trot in (or ends the trot out) further out,
    // just beyond what the player sees, and closes that lead evenly with
    // the drawing's frames, so the pig stands on its place at the end.
    struct Trot {
        double home = 0;  // the root's x at rest
        double lead = 0;  // the extra distance at the off-screen end
        int from = 0, to = 0;  // the carrier's frames of the trot
        bool in = true;        // off screen at the start (in) or the end (out)
        double stretch = 1;    // the way run over the way drawn
    };
    // Measures the drawing at the trot's off-screen end (the layers are at
    // its start label) and, where it would show, sets the lead.
    void startTrot(const std::string& from, const std::string& to, bool in);
    void trotAt(int frame);
    // Puts the root back on its place; no trot runs afterwards.
    void endTrot();
    void pigEnterDone();
    void oink();
    Clip newCloud(const std::string& name, const std::string& from);
    void dropCloud();
    // teardown without the host: everything stops, nothing is asked of it.
    void stopAll();

    piggyHost& host;
    std::unique_ptr<rt::LifeToken> life;
    Clip piggie;
    std::shared_ptr<rt::Container> holder;
    std::unique_ptr<movieController> piggieController;
    Layer body, bodySpots, head, headSpots, face;
    int shownColour = 0;
    double holderScaleY = 1;  // posPig_mc's scale on the root at rest

    std::unique_ptr<movieController> snackController;
    std::unique_ptr<movieController> bagController, bagController2;
    std::unique_ptr<movieController> cloudController;
    std::deque<Flight> upFlights, downFlights;
    farm::DoggyBagCount bagState;
    bool descentStarted = false;
    bool pauseDone = false;
    std::unique_ptr<mTimer> newExtraTimer, newExtraSnacksDownTimer;
    std::unique_ptr<mTimer> oinkTimer;
    std::unique_ptr<mTimer> deferTimer;
    std::vector<Done> deferred;
    Done runAwayCallB;
    std::optional<Trot> trot;
};
