// fpClient: construction, the board (card and pile sprites, geometry, hit
// buttons), the preparation of each deal and the HUD's small displays.
#include <algorithm>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "mKit/mFlipbook.h"
#include "mKit/mRandom.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/Quota.h"
#include "rounds/rules/ScoreFormat.h"
#include "rounds/rules/SnackTable.h"

// Sets up the table for the live game and prepares each deal. The constructor stores the restore_
// values and calls init, which measures a card, creates the card sprites, piles and hit buttons,
// and starts the interstitial unless a saved round is being restored. initGame then readies a deal
// on those sprites, so init has to come first. deckInfo links the steps: a shuffle or a saved
// record fills it, and layCardForDeal turns its entries into faces. The text helpers at the end
// trace a missing field and carry on, so incomplete art doesn't stop a round.
fpClient::fpClient(RoundShell& shell, std::string game, long long score, int weight, int round, bool restoring,
                   std::shared_ptr<mRandom> random)
    : fpClientBase(shell), random_(random ? std::move(random) : std::make_shared<mRandom>()) {
    mApp& app = shell.app();
    msnGameStartTime = mTimer::getCurTime();
    MAXGAMETIME = app.isMobile ? 80 : 70;
    cardScale = shell.useDualArtwork() ? 0.46 : shell.isPhone() ? 0.277 : 0.217;
    keysDisabled = true;
    _game = std::move(game);
    restore_Score = score;
    restore_Round = round;
    restore_Weight = weight;
    // A progress point is known by its round, not by its score: a saved
    // score of 0 resumes like any other.
    if (round >= 0) {
        // initGame reads the restore_ values only in its new-game branch, and newGameRequired is
        // one of the inputs that decide that branch. Round 0 counts as a progress point; a
        // negative round means a fresh start.
        restore_skipResetPigSize = true;
        newGameRequired = true;
    }
    // Has to follow the assignments above: init sizes the cards by cardScale and opens the
    // interstitial for restore_Round.
    init(restoring);
    setHudText("needNumber_txt", std::to_string(minWinnersToContinue(0)));
    if (shell.useDualArtwork() || shell.isPhone()) {
        setHudText("score_txt", "0");
    } else {
        localizeOrEnglish(hudText("score_txt"), "uiscore", "Score: 0", {"0"});
    }
    emptyPileTotals();
}

// Nothing the engine handed out may call it once it is gone. The shell may
// already be going too, so this asks nothing of it: the timers and clip
// players stop, the sprites forget the engine and leave the board.
fpClient::~fpClient() {
    // The lists hold the addresses of the members, since each may still be null if its part of the
    // game never started.
    for (auto* t : {&playingDealerTimer, &newGameTimer, &idleTimer, &blinkTimer, &gameTimer})
        if (*t) (*t)->cancel();
    for (auto* c : {&interstitialController, &playDealerController, &strtController, &roundDlgController,
                    &roundTimeRowController, &roundTotalRowController})
        if (*c) (*c)->cancel();
    interPress_ = {};
    for (const rt::DisplayObjectPtr& obj : {interStitial, rt::DisplayObjectPtr(playDealerParent),
                                            rt::DisplayObjectPtr(strtBanner), rt::DisplayObjectPtr(roundDlg)})
        if (obj && obj->parent()) obj->parent()->removeChild(obj.get());
    cancelTrackedTimers();
    for (auto& c : cardSprites) {
        if (!c) continue;
        // The sprite lets go of the engine before its flight is cancelled, so it no longer holds
        // this object when the flight stops. Sprites are shared and may outlive the engine in
        // another holder's hands.
        c->detachEngine();
        c->cancelFly();
        c->setParent(nullptr);
    }
    for (auto& h : hands) {
        if (!h) continue;
        h->detachEngine();
        h->setParent(nullptr);
    }
}

