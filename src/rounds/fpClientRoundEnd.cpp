// fpClient: the end of a round once the dealer is done. The rules decide
// the outcome; its dialog shows the round's rows, their total summed from
// the rows, the pig's weight and the score, and its buttons lead on: the
// next round, a new game, the farm or the winner dialog. The bookkeeping
// (progress point, or game over, farm and game-over message) happens as
// the dialog opens.
#include <cmath>
#include <utility>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "mKit/mButton.h"
#include "platform/core/Bitmap.h"
#include "platform/core/MovieClip.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/rules/EndDecision.h"
#include "rounds/rules/RoundTally.h"

namespace {

// These texts also serve as tags: reportGameEnd and openEndOfRoundDialog compare the outcome with
// kKeeper and kConsolation to choose their branch, so pass these constants and not a translated
// text.
constexpr const char* kNextRound = "Begin Next Round";
constexpr const char* kConsolation = "Begin Consolation Round";
constexpr const char* kKeeper = "Keeper!";
constexpr const char* kRanAway = "Ran Away!";

// Gives null when the child is not a TextField, so a caller that uses the result directly must
// test it, as setHtml does. The pointer is a bare one and must not be kept beyond the life of the
// clip that holds the field.
rt::TextField* textOf(const rt::DisplayObjectPtr& holder, const std::string& name) {
    return dynamic_cast<rt::TextField*>(fpClientBase::childOf(holder, name).get());
}

void setHtml(rt::TextField* field, const std::string& html) {
    if (field) mApp::setTextField2(field, html);
}

void removeFromParent(const rt::DisplayObjectPtr& o) {
    if (o && o->parent()) o->parent()->removeChild(o.get());
}

}  // namespace

// lastRoundEnd must be set before pigRunAway, which reads it to tell a kept pig from a lost one.
// Raising roundsEnded also retires the seconds carried over from a restore, since currentRecord
// writes them only while carriedRoundEnd_ still equals roundsEnded.
void fpClient::endOfDealerPhase() {
    auto end = rules::decideRoundEnd(numwinners, roundNumber, shell_.farmPigCount());
    lastRoundEnd = static_cast<int>(end);
    shell_.app().mTrace(mApp::kTraceInfo, "round over:", rules::outcomeText(end));
    ++roundsEnded;
    setKeysDisabled(true);
    switch (end) {
    case rules::RoundEnd::NextRound:
        showEndOfRoundDialog(roundNumber, kNextRound);
        break;
    case rules::RoundEnd::Consolation:
        // The 0 serves only to look up the quota the dialog shows. The round that follows is still
        // counted from roundNumber: after round 3 the progress point and the interstitial both get
        // 4.
        showEndOfRoundDialog(0, kConsolation);
        break;
    default:
        pigRunAway();
        break;
    }
}

// A kept pig gets its dialog at once. Otherwise the dialog waits for the shell's animation, and
// runAwayPending_ marks that gap, in which the game is over but not yet reported. The flag is
// raised before the shell is called, so a callback that comes during the call still counts.
void fpClient::pigRunAway() {
    if (static_cast<rules::RoundEnd>(lastRoundEnd) == rules::RoundEnd::Keeper) {
        showEndOfRoundDialog(roundNumber, kKeeper, true);
        shell_.wins() += 1;
        return;
    }
    runAwayPending_ = true;
    auto watchMe = watch();
    shell_.pigRunAway([this, watchMe] {
        if (!watchMe.expired()) runAwayDone();
    });
    shell_.losses() += 1;
}

// The animation's end may come more than once, or after the game was
// already reported: only the first, with the run-away still pending, counts.
void fpClient::runAwayDone() {
    if (!runAwayPending_) return;
    // From here completeDeferredGameEnd no longer owes a report for the run-away; the dialog, or
    // the name entry put before it, takes that over.
    runAwayPending_ = false;
    showEndOfRoundDialog(roundNumber, kRanAway, true);
}

