// fpClient: the winner dialog of a kept pig. Its ribbon by weight, the
// portrait, weight and score, and the ways on: the farm (first as
// "Continue" for a first pig, a completed farm feature or a new fair), play
// again, the leaderboard and the menu. The kept pig is already on the farm:
// the keeper dialog put it there, and nothing here adds it again.
#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/rules/Ribbon.h"

namespace {

// Gives null when the child is missing or is not a text field.
rt::TextField* textOf(const rt::DisplayObjectPtr& holder, const std::string& name) {
    return dynamic_cast<rt::TextField*>(fpClientBase::childOf(holder, name).get());
}

void showChild(const rt::DisplayObjectPtr& holder, const std::string& name, bool visible) {
    if (auto c = fpClientBase::childOf(holder, name)) c->setVisible(visible);
}

// isWinnerDlg compares the dialog's class name with these, so the list must hold each nest name
// that secondEndOfRoundDialog can choose.
constexpr const char* kWinnerNests[] = {"winnerNest", "winnerNestLOC", "winnerNestLOCPH", "winnerNestPH"};
// The class names of roundChild by which showMadeHighScore recognises a keeper form.
constexpr const char* kKeeperForms[] = {"eorK2", "eorK2PH", "eorK2LOC"};

}  // namespace

// Builds the dialog in full before it goes on stage: choose the clip, wire the buttons, fill the
// texts, hang the ribbon, then play the opening from labA to labE.
void fpClient::secondEndOfRoundDialog() {
    mApp& app = shell_.app();
    // Asked once at the start, before the setLocation calls further down can move the location.
    const bool newFair = shell_.checkNewLocation();
    for (int slot : {52, 53}) cardSprites[static_cast<size_t>(slot)]->setVisible(false);
    const auto ribbon = rules::ribbonFor(pigWeight);
    const std::string ribbonName = getLocalizedTxt(ribbon.nameKey, ribbon.englishName);
    // The dialog before this one is taken down while roundDlg and roundChild still point to it.
    removeRoundDlg();

    const bool phone = shell_.isPhone();
    // Language and device together choose one of four clips: a phone set to any language but "en"
    // gets "winnerNestLOCPH".
    const std::string nestName = shell_.lang() == "en" ? (phone ? "winnerNestPH" : "winnerNest")
                                                       : (phone ? "winnerNestLOCPH" : "winnerNestLOC");
    roundDlg = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(nestName));
    roundChild = std::dynamic_pointer_cast<rt::MovieClip>(childOf(roundDlg, "winDlg_mc"));
    if (!roundDlg || !roundChild) {
        // Without the dialog the game ends as play again would end it.
        app.mTrace(mApp::kTraceWarning, "secondEndOfRoundDialog: no", roundDlg ? nestName + ".winDlg_mc" : nestName,
                   "in the art; a new game follows");
        // Both pointers are dropped, so a nest found without its inner clip does not remain as the
        // current dialog.
        roundDlg.reset();
        roundChild.reset();
        roundDlgDoneGameEnd();
        return;
    }
    roundDlgController = std::make_unique<movieController>(roundDlg);
    const auto& c = roundChild;
    for (const char* label : {"notice_txt", "weight_txt", "points_txt"})
        shell_.localizeText(textOf(roundDlg, label), std::string("wd") + label);
    // The flag was set by showMadeHighScore if the news came while a keeper form was up; news that
    // comes once this dialog is open shows the field directly.
    showChild(c, "notice_txt", savedMadeHighScore);

    // The action is the same in each case; showFarm decides what a press does from the two button
    // pointers set below.
    auto farmButton = dialogButton("farm_mBtn", [this] { showFarm(); });
    if (farmButton) shell_.localizeButton(*farmButton, "wdfarm_mBtn");
    // The kept pig is already counted, so a count of 1 means this is the first.
    const int pigs = shell_.farmPigCount();
    const bool firstOrFeature = pigs <= 1 || shell_.checkForNewFeature();
    // Keeping the button in one of the two pointers makes showFarm treat the first press as
    // Continue. A first pig or a new feature goes before a new fair: when both hold, the Continue
    // pointer is set and the location stays unchanged here.
    if (firstOrFeature || newFair) {
        if (farmButton) farmButton->setButtonText(getLocalizedTxt("wdfarm_mBtn2", "Continue"));
        (firstOrFeature ? showFarmContinueButton : showFarmLocationButton) = farmButton;
        for (const char* hidden : {"playAgain_mBtn", "leaders_mBtn", "mainMenu_mBtn"}) showDialogButton(hidden, false);
        // The fair switches as the dialog opens, before its Continue.
        if (!firstOrFeature) shell_.setLocation(shell_.maxMapLocation());
    } else {
        wireWinnerButtons(false);
        if (shell_.checkSwitchLocation()) {
            // Moves on one fair and wraps after the last: with a highest location of 2, location 2
            // gives 3, which is too high, so 0 is set.
            int next = shell_.getLocation() + 1;
            shell_.setLocation(next > shell_.maxMapLocation() ? 0 : next);
        }
    }

    mApp::setTextField2(textOf(c, "weightNum_txt"), std::to_string(pigWeight));
    mApp::setTextField2(textOf(c, "pointsNum_txt"), formatScore(gameScore));
    localizeOrEnglish(textOf(c, "sub_txt"), "wdsub_txt",
                      "The livestock judges have awarded your pig " + ribbonName + "! What a fine addition to your farm!",
                      {ribbonName}, TextForm::Html);
    localizeOrEnglish(textOf(c, "hdr_txt"), "wdhdr_txt", "You won " + ribbonName + "!", {ribbonName}, TextForm::Html);
    shell_.localizeText(textOf(c, "weight_txt"), "wdweight_txt");
    shell_.localizeText(textOf(c, "points_txt"), "wdpoints_txt");
    shell_.attachPigFace(roundChild);
    // A missing ribbon or holder costs only the picture; the dialog opens all the same.
    if (auto node = std::dynamic_pointer_cast<rt::Container>(childOf(c, "node_mc"))) {
        if (auto pic = shell_.myGetClip(ribbon.clip))
            node->addChild(pic);
        else
            app.mTrace(mApp::kTraceWarning, "secondEndOfRoundDialog: no ribbon", ribbon.clip);
    } else {
        app.mTrace(mApp::kTraceWarning, "secondEndOfRoundDialog: the dialog has no node_mc for the ribbon");
    }
    // The dialog leaves the screen's edges free: the board's picture shows there.
    shell_.showGameElements(false, true, true);
    shell_.playCue("keeper");

    // A reference to the shell's own setting, so clearing it below lasts beyond this dialog.
    bool& flatten = shell_.flattenRoundDlg();
    if (flatten) {
        auto holder = std::dynamic_pointer_cast<rt::Container>(childOf(roundDlg, "winNull_mc"));
        if (!holder) {
            // No place for the picture: the dialog shows live, now and for good.
            flatten = false;
        } else {
            // The picture is taken at labE, the frame where the opening ends, so it shows the
            // dialog in its final state. The live clip stays hidden while the picture rides in
            // winNull_mc, until keeperVisible swaps them back.
            roundDlgController->goTo(std::string("labE"));
            rt::Point at;
            roundDlgBmp = snapshotOf(roundChild, at);
            roundChild->setVisible(false);
            holder->addChild(roundDlgBmp);
        }
    }
    shell_.myAddChild(roundDlg);
    roundDlg->setVisible(true);
    roundDlgController->goTo(std::string("labA"));
    // If the opening cannot be played to labE, keeperVisible runs at once; otherwise a flattened
    // dialog would stay a picture with its live buttons hidden.
    auto watchMe = watch();
    if (!playToThen(*roundDlgController, "labE", [this, watchMe] {
            if (!watchMe.expired()) keeperVisible();
        }))
        keeperVisible();
}