void fpClient::init(bool restoring) {
    mApp& app = shell_.app();
    // The card back measures every card.
    if (auto back = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip("c_67"))) {
        auto fb = mFlipbook::create(0, back, &app);
        // A throwaway flipbook, made only to read the card's size at cardScale and disposed of
        // straight after.
        fb->setScaleX(cardScale);
        fb->setScaleY(cardScale);
        cardW = fb->getWidth();
        cardH = fb->getHeight();
        fb->dispose();
    } else {
        app.mTrace(mApp::kTraceWarning, "fpClient: no card back c_67; cards measure 0");
    }
    // The sideways step between fanned cards: a card 80 wide gives 18, or 17 on a phone.
    cardFanH = cardW / 4 - 2;
    if (shell_.isPhone()) cardFanH -= 1;
    deckInfo.fill(0);
    cardPiles.fill(0);

    mCompLayer* layer = shell_.display();
    auto park = parkingPlace();
    cardSprites.clear();
    for (int slot = 0; slot < NUMCARDSPRITES; ++slot) {
        auto c = cardSpr::create(kCardSpriteBase + slot, {}, &app, this);
        if (layer) c->setParent(layer);
        cardSprites.push_back(c);
    }
    // Slots from 52 up are outside the dealt deck. They get their priority once, here, and wait
    // hidden; slots 0 to 51 get theirs anew in layCardForDeal at each deal.
    for (int slot = 52; slot < NUMCARDSPRITES; ++slot) {
        cardSprites[static_cast<size_t>(slot)]->setPriority(100 + slot);
        parkCard(slot, park, false);
    }
    pileW = cardW;
    pileH = cardH;
    hands.clear();
    for (int pile = 0; pile < 4; ++pile) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip("c_52"));
        if (clip) {
            clip->setScaleX(cardScale);
            clip->setScaleY(cardScale);
        } else {
            app.mTrace(mApp::kTraceWarning, "fpClient: no pile picture c_52");
        }
        auto h = hand::create(kPileSpriteBase + pile, clip, &app, this);
        if (layer) h->setParent(layer);
        // Piles take priorities 10 to 13, apart from the cards, which start at 100.
        h->setPriority(10 + pile);
        // The art counts from 1, so pile 0 looks for cPlace1_mc. Without that child the pile is
        // still created, which keeps hands at four entries for getCardPos to index.
        auto place = childOf(shell_.cardArea(), "cPlace" + std::to_string(pile + 1) + "_mc");
        if (place)
            h->setPositionXY(static_cast<int>(place->x()), static_cast<int>(place->y()));
        else
            app.mTrace(mApp::kTraceWarning, "fpClient: the card table has no cPlace" + std::to_string(pile + 1) + "_mc");
        h->setVisible(false);
        hands.push_back(h);
    }
    pileOffX = pileOffY = 0;
    buttons.clear();
    if (childOf(shell_.cardArea(), "h1")) {
        // Hidden buttons are still created and listed. On mobile a screen exactly 1024 wide keeps
        // them visible.
        bool hide = (app.isMobile && app.screenWidth < 1024) || shell_.useDualArtwork();
        for (int i = 0; i < 4; ++i) {
            auto clip = std::dynamic_pointer_cast<rt::MovieClip>(childOf(shell_.cardArea(), "h" + std::to_string(i + 1)));
            if (!clip) {
                app.mTrace(mApp::kTraceWarning, "fpClient: the card table has no hit button h" + std::to_string(i + 1));
                continue;
            }
            auto watchMe = watch();
            // The id, not the place in buttons, tells the pile, because a missing clip leaves no
            // gap in the list. Without h2, buttons[1] is h3 with id 3, which onmButton turns into
            // pile 2. The watch is tested before the captured engine pointer is used.
            auto b = mButton::create(i + 1, clip, &app, [this, watchMe](mButton* button) {
                if (!watchMe.expired()) onmButton(button);
            });
            b->enable(false);
            shell_.localizeButton(*b, "hit_mBtn");
            if (hide) b->setVisible(false);
            buttons.push_back(b);
        }
    }
    showTableText("vd_txt", false);
    findClockFields();
    showTimerTexts(formatSeconds(MAXGAMETIME));
    setHudText("levelNum_txt", "1");
    cardsLeft = 52;
    showCardsLeft();
    pigWeight = 4;
    setHudText("weight_txt", "4");
    // A restored round skips the interstitial; otherwise it announces the round to resume, or
    // round 0 for a fresh game.
    if (!restoring) startInterstitial(restore_Round >= 0 ? restore_Round : 0);
}

bool fpClient::newGameDue() { return rules::newGameDue(newGameRequired, roundNumber, numwinners); }

rt::Point fpClient::parkingPlace() {
    // Centred across and wholly above the screen: a width of 800 with a card of 80 by 110 gives
    // (360, -310). It depends on cardW and cardH, so it is only meaningful once init has measured
    // the card.
    return {static_cast<double>((shell_.app().DWIDTH - cardW) / 2), static_cast<double>(-cardH - 200)};
}

void fpClient::parkCard(int slot, rt::Point park, bool visible) {
    auto& c = cardSprites[static_cast<size_t>(slot)];
    c->setPositionXY(static_cast<int>(park.x), static_cast<int>(park.y));
    c->setVisible(visible);
}