void fpClient::showEndOfRoundDialog(int round, const std::string& outcome, bool gameEnd) {
    // goBackground may have kept seconds here for resuming the clock; with the round over there is
    // nothing left to resume.
    recoveryTimeLeft = 0;
    setKeysDisabled(true);
    // An open dialog or a pending name entry wins over a later request, which is logged and
    // dropped. A roundDlg left set after its dialog is gone would therefore block the dialogs of
    // later rounds.
    if (roundDlg || nameEntryPending) {
        shell_.app().mTrace(mApp::kTraceWarning, "showEndOfRoundDialog: a round dialog is already open;", outcome,
                            "ignored");
        return;
    }
    if (gameEnd && shell_.isUsingDefaultName()) {
        // The game is recorded under the name the player chooses now.
        savedEORround = round;
        savedEORngb = outcome;
        // Set before the shell is asked, because finishEndOfRoundDialog ignores a callback that
        // finds nothing pending.
        nameEntryPending = true;
        auto watchMe = watch();
        shell_.showChangeFarmerName([this, watchMe] {
            if (!watchMe.expired()) finishEndOfRoundDialog();
        });
        return;
    }
    openEndOfRoundDialog(round, outcome, gameEnd);
}

// Once: a second report of the entry's end finds nothing pending. The name
// is not asked again, whatever the entry's outcome.
void fpClient::finishEndOfRoundDialog() {
    if (!nameEntryPending) return;
    nameEntryPending = false;
    // Goes past showEndOfRoundDialog on purpose: if the player kept the default name, that method
    // would ask for it again.
    openEndOfRoundDialog(savedEORround, savedEORngb, true);
}

// Settles a game end that still waits for the name entry or the run-away animation, without
// opening a dialog. Clearing each flag first turns the late callback into a no-op, and
// gameEndReported_ keeps the two branches from reporting twice.
void fpClient::completeDeferredGameEnd() {
    if (nameEntryPending) {
        nameEntryPending = false;
        reportGameEnd(savedEORngb);
    }
    if (runAwayPending_) {
        runAwayPending_ = false;
        reportGameEnd(kRanAway);
    }
}

// The flag is set before any shell call, so a second call, even from within one of them, does
// nothing. Clearing scoreSubmitted_ lets roundDlgDoneGameEnd submit this game's score once. The
// play time is cut to whole seconds: 125900 ms is passed on as 125.
void fpClient::reportGameEnd(const std::string& outcome) {
    if (gameEndReported_) return;
    gameEndReported_ = true;
    scoreSubmitted_ = false;
    bool keeper = outcome == kKeeper;
    shell_.gameOver(gameScore, static_cast<int>((mTimer::getCurTime() - msnGameStartTime) / 1000));
    // The kept pig joins the farm once, here, before the game-over message
    // carries the farm out.
    if (keeper) shell_.updateFarm();
    shell_.sendGameOverMessage(gameScore, keeper, pigWeight);
    newGameRequired = true;
}

// Builds the button on a named child of roundChild, so roundChild must be set first. Returns null,
// after a warning, when the art lacks the child; the callers then skip the localizing and the
// dialog opens without that button. The button is marked under roundDlg, the same clip
// removeRoundDlg hands to cleanupButtons.
std::shared_ptr<mButton> fpClient::dialogButton(const std::string& child, std::function<void()> action) {
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(childOf(roundChild, child));
    if (!clip) {
        shell_.app().mTrace(mApp::kTraceWarning, "round dialog:", roundChild ? roundChild->className() : "-",
                            "has no", child);
        return nullptr;
    }
    auto watchMe = watch();
    auto b = mButton::create(0, clip, &shell_.app(), [watchMe, action = std::move(action)](mButton*) {
        if (!watchMe.expired()) action();
    });
    shell_.markButton(roundDlg, b);
    dialogButtons[child] = b;
    return b;
}

