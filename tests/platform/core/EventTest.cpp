/*
 * Checks how events travel and how listeners come and go. The EventTree tests share a fixture that
 * hangs inner under outer under the stage; most dispatch at inner and look at which listeners ran
 * and in what order. The Subscription tests use a bare EventDispatcher without a Runtime and
 * follow the handle that removes its listener when dropped, assigned over or released. The last
 * test covers the tokens by which a watcher learns that an owner has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"

using namespace rt;

// rt is declared first, so it is built before the sprites and destroyed after them. The test
// framework makes a new fixture for each test, so log starts empty.
struct EventTree : ::testing::Test {
    Runtime rt{std::make_unique<ManualClock>()};
    std::shared_ptr<Sprite> outer = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> inner = std::make_shared<Sprite>();
    std::vector<std::string> log;
    void SetUp() override {
        rt.stage().addChild(outer);
        outer->addChild(inner);
    }
    // Logs tag:phase, where the phase is 1 on the way down, 2 at the target and 3 on the way up.
    // The tag is copied into the listener because the caller's string is gone by dispatch time.
    void listen(DisplayObject& o, const std::string& tag, bool capture, int prio = 0) {
        o.addEventListener("ping", [this, tag](Event& e) {
            log.push_back(tag + ":" + std::to_string(static_cast<int>(e.eventPhase())));
        }, capture, prio);
    }
};

TEST_F(EventTree, CaptureTargetBubbleOrder) {
    listen(rt.stage(), "stageC", true);
    listen(outer->self().operator*(), "outerC", true);
    listen(*inner, "innerC", true);  // capture listeners on the target are not called
    listen(*inner, "inner", false);
    listen(*outer, "outer", false);
    listen(rt.stage(), "stage", false);
    Event e("ping", true);
    inner->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"stageC:1", "outerC:1", "inner:2", "outer:3", "stage:3"}));
}

TEST_F(EventTree, NonBubblingStopsAtTargetAndStopPropagationHolds) {
    listen(*outer, "outer", false);
    Event e("ping", false);
    inner->dispatchEvent(e);
    EXPECT_TRUE(log.empty());

    // Registered before inner2 at the same priority, so it runs first and inner2 shows what
    // stopPropagation leaves running.
    inner->addEventListener("ping", [](Event& ev) { ev.stopPropagation(); });
    listen(*inner, "inner2", false);
    Event b("ping", true);
    inner->dispatchEvent(b);
    // Same-object listeners still run after stopPropagation; parents do not.
    EXPECT_EQ(log, (std::vector<std::string>{"inner2:2"}));
}

TEST_F(EventTree, PrioritiesAndImmediateStop) {
    listen(*inner, "low", false, -5);
    listen(*inner, "first", false, 0);
    listen(*inner, "high", false, 10);
    // Added last, but -1 places it after 0 and before -5, so high and first have run and low is
    // cut off.
    inner->addEventListener("ping", [](Event& e) { e.stopImmediatePropagation(); }, false, -1);
    Event e("ping", true);
    inner->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"high:2", "first:2"}));
}

TEST_F(EventTree, AddingAndRemovingDuringDispatchIsSafe) {
    ListenerId second = 0;
    int secondCalls = 0, addedCalls = 0;
    // second is captured by reference because its id is known only after the next registration.
    // This listener adds one more on each run, yet the second dispatch counts 1: the one added
    // during it waits again.
    inner->addEventListener("ping", [&](Event&) {
        inner->removeEventListener(second);
        inner->addEventListener("ping", [&](Event&) { addedCalls++; });
    });
    second = inner->addEventListener("ping", [&](Event&) { secondCalls++; });
    Event e("ping");
    inner->dispatchEvent(e);
    EXPECT_EQ(secondCalls, 0);  // removed before its turn
    EXPECT_EQ(addedCalls, 0);   // added during dispatch: next time
    Event e2("ping");
    inner->dispatchEvent(e2);
    EXPECT_EQ(addedCalls, 1);
}

TEST_F(EventTree, ThrowingListenerDoesNotStopTheOthers) {
    int after = 0;
    // The exception has to be caught around each listener; caught around the whole dispatch it
    // would skip the next one.
    inner->addEventListener("ping", [](Event&) { throw std::runtime_error("listener failed"); });
    inner->addEventListener("ping", [&](Event&) { after++; });
    Event e("ping");
    EXPECT_NO_THROW(inner->dispatchEvent(e));
    EXPECT_EQ(after, 1);
}

TEST_F(EventTree, AddedAndRemovedFromStageReachTheWholeSubtree) {
    auto branch = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    branch->addChild(leaf);
    int added = 0, removed = 0;
    leaf->addEventListener(ev::ADDED_TO_STAGE, [&](Event&) { added++; });
    leaf->addEventListener(ev::REMOVED_FROM_STAGE, [&](Event&) { removed++; });
    outer->addChild(branch);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(leaf->isOnStage());
    outer->removeChild(branch.get());
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(leaf->isOnStage());
    auto loose = std::make_shared<Sprite>();
    loose->addChild(branch);  // off stage: no stage events
    EXPECT_EQ(added, 1);
}

namespace {
// Builds its content in the constructor, before any shared_ptr owns it.
struct SelfBuilding : Sprite {
    int added = 0;
    // No shared_ptr to this object exists while the constructor runs, so addChild, the ADDED event
    // and a bubbling dispatch from the child must all work without one.
    SelfBuilding() {
        auto kid = std::make_shared<Sprite>();
        kid->addEventListener(ev::ADDED, [this](Event&) { added++; });
        addChild(kid);
        Event e("ping", true);
        kid->dispatchEvent(e);
    }
};
}  // namespace

TEST(EventDispatch, ChildrenAddedInAConstructorStillHearTheirEvents) {
    Runtime rt(std::make_unique<ManualClock>());
    std::shared_ptr<SelfBuilding> s;
    EXPECT_NO_THROW(s = std::make_shared<SelfBuilding>());
    EXPECT_EQ(s->added, 1);
    rt.stage().addChild(s);
    EXPECT_TRUE(s->getChildAt(0)->isOnStage());
}

// ---------------------------------------------------------------- subscriptions and life tokens

TEST(Subscription, HoldsItsListenerUntilDroppedAndMovesAsOne) {
    EventDispatcher target;
    int calls = 0;
    auto ping = [&] {
        Event e("ping");
        target.dispatchEvent(e);
    };
    {
        Subscription s = target.listen("ping", [&](Event&) { ++calls; });
        EXPECT_TRUE(s.active());
        ping();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(target.hasEventListener("ping"));  // dropped: removed
    ping();
    EXPECT_EQ(calls, 1);

    // Moving hands the one listener on; the moved-from handle removes nothing.
    Subscription a = target.listen("ping", [&](Event&) { ++calls; });
    Subscription b = std::move(a);
    EXPECT_FALSE(a.active());
    // A moved-from handle that still knew its listener would remove it here, and calls would stay
    // at 1.
    a.release();
    ping();
    EXPECT_EQ(calls, 2);
    std::vector<Subscription> held;
    held.push_back(std::move(b));
    held.reserve(16);  // reallocation moves the handle again
    ping();
    EXPECT_EQ(calls, 3);
    // Assigning over a live handle removes what it held.
    Subscription other = target.listen("pong", [](Event&) {});
    // The ping listener held here goes and the pong one takes its place, so the next ping leaves
    // calls at 3.
    held[0] = std::move(other);
    EXPECT_TRUE(target.hasEventListener("pong"));
    ping();
    EXPECT_EQ(calls, 3);
    held.clear();
    EXPECT_FALSE(target.hasEventListener("pong"));
}

TEST(Subscription, OutlivingItsDispatcherIsSafe) {
    Subscription s;
    int calls = 0;
    {
        auto target = std::make_unique<EventDispatcher>();
        s = target->listen("ping", [&](Event&) { ++calls; });
    }
    EXPECT_FALSE(s.active());
    s.release();  // the dispatcher is gone: nothing to remove, no crash
    EventDispatcher later;
    // A dispatcher made later (perhaps at the same address) keeps its own
    // listeners when stale handles are dropped.
    Subscription kept = later.listen("ping", [&](Event&) { ++calls; });
    Subscription stale;
    {
        EventDispatcher gone;
        stale = gone.listen("ping", [](Event&) {});
    }
    // Must not touch the listener on later, even if the stale handle's id or address happens to
    // match; calls then still reaches 1.
    stale.release();
    Event e("ping");
    later.dispatchEvent(e);
    EXPECT_EQ(calls, 1);
}

TEST(Subscription, DroppedDuringDispatchIsNotCalledAgain) {
    EventDispatcher target;
    std::vector<std::string> log;
    Subscription second;
    // Priorities set the order: self at 2, first at 1, second at 0. self and second are gone after
    // the first round, so the other dispatch logs first alone.
    Subscription first = target.listen("ping", [&](Event&) {
        log.push_back("first");
        second.release();  // a listener later in the same dispatch
    }, false, 1);
    second = target.listen("ping", [&](Event&) { log.push_back("second"); });
    Subscription self;
    // The handle is declared before it is assigned so that the listener can capture it. The
    // callable has to survive its removal until it returns.
    self = target.listen("ping", [&](Event&) {
        log.push_back("self");
        self.release();  // drops itself while it runs
    }, false, 2);
    Event e("ping");
    target.dispatchEvent(e);
    Event again("ping");
    target.dispatchEvent(again);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "first", "first"}));
}

TEST(LifeToken, WatchersSeeTheEndOfTheirOwnerOnly) {
    LifeWatch never;
    EXPECT_TRUE(never.expired());
    LifeWatch w, copyOfW, ofCopy;
    {
        LifeToken life;
        w = life.watch();
        copyOfW = w;
        LifeToken copy = life;  // a copied owner lives on its own
        ofCopy = copy.watch();
        EXPECT_FALSE(w.expired());
        EXPECT_FALSE(copyOfW.expired());
        copy.end();
        EXPECT_TRUE(ofCopy.expired());
        // A watch taken after the end is expired from the start.
        EXPECT_TRUE(copy.watch().expired());
        EXPECT_FALSE(w.expired());
        LifeToken assigned;
        LifeWatch ofAssigned = assigned.watch();
        assigned = life;  // keeps its own life
        EXPECT_FALSE(ofAssigned.expired());
    }
    EXPECT_TRUE(w.expired());
    EXPECT_TRUE(copyOfW.expired());
}