// Expects deckInfo to be filled. Slot 51 becomes a visible dealer card with priority 151, while
// slot 52 gets a face but stays hidden and keeps the priority from init.
void fpClient::layCardForDeal(int slot, rt::Point park) {
    auto& c = cardSprites[static_cast<size_t>(slot)];
    c->setCard(myGetCard2(deckInfo[static_cast<size_t>(slot)], cardScale, cardScale));
    c->setFlyNotify(false);
    if (slot < 52) {
        cardPiles[static_cast<size_t>(slot)] = CARDPILE_DEALER;
        c->setPriority(100 + slot);
    }
    parkCard(slot, park, slot < 52);
}

fpClient::Clip fpClient::snackSignFor(int round) {
    std::string name = rules::snackSignName(getRoundSnackNumber(round), shell_.lang());
    auto sign = shell_.myGetClip(name);
    if (!sign) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: no snack sign", name);
    return sign;
}

// Negative arguments mean "not saved": secondsLeft below 0 shows the full time, and prevBag below
// 0 takes the shell's bag. A given deck marks a saved round, which keeps its card order and
// winners count.
void fpClient::initGame(int secondsLeft, int twentyOnes, int twentyOnePoints, int charlies, int straights,
                        int penalties, int prevBag, const std::optional<std::string>& deck) {
    setKeysDisabled(true);
    if (newGameDue()) {
        if (restore_Round >= 0) {
            gameScore = restore_Score;
            // Between rounds roundNumber stays one behind the round being prepared, hence the + 1
            // in the calls below. Resuming round 3 stores 2, asks the quota, sign and background
            // for 3, and shows level 4.
            roundNumber = restore_Round - 1;
            pigWeight = restore_Weight;
            // Starts from the quota of the round before plus the bag, as if that round had just
            // been passed.
            numwinners = minWinnersToContinue(roundNumber) + shell_.snacksInBag();
        } else {
            gameScore = 0;
            pigWeight = 4;
            roundNumber = -1;
        }
        if (!deck) {
            cardsLeft = 52;
            showCardsLeft();
            setHudText("needNumber_txt", std::to_string(minWinnersToContinue(roundNumber + 1)));
        } else {
            // A saved round replaces the winners count set above with its own: 2 twenty-ones, 1
            // charlie, no straights and a bag of 3 give 6. An unsaved bag of -1 counts as 0.
            numwinners = twentyOnes + charlies + straights + std::max(prevBag, 0);
        }
        setHudText("weight_txt", std::to_string(pigWeight));
        showGameScore();
        // Must come after showGameScore, which writes roundNumber + 1 into the same field. For a
        // fresh game that is 0, and this line turns it into 1.
        setHudText("levelNum_txt", std::to_string(roundNumber + 2));
        emptyPileTotals();
        shell_.fixSnackType(snackSignFor(roundNumber + 1), false);
        shell_.resetBackground(roundNumber + 1);
    } else {
        // Within a running game only the background changes here; score, weight and winners carry
        // over from the last round.
        shell_.resetBackground(roundNumber + 1);
    }
    stopClock();
    clockStarted = false;
    if (secondsLeft < 0)
        showTimerTexts(formatSeconds(MAXGAMETIME));
    else
        showTimerTexts(secondsLeft > 0 ? formatSeconds(secondsLeft) : "");
    if (clockText) clockText->setVisible(true);

    auto park = parkingPlace();
    // A saved round has laid out its deck already (fpClientRecord.cpp), and
    // its pig stands: no shuffle, no entrance.
    if (!deck) {
        shuffle();
        shell_.waitPigEnter();
    }
    // Has to follow the shuffle, because each sprite takes its face from deckInfo.
    for (int slot = 0; slot < NUMCARDSPRITES; ++slot) layCardForDeal(slot, park);
    cardGridVisible = true;
    for (auto& h : hands) {
        h->reset();
        h->setVisible(false);
    }
    for (int i = 1; i <= 4; ++i) showTableText("mess" + std::to_string(i) + "_txt", false);
    showTableText("mess_txt", false);
    inDeal = false;
    newGameTimer = makeTick(1200);
    // A saved bag of 0 is a real count and is used; only a negative one falls back to the shell's.
    tally.startRound(prevBag < 0 ? shell_.snacksInBag() : prevBag);
    // A restored round brings its own counters back.
    round21s = twentyOnes;
    round21score = twentyOnePoints;
    roundCharlies = charlies;
    roundStraights = straights;
    roundPenalties = penalties;
}