// Draws the content into a bitmap and places the picture where the content itself would appear in
// the same parent. The corner is cut to whole pixels, and the two extra pixels make up for it on
// the far side: with x 12.6 and width 200.3, left is 12 and w is 203, so the bitmap reaches 215
// while the content ends at 212.9.
fpClient::Clip fpClient::snapshotOf(const Clip& content, rt::Point& at) {
    auto b = content->getBounds(content.get());
    int left = static_cast<int>(b.x), top = static_cast<int>(b.y);
    int w = static_cast<int>(std::ceil(b.width)) + 2, h = static_cast<int>(std::ceil(b.height)) + 2;
    auto bitmap = mBitmap::create(std::max(w, 1), std::max(h, 1));
    rt::drawDisplayObject(*bitmap->bmd, *content, rt::Matrix::translation(-left, -top), nullptr, true);
    at = {static_cast<double>(left), static_cast<double>(top)};
    auto picture = std::make_shared<rt::Bitmap>(bitmap->bmd);
    picture->setPosition(at.x, at.y);
    return picture;
}

// Plays to the label and runs the step once, on whichever comes first: the controller's end
// callback or a frame report at or past the label's frame. Both callbacks share one stored
// function. On false the callers run the step themselves, so the dialog does not stall on an
// animation that did not start.
bool fpClient::playToThen(movieController& controller, const std::string& label, std::function<void()> step) {
    const int target = controller.findLabel(label);
    auto pending = std::make_shared<std::function<void()>>(std::move(step));
    auto once = [pending] {
        if (!*pending) return;
        // The stored step is emptied before it runs, so a callback arriving during the step finds
        // nothing, while the local copy keeps the function alive until it returns.
        auto run = std::exchange(*pending, nullptr);
        run();
    };
    return controller.playTo(
        label, [once](int) { once(); }, [once, target](int, int frame) {
            if (frame >= target) once();
        });
}

