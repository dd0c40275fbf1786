#include "rounds/standins/plainPig.h"

#include "rounds/fpClientBase.h"

// The shell holds the bag's count; the bag logic answers from a copy taken
// before each question, and each toss is written back at once.
bool plainPig::wantsExtraSnacks(int nextQuota) {
    bag_.snacksInBag = snacksInBag_;
    return bag_.wantsExtraSnacks(nextQuota);
}

void plainPig::eatExtraSnacks(int nextQuota) {
    bag_.snacksInBag = snacksInBag_;
    // The plain pig never hiccups, so nothing is drawn.
    bag_.snacksLeftOver = farm::bagLeftover(bag_.snacksInBag, nextQuota);
    while (bag_.moreToToss()) {
        bag_.tossOne();
        snacksInBag_ = bag_.snacksInBag;
        if (engine_) engine_->updateCountWinners(true);
        ++bagSnacksEaten;
        if (engine_) engine_->updateWeight();
    }
    if (snacksInBag_ == 0) bagOut = false;
}

void plainPig::givePigSnack(int bagCount, int snacks) {
    if (bagCount > 0) {
        bagOut = true;
        snacksInBag_ = bagCount;
        return;
    }
    ++throwsEaten;
    snacksEaten += snacks;
    if (engine_) engine_->updateWeight();
}
