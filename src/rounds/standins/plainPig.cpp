#include "rounds/standins/plainPig.h"

#include <algorithm>

#include "rounds/fpClientBase.h"

int plainPig::excessFor(int nextQuota) {
    askedQuota_ = nextQuota;
    excess_ = std::max(0, snacksInBag_ - nextQuota);
    return excess_;
}

bool plainPig::wantsExtraSnacks(int nextQuota) {
    if (nextQuota != askedQuota_) {
        excessFor(nextQuota);
        return snacksInBag_ > 0;
    }
    return snacksInBag_ > excess_;
}

void plainPig::eatExtraSnacks(int nextQuota) {
    excessFor(nextQuota);
    while (snacksInBag_ > excess_) {
        snacksInBag_ -= 1;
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