// Reports the game end or puts the bag away, fills in the content clip, then lets the nest carry
// in a picture of it. The live content replaces the picture in roundDlgVisible. The round argument
// is used for the quota alone.
void fpClient::openEndOfRoundDialog(int round, const std::string& outcome, bool gameEnd) {
    mApp& app = shell_.app();
    ngbTxt = outcome;
    const bool phone = shell_.isPhone(), english = shell_.lang() == "en";
    // The phone form goes before the language form. A consolation dialog is eorCPH on a phone,
    // eorCLOC in French elsewhere and eorC in English; the next-round dialog has no language form
    // and stays eorW.
    auto form = [&](const std::string& family, bool hasLanguageForm) {
        return family + (phone ? "PH" : (!english && hasLanguageForm ? "LOC" : ""));
    };
    const bool keeper = gameEnd && outcome == kKeeper;
    const bool consolation = !gameEnd && outcome == kConsolation;
    const bool nextRound = !gameEnd && !consolation;
    const std::string contentName = gameEnd ? form(keeper ? "eorK2" : "eorL", true)
                                            : form(consolation ? "eorC" : "eorW", consolation);
    const int quota = minWinnersToContinue(round);
    // The order matters, as the localized texts take the same list: quota first, then snacks won.
    // Quota 5 with 7 winners reads "You needed 5 snacks and won 7...".
    const std::vector<std::string> quotaAndCount = {std::to_string(quota), std::to_string(numwinners)};

    roundDlg = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(phone ? "eorNestPH" : "eorNest"));
    roundChild = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(contentName));
    if (gameEnd) {
        if (keeper) savedMadeHighScore = false;
        reportGameEnd(outcome);
    } else {
        shell_.putBagAway();
    }
    if (!roundDlg || !roundChild) {
        // Without the dialog the game goes on as its OK would take it: no
        // round may hang on missing art.
        app.mTrace(mApp::kTraceWarning, "showEndOfRoundDialog: no", roundDlg ? contentName : std::string("eorNest"),
                   "in the art; going on without the dialog");
        // One of the two clips may have loaded. Both are dropped, since a roundDlg left set would
        // make showEndOfRoundDialog refuse the next dialog.
        roundDlg.reset();
        roundChild.reset();
        // The interstitial is started directly here because roundDlgDone returns at once when
        // there is no roundDlg. roundDlgDoneGameEnd makes no such test and can be called as it is.
        if (!gameEnd) {
            shell_.setProgressPoint(gameScore, pigWeight, roundNumber + 1, shell_.snacksInBag());
            startInterstitial(roundNumber + 1);
        } else if (keeper) {
            secondEndOfRoundDialog();
        } else {
            roundDlgDoneGameEnd();
        }
        return;
    }
    shell_.myAddChild(roundDlg);
    const auto& c = roundChild;
    if (gameEnd) {
        if (keeper) {
            shell_.localizeText(textOf(c, "hdr_txt"), "eorKhdr_txt");
            localizeOrEnglish(textOf(c, "sub_txt"), "eorKsub_txt",
                              "You needed " + quotaAndCount[0] + " snacks and won " + quotaAndCount[1] + "...",
                              quotaAndCount, TextForm::Html);
            startBlinkTimer();
            if (auto ok = dialogButton("ok_mBtn", [this] { secondEndOfRoundDialog(); }))
                shell_.localizeButton(*ok, "eorKok_mBtn");
        } else {
            shell_.localizeText(textOf(c, "hdr_txt"), "eorLhdr_txt");
            localizeOrEnglish(textOf(c, "sub_txt"), "eorLsub_txt",
                              "Your pig was starved and ran away!<br>He needed " + quotaAndCount[0] +
                                  " snacks, but only got " + quotaAndCount[1] + ".",
                              quotaAndCount, TextForm::Html);
            if (auto ok = dialogButton("ok_mBtn", [this] { roundDlgDoneGameEnd(); }))
                shell_.localizeButton(*ok, "eorLok_mBtn");
            if (auto farmButton = dialogButton("farm_mBtn", [this] { showFarm2(); }))
                shell_.localizeButton(*farmButton, "eorLfarm_mBtn");
        }
    } else {
        std::string okKey = consolation ? "eorCok_mBtn" : "eorWok_mBtn";
        if (consolation) {
            shell_.localizeText(textOf(c, "hdr_txt"), "eorChdr_txt");
            localizeOrEnglish(textOf(c, "sub_txt"), "eorCsub_txt",
                              "Your pig needed " + quotaAndCount[0] + " snacks, but only got " + quotaAndCount[1] +
                                  ".<br>But your pig wants to give you another chance.",
                              quotaAndCount, TextForm::Html);
        } else {
            shell_.localizeText(textOf(c, "hdr_txt"), "eorWhdr_txt");
            shell_.localizeText(textOf(c, "needed_txt"), "eorWneeded_txt");
            shell_.localizeText(textOf(c, "doggieBag_txt"), "eorWdoggieBag_txt");
            setHtml(textOf(c, "neededNum_txt"), std::to_string(quota));
        }
        if (auto ok = dialogButton("ok_mBtn", [this] { roundDlgDone(); }))
            if (shell_.localizeString(okKey)) shell_.localizeButton(*ok, okKey);
        startBlinkTimer();
        // Stored as the dialog opens and already naming the round to come, so the progress does
        // not depend on the player pressing OK.
        shell_.setProgressPoint(gameScore, pigWeight, roundNumber + 1, shell_.snacksInBag());
    }
    for (const char* caption : {"snacks_txt", "points_txt", "pigWeight_txt", "gameScore_txt"})
        shell_.localizeText(textOf(c, caption), std::string("eor") + caption);
    setHtml(textOf(c, "pigWeightNum_txt"), std::to_string(pigWeight));
    setHtml(textOf(c, "gameScoreNum_txt"), formatScore(gameScore));

    // The rows, and the total the rows add up to.
    const auto rows = rules::dialogRows(tally);
    // The two flags say which number columns a row has; a column without one is blanked, so that
    // no placeholder from the art shows. A missing row costs a warning and the dialog still opens.
    auto fillRow = [&](const rt::DisplayObjectPtr& row, const rules::DialogRow& r, bool snacks, bool points) {
        if (!row) {
            app.mTrace(mApp::kTraceWarning, "round dialog:", contentName, "lacks a row for", r.englishLabel);
            return;
        }
        std::vector<std::string> args;
        if (!r.labelArgument.empty()) args.push_back(r.labelArgument);
        localizeOrEnglish(textOf(row, "row_txt"), r.labelKey, r.englishLabel, args, TextForm::Html);
        setHtml(textOf(row, "snackNum_txt"), snacks ? std::to_string(r.snacks) : "");
        setHtml(textOf(row, "pointsNum_txt"), points ? formatScore(r.points) : "");
    };
    fillRow(childOf(c, "row_mc6"), rows.previouslyInBag, true, false);
    fillRow(childOf(c, "row_mc1"), rows.twentyOnes, true, true);
    fillRow(childOf(c, "row_mc2"), rows.charlies, true, true);
    fillRow(childOf(c, "row_mc3"), rows.straights, true, true);
    fillRow(childOf(c, "row_mc4"), rows.playTheDealer, true, true);
    fillRow(childOf(c, "row_mc5"), rows.penalty, false, true);
    auto timeHolder = std::dynamic_pointer_cast<rt::MovieClip>(childOf(c, "rowTime_mc"));
    auto totalHolder = std::dynamic_pointer_cast<rt::MovieClip>(childOf(c, "rowTotal_mc"));
    fillRow(childOf(timeHolder, "rowTime_mc"), rows.timeBonus, false, true);
    fillRow(childOf(totalHolder, "rowTotal_mc"), rows.total, true, true);
    if (nextRound && (contentName == "eorW" || contentName == "eorWPH"))
        setHtml(textOf(c, "doggieBagNum_txt"), std::to_string(numwinners - quota));

    // The two animated rows start hidden at their first label, so the
    // picture the nest brings in holds neither.
    for (auto [holder, controller] : {std::pair{timeHolder, &roundTimeRowController},
                                      std::pair{totalHolder, &roundTotalRowController}}) {
        // A missing holder gets no controller here, which is why the later steps test the
        // controllers before playing them.
        if (!holder) continue;
        *controller = std::make_unique<movieController>(holder);
        (*controller)->goTo(std::string("labA"));
        holder->setVisible(false);
    }
    rt::Point at;
    // The picture is a still, so it must be taken after the texts are filled in and the animated
    // rows hidden; a change made to roundChild later would not show during the entrance.
    roundChildBmp = snapshotOf(roundChild, at);
    auto node = std::dynamic_pointer_cast<rt::Container>(childOf(roundDlg, "node_mc"));
    if (!node) {
        app.mTrace(mApp::kTraceWarning, "round dialog: the nest has no node_mc");
        node = roundDlg;
    }
    node->addChild(roundChildBmp);
    roundDlgController = std::make_unique<movieController>(roundDlg);
    roundDlgController->goTo(std::string("labA"));
    if (nextRound || keeper) shell_.playCue("Congrats");
    auto watchMe = watch();
    if (!playToThen(*roundDlgController, "labE", [this, watchMe] {
            if (!watchMe.expired()) roundDlgVisible();
        }))
        roundDlgVisible();
}