// Serves the live dialog too: with no picture there is nothing to remove, and showing a visible
// clip again changes nothing.
void fpClient::keeperVisible() {
    if (roundDlgBmp && roundDlgBmp->parent()) roundDlgBmp->parent()->removeChild(roundDlgBmp.get());
    roundDlgBmp.reset();
    if (roundChild) roundChild->setVisible(true);
}

// A wired button is reached through dialogButtons; one not wired yet is still a bare clip in
// roundChild and is shown or hidden there.
void fpClient::showDialogButton(const std::string& child, bool visible) {
    if (auto it = dialogButtons.find(child); it != dialogButtons.end())
        it->second->setVisible(visible);
    else
        showChild(roundChild, child, visible);
}

// Runs with false as an ordinary dialog opens, and with true from showFarm once Continue has been
// pressed.
void fpClient::wireWinnerButtons(bool leadersAlways) {
    if (!roundChild) return;
    // A clip hidden before it became a button is shown first: the button
    // takes it over as it stands.
    auto wire = [this](const std::string& child, const char* key, std::function<void()> action) {
        // A button wired earlier is only shown again, so its action is not attached a second time.
        if (dialogButtons.count(child)) return showDialogButton(child, true);
        if (!childOf(roundChild, child)) return;  // the menu button is the one the art may leave out
        showChild(roundChild, child, true);
        if (auto b = dialogButton(child, std::move(action)); b && key) shell_.localizeButton(*b, key);
    };
    wire("playAgain_mBtn", "wdplayAgain_mBtn", [this] { roundDlgDoneGameEnd(); });
    // Without leadersAlways the leaderboard needs a user name and more than one pig: a named
    // player with 1 pig does not see it until Continue brings it up.
    const bool leaders = leadersAlways || (shell_.hasUserName() && shell_.farmPigCount() > 1);
    if (leaders)
        wire("leaders_mBtn", "wdleaders_mBtn", [this] { shell_.onLeaders(); });
    else
        showDialogButton("leaders_mBtn", false);
    wire("mainMenu_mBtn", nullptr, [this] { shell_.goMenu(); });
}

