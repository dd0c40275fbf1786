// The services context: what a fresh one holds, how contexts nest, how a
// layer keeps its service in a slot and in which order the slots go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"

namespace {

using rt::Context;

// A service of a layer the platform knows nothing of; records its end.
struct Recorder {
    // Not owned, and null until a test sets it: the vector has to outlive the service, and a
    // service without one ends unrecorded.
    std::vector<std::string>* ended = nullptr;
    std::string name;
    ~Recorder() {
        if (ended) ended->push_back(name);
    }
};
// Distinct types because a context finds a service by its type.
struct First : Recorder {};
struct Second : Recorder {};
// Uses a service made before it while it goes.
struct Dependent : Recorder {
    // Runs before the base destructor, so the note about First is written ahead of this object's
    // own name.
    ~Dependent() {
        if (ended) ended->push_back(Context::current().find<First>() ? "first still there" : "first gone");
    }
};

TEST(ContextTest, AFreshContextHidesTheChangesOfTheOneBeneath) {
    Context outer;
    // Goes to the current context, here outer; inner must start from the Desktop defaults instead.
    rt::Capabilities::current() = rt::Capabilities::forProfile(rt::DeviceProfile::IPhone);
    outer.service<std::string>() = "outer";
    {
        Context inner;
        EXPECT_EQ(&Context::current(), &inner);
        EXPECT_EQ(rt::Capabilities::current().profile, rt::DeviceProfile::Desktop);
        EXPECT_EQ(rt::Capabilities::current().os, "Linux");
        EXPECT_EQ(inner.find<std::string>(), nullptr) << "no slot is shared";
        EXPECT_EQ(inner.service<std::string>(), "") << "made with T()";
    }
    EXPECT_EQ(&Context::current(), &outer);
    EXPECT_EQ(rt::Capabilities::current().profile, rt::DeviceProfile::IPhone);
    EXPECT_EQ(outer.service<std::string>(), "outer");
}

TEST(ContextTest, SlotsGoNewestFirstWhileTheContextIsStillCurrent) {
    std::vector<std::string> ended;
    {
        Context c;
        // The slot is made on the first call and the second returns the same one, so the order
        // made is First, Dependent, Second.
        c.service<First>().ended = &ended;
        c.service<First>().name = "first";
        auto& d = c.service<Dependent>();
        d.ended = &ended;
        d.name = "dependent";
        c.service<Second>().ended = &ended;
        c.service<Second>().name = "second";
    }
    // Second, made last, goes first. Dependent still finds First, which was made before it and so
    // ends after it.
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first still there", "dependent", "first"}));
}

TEST(ContextTest, InstallReplacesAServiceAndTheOldOneGoesAtOnce) {
    // Declared before the context so that it outlives the services writing to it.
    std::vector<std::string> ended;
    Context c;
    auto& made = c.service<First>();
    made.ended = &ended;
    made.name = "made";
    auto fake = std::make_unique<First>();
    fake->name = "fake";
    First& installed = c.install(std::move(fake));
    // The replaced object is destroyed inside install, before c goes; made is a dangling reference
    // from here on.
    EXPECT_EQ(ended, std::vector<std::string>{"made"});
    EXPECT_EQ(&c.service<First>(), &installed);
    EXPECT_EQ(c.service<First>().name, "fake");
}

TEST(ContextTest, EachContextHasItsOwnCurrentRuntime) {
    Context outer;
    rt::Runtime first(std::make_unique<rt::ManualClock>());
    EXPECT_EQ(&rt::Runtime::current(), &first);
    {
        Context inner;
        EXPECT_EQ(rt::Runtime::currentOrNull(), nullptr) << "a fresh context has no runtime yet";
        EXPECT_THROW(rt::Runtime::current(), std::logic_error);
        rt::Runtime second(std::make_unique<rt::ManualClock>());
        EXPECT_EQ(&rt::Runtime::current(), &second);
    }
    // second is destroyed before inner, and with inner gone the outer context's runtime is current
    // again.
    EXPECT_EQ(&rt::Runtime::current(), &first);
}

TEST(ContextTest, ARuntimeThatOutlivesItsContextLeavesSafely) {
    std::unique_ptr<rt::Runtime> runtime;
    {
        Context c;
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
    }
    // Stepping still works although the context the runtime was made in has already gone.
    runtime->stepFrames(2);
    EXPECT_EQ(runtime->frameCount(), 2u);
    runtime.reset();  // leaves the list it shares with the context that is gone
}

TEST(ContextTest, TheSeedFixesTheRandomSequence) {
    Context a(42), b(42), c(43);
    EXPECT_EQ(a.random().seedValue(), 42u);
    std::vector<uint64_t> da, db, dc;
    // The draws are interleaved, so equal results also show that a and b share no generator state.
    for (int i = 0; i < 4; ++i) {
        da.push_back(a.random().nextBits());
        db.push_back(b.random().nextBits());
        dc.push_back(c.random().nextBits());
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
}

}  // namespace