// Swaps the picture for the live content once the nest has arrived; until then the content's
// buttons are not in the nest. The time row comes next, then the total row.
void fpClient::roundDlgVisible() {
    if (!roundDlg || !roundChild) return;
    removeFromParent(roundChildBmp);
    roundChildBmp.reset();
    auto node = std::dynamic_pointer_cast<rt::Container>(childOf(roundDlg, "node_mc"));
    (node ? node : std::static_pointer_cast<rt::Container>(roundDlg))->addChild(roundChild);
    auto timeHolder = childOf(roundChild, "rowTime_mc");
    if (timeHolder) timeHolder->setVisible(true);
    auto watchMe = watch();
    // The time row is animated only when there is a bonus. Without one, or when the animation does
    // not start, it jumps to its last label and the total row follows at once.
    if (roundTimeBonus > 0 && roundTimeRowController &&
        playToThen(*roundTimeRowController, "labE", [this, watchMe] {
            if (!watchMe.expired()) timeRowVisible();
        }))
        return;
    if (roundTimeRowController) roundTimeRowController->goTo(std::string("labE"));
    timeRowVisible();
}

void fpClient::timeRowVisible() {
    if (!roundChild) return;
    if (auto totalHolder = childOf(roundChild, "rowTotal_mc")) totalHolder->setVisible(true);
    if (roundTotalRowController) roundTotalRowController->playTo(std::string("labE"), nullptr);
}

