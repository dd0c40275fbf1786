#pragma once
// plainPig: the pig as the round engine needs it, with no art, until the
// real pig takes its place behind the same calls. It enters at once (a
// pending entrance ends on ensurePigEnter), eats each throw at once (one
// updateWeight per throw into the pig), keeps the doggy bag's count for a
// throw into the bag, and eats bag snacks down to the next quota's excess
// one by one, each toss lowering the bag and refreshing the counters in bag
// mode as the real pig does.
#include <string>

#include "farm/pig/DoggyBagCount.h"

class fpClientBase;

class plainPig {
public:
    explicit plainPig(int& snacksInBag) : snacksInBag_(snacksInBag) {}

    // The engine that hears updateWeight and updateCountWinners; none
    // detaches it (an engine that is gone hears nothing).
    void setEngine(fpClientBase* engine) { engine_ = engine; }

    void waitPigEnter() { entering_ = true; }
    void ensurePigEnter() { entering_ = false; ++entrances; }
    bool pigIsEntering() const { return entering_; }
    bool pigEnterAnimating() const { return false; }
    bool pigEnteringDoggie() const { return false; }
    bool waitingSnack() const { return false; }
    void changePigSize(bool newPig) { newPig ? ++newPigs : ++growths; }
    void newRound() {}
    bool wantsExtraSnacks(int nextQuota);
    void eatExtraSnacks(int nextQuota);
    void putBagAway() { bagOut = false; }
    void hideDoggy() {}
    void givePigSnack(int bagCount, int snacks);

    // What happened, for the tests and the bot.
    int entrances = 0, newPigs = 0, growths = 0, throwsEaten = 0, snacksEaten = 0, bagSnacksEaten = 0;
    bool bagOut = false;

private:
    int& snacksInBag_;
    fpClientBase* engine_ = nullptr;
    bool entering_ = false;
    // The bag's logic as the real pig keeps it: the leftover toward a quota.
    farm::DoggyBagCount bag_;
};