// Gives the place of a card in a pile, from the pile's own position plus the shared offset. With
// the pile at x 100, no offset and a fan step of 18, position 3 lands at 154. Position 0, or a
// negative one, stays on the pile itself, and a pile outside 0 to 3 gives a default point.
rt::Point fpClient::getCardPos(int pile, int slot) {
    if (pile < 0 || pile > 3) return {};
    auto& h = hands[static_cast<size_t>(pile)];
    auto p = h->getPosition();
    p.x += pileOffX;
    p.y += pileOffY;
    int at = h->getCardPosition(slot);
    if (at > 0) p.x += cardFanH * at;
    return p;
}

std::string fpClient::formatScore(long long value) { return rules::formatScore(value); }
std::string fpClient::formatSeconds(int seconds) { return rules::formatSeconds(seconds); }

void fpClient::showGameScore() {
    setHudText("levelNum_txt", std::to_string(roundNumber + 1));
    std::string score = formatScore(gameScore);
    // These layouts show the bare number. The others get a worded text, with the score passed both
    // inside the English fallback and as the argument for the localized text.
    if (shell_.useDualArtwork() || shell_.isPhone()) {
        setHudText("score_txt", score);
    } else {
        localizeOrEnglish(hudText("score_txt"), "uiscore", "Score: " + score, {score});
    }
}

void fpClient::showingMenu(bool up) {
    // Told twice, the lock stays the first one: the keys' state before the
    // menu is what comes back.
    if (up == menuUp) return;
    menuUp = up;
    if (up) {
        lastKeysDisabled = keysDisabled;
        keysDisabled = true;
    } else {
        keysDisabled = lastKeysDisabled;
    }
}

// While the menu is up the keys stay locked and the new value goes to the saved state. If the keys
// were free when the menu opened and a deal then locks them, closing the menu leaves them locked.
void fpClient::setKeysDisabled(bool value) {
    if (menuUp)
        lastKeysDisabled = value;
    else
        keysDisabled = value;
}

void fpClient::onmButton(mButton* button) {
    if (!button) return;
    // Button ids run from 1 to 4, piles from 0 to 3; other ids are ignored.
    int pile = button->getId() - 1;
    if (pile >= 0 && pile <= 3) handleDealToHand(pile);
}

// ---- the HUD and the card table's texts

rt::TextField* fpClient::hudText(const std::string& name, const std::string& inside) {
    // With inside given, the search goes one level down, into that child of the HUD. A missing
    // holder, a missing child and a child that isn't a text field all end in the same null and
    // trace. The returned pointer doesn't own the field, so use it at once and don't store it.
    auto holder = inside.empty() ? shell_.info() : childOf(shell_.info(), inside);
    auto* field = dynamic_cast<rt::TextField*>(childOf(holder, name).get());
    if (!field) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the HUD has no", inside.empty() ? name : inside + "." + name);
    return field;
}

rt::TextField* fpClient::tableText(const std::string& name) {
    auto* field = dynamic_cast<rt::TextField*>(childOf(shell_.cardArea(), name).get());
    if (!field) shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the card table has no", name);
    return field;
}

void fpClient::setHudText(const std::string& name, const std::string& text, const std::string& inside) {
    if (auto* f = hudText(name, inside)) mApp::setTextField(f, text);
}

void fpClient::setTableText(const std::string& name, const std::string& text) {
    if (auto* f = tableText(name)) mApp::setTextField(f, text);
}

void fpClient::showTableText(const std::string& name, bool visible) {
    if (auto* f = tableText(name)) f->setVisible(visible);
}

void fpClient::showHudChild(const std::string& name, bool visible) {
    // Works for a child of any kind, unlike the text helpers, which accept text fields only.
    if (auto c = childOf(shell_.info(), name))
        c->setVisible(visible);
    else
        shell_.app().mTrace(mApp::kTraceWarning, "fpClient: the HUD has no", name);
}

void fpClient::emptyPileTotals() {
    for (int i = 1; i <= 4; ++i) setTableText("v" + std::to_string(i) + "_txt", "");
    setTableText("vd_txt", "");
}

void fpClient::showCardsLeft() {
    // The count is shown twice, directly in the HUD and inside cardsShort_mc. Each write stands
    // alone, so one missing field doesn't keep the other from updating.
    setHudText("cardsLeftNum_txt", std::to_string(cardsLeft));
    setHudText("cardsLeftNum_txt", std::to_string(cardsLeft), "cardsShort_mc");
}