void fpClient::toggleRoundDlg(bool show) {
    if (roundDlg) roundDlg->setVisible(show);
}

void fpClient::enableUIButtons() { shell_.enableUIButtons(timeRunning); }

void fpClient::showFarm2() { shell_.onShowFarm(""); }

// True tells the caller to stop, since the step will be called again when the ad ends. First
// press: needsAd holds, adWaiting_ is set and true is returned. The ad's callback sets adDone_ and
// calls the step, which comes back here, uses up adDone_ and gets false, so it goes on without
// asking for a second ad. Presses made meanwhile find adWaiting_ and stop.
bool fpClient::waitForAd(void (fpClient::*step)()) {
    if (adWaiting_) return true;
    if (adDone_) {
        adDone_ = false;
        return false;
    }
    if (!shell_.needsAd()) return false;
    adWaiting_ = true;
    auto watchMe = watch();
    shell_.startAd([this, watchMe, step] {
        // The token is tested first, because adWaiting_ must not be read once the client is gone.
        // removeRoundDlg clears adWaiting_, so an ad that ends after the dialog was taken down
        // leads nowhere.
        if (watchMe.expired() || !adWaiting_) return;
        adWaiting_ = false;
        adDone_ = true;
        (this->*step)();
    });
    return true;
}

void fpClient::roundDlgDone() {
    if (!roundDlg) return;
    if (waitForAd(&fpClient::roundDlgDone)) return;
    stopBlinkTimer();
    startInterstitial(roundNumber + 1);
    removeRoundDlg();
}

// Runs twice when an ad is shown, and again on repeated presses, so scoreSubmitted_ limits the
// score to one submission, made before the ad. The interstitial for 0 starts after the dialog is
// gone.
void fpClient::roundDlgDoneGameEnd() {
    if (!scoreSubmitted_) {
        scoreSubmitted_ = true;
        shell_.submitScore();
    }
    if (waitForAd(&fpClient::roundDlgDoneGameEnd)) return;
    stopBlinkTimer();
    removeRoundDlg();
    ngbTxt.clear();
    newGameRequired = true;
    startInterstitial(0);
}

// Controllers are cancelled before the clips they play are let go, and the buttons are cleaned up
// while roundDlg still names them. Resetting roundDlg is what allows showEndOfRoundDialog to open
// the next one. Works with no dialog open too, as each part is tested or simply reset.
void fpClient::removeRoundDlg() {
    for (auto* c : {&roundDlgController, &roundTimeRowController, &roundTotalRowController}) {
        if (*c) (*c)->cancel();
        c->reset();
    }
    if (roundDlg) {
        shell_.cleanupButtons(roundDlg);
        removeFromParent(roundDlg);
    }
    roundDlg.reset();
    roundChild.reset();
    roundChildBmp.reset();
    roundDlgBmp.reset();
    showFarmContinueButton.reset();
    showFarmLocationButton.reset();
    dialogButtons.clear();
    adWaiting_ = adDone_ = false;
}
