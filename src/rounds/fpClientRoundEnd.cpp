// fpClient: the end of a round once the dealer is done. The decision comes
// from the rules; until the end-of-round dialogs are built, the next round
// (or, at a game's end, a new game) opens straight away.
#include "mKit/mApp.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/rules/EndDecision.h"

void fpClient::endOfDealerPhase() {
    lastRoundEnd = static_cast<int>(rules::decideRoundEnd(numwinners, roundNumber, shell_.farmPigCount()));
    auto end = static_cast<rules::RoundEnd>(lastRoundEnd);
    shell_.app().mTrace(mApp::kTraceInfo, "round over:", rules::outcomeText(end));
    ++roundsEnded;
    recoveryTimeLeft = 0;
    setKeysDisabled(true);
    if (rules::endsGame(end)) {
        shell_.gameOver(gameScore, static_cast<int>((mTimer::getCurTime() - msnGameStartTime) / 1000));
        newGameRequired = true;
        startInterstitial(0);
    } else {
        shell_.setProgressPoint(gameScore, pigWeight, roundNumber + 1, shell_.snacksInBag());
        shell_.putBagAway();
        startInterstitial(roundNumber + 1);
    }
}
