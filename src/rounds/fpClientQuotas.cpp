// fpClient: the round's quota, the snack awards (split around the quota:
// throws to the pig up to it, the rest into the doggy bag), the pig's
// weight and the have, need and cards-left counters.
#include "mKit/mApp.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/rules/AwardSplit.h"
#include "rounds/rules/HudCounters.h"
#include "rounds/rules/Quota.h"

int fpClient::minWinnersToContinue(int round) { return rules::minWinnersToContinue(round); }

void fpClient::givePigSnack(int snacks) {
    for (const auto& t : rules::splitAward(numwinners, minWinnersToContinue(roundNumber), snacks))
        shell_.givePigSnack(t.bagCount, t.count);
}

void fpClient::updateWeight() {
    pigWeight += 1;
    setHudText("weight_txt", std::to_string(pigWeight));
}

void fpClient::updateCountWinners(bool bagMode) {
    rules::HudCounters c;
    if (bagMode) {
        rules::BagState s;
        s.numwinners = numwinners;
        s.round = roundNumber;
        s.snacksInBag = shell_.snacksInBag();
        s.restoreSkipResetPigSize = restore_skipResetPigSize;
        s.restoreRound = restore_Round;
        c = rules::bagCounters(s);
    } else {
        c = rules::normalCounters(numwinners, roundNumber);
    }
    localizeOrEnglish(hudText("have_txt"), c.captionKey, c.captionText);
    setHudText("haveNumber_txt", std::to_string(c.have));
    setHudText("needNumber_txt", std::to_string(c.need));
    showCardsLeft();
    auto warn = rules::cardsShort(cardsLeft, clockText && clockText->visible());
    if (warn.clip == rules::CardsShort::Clip::Show) showHudChild("cardsShort_mc", true);
    if (warn.clip == rules::CardsShort::Clip::Hide) showHudChild("cardsShort_mc", false);
    if (warn.warning) shell_.playCue("Warning");
}
