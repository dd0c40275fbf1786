// The plain pig and vendor under the contract the engine relies on: the
// pig enters at once, eats each throw (one updateWeight a throw), keeps a
// bag throw's count and eats the bag down to the next quota's excess; the
// vendor answers a frame later and ignores a deal while one runs.
#include "RecordingShell.h"

namespace {

using roundtest::EngineTest;

class WeightCounter : public fpClientBase {
public:
    using fpClientBase::fpClientBase;
    int weights = 0, bagRefreshes = 0;
    void updateWeight() override { ++weights; }
    void updateCountWinners(bool bag) override { bagRefreshes += bag; }
};

using StandInsTest = EngineTest;

TEST_F(StandInsTest, ThePigEntersAtOnceAndEatsEachThrow) {
    int bag = 0;
    plainPig pig(bag);
    WeightCounter engine(*shell);
    pig.setEngine(&engine);
    pig.waitPigEnter();
    EXPECT_TRUE(pig.pigIsEntering());
    EXPECT_FALSE(pig.pigEnterAnimating());
    pig.ensurePigEnter();
    EXPECT_FALSE(pig.pigIsEntering());
    pig.givePigSnack(0, 4);
    pig.givePigSnack(0, 1);
    EXPECT_EQ(engine.weights, 2) << "one pound a throw, however many snacks it carries";
    EXPECT_FALSE(pig.waitingSnack());
    pig.givePigSnack(3, 3);
    EXPECT_EQ(bag, 3) << "a bag throw sets the bag's count";
    EXPECT_EQ(engine.weights, 2);
    EXPECT_TRUE(pig.bagOut);
}

TEST_F(StandInsTest, ThePigEatsTheBagDownToWhatExceedsTheNextQuota) {
    int bag = 14;
    plainPig pig(bag);
    WeightCounter engine(*shell);
    pig.setEngine(&engine);
    EXPECT_TRUE(pig.wantsExtraSnacks(11));
    pig.eatExtraSnacks(11);
    EXPECT_EQ(bag, 3);
    EXPECT_EQ(engine.weights, 11);
    EXPECT_EQ(engine.bagRefreshes, 11);
    EXPECT_FALSE(pig.wantsExtraSnacks(11)) << "only the excess is left";
    int empty = 0;
    plainPig hungry(empty);
    EXPECT_FALSE(hungry.wantsExtraSnacks(9));
}

TEST_F(StandInsTest, TheVendorAnswersAFrameLaterAndIgnoresADealWhileOneRuns) {
    plainVendor vendor(*app, {380, 40});
    std::vector<std::string> arrivals;
    vendor.dealCard(nullptr, [&](double x, double y) {
        arrivals.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    });
    vendor.dealCard(nullptr, [&](double, double) { arrivals.push_back("second"); });
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(vendor.ignoredDeals, 1);
    runtime.advance(50);
    EXPECT_EQ(arrivals, std::vector<std::string>{"380,40"});
    runtime.advance(200);
    EXPECT_EQ(arrivals.size(), 1u) << "the ignored deal's callback never comes";
    EXPECT_FALSE(vendor.dealing());
    // A deal from inside the arrival is taken: the first deal is over.
    vendor.dealCard(nullptr, [&](double, double) {
        vendor.dealCard(nullptr, [&](double, double) { arrivals.push_back("chained"); });
    });
    runtime.advance(100);
    EXPECT_EQ(arrivals.back(), "chained");
}

TEST_F(StandInsTest, ACancelledDealNeverCallsBack) {
    bool called = false;
    {
        plainVendor vendor(*app, {0, 0});
        vendor.dealCard(nullptr, [&](double, double) { called = true; });
    }
    runtime.advance(100);
    EXPECT_FALSE(called);
}

}  // namespace