// A first press on Continue renames the button to "My Farm" and brings up the other buttons; later
// presses go straight to the farm.
void fpClient::showFarm() {
    if (showFarmContinueButton || showFarmLocationButton) {
        bool toFair = !showFarmContinueButton;
        // This must be a reference: the reset below then clears the member itself, which is what
        // makes the next press an ordinary one.
        auto& button = toFair ? showFarmLocationButton : showFarmContinueButton;
        button->setButtonText(getLocalizedTxt("wdfarm_mBtn", "My Farm"));
        button.reset();
        wireWinnerButtons(true);
        // For a new fair the map comes first and mapDismissed carries on from there, so this press
        // does not reach onShowFarm. The Continue of a first pig or feature falls through to it.
        if (toFair) {
            auto watchMe = watch();
            shell_.showMap([this, watchMe] {
                if (!watchMe.expired()) mapDismissed();
            });
            return;
        }
    }
    shell_.onShowFarm("Keeper");
}

bool fpClient::isWinnerDlg() {
    if (!roundDlg) return false;
    for (const char* name : kWinnerNests)
        if (roundDlg->className() == name) return true;
    return false;
}

// The news may come while either dialog is up: the winner dialog shows it now, a keeper form has
// it saved for the winner dialog that follows.
void fpClient::showMadeHighScore() {
    if (!roundDlg || !roundChild) return;
    if (isWinnerDlg()) {
        showChild(roundChild, "notice_txt", true);
        return;
    }
    for (const char* name : kKeeperForms)
        if (roundChild->className() == name) savedMadeHighScore = true;
}
