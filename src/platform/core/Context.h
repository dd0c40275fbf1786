#pragma once
// The services of one program run: made by the program's entry point (and
// by each test fixture), current while it lives, and the home of what the
// static accessors hand out (Capabilities::current(), Runtime::current(),
// HostParameters::current(), PageBridge::current(), ...).
//
// The platform's core cannot know the services of the layers above it, so
// beside its own members (the capabilities, the random source, the live
// runtimes) a context holds typed slots: any layer keeps its service here
// under its own type, made on first use, and nothing here names that type.
// Slots go in the reverse order of their making, while this context is
// still current, so a service may use those made before it as it goes.
//
// Contexts nest: the last one made that is still alive is current, and a
// test's context hides the process's. Code that runs without one (tools,
// benchmarks, unit tests of the platform) uses a process context made on
// first use.
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Capabilities.h"
#include "platform/core/Random.h"

namespace rt {

class Runtime;

class Context {
public:
    // A context whose random source is seeded from the clock, or by seed.
    explicit Context(std::optional<uint64_t> seed = std::nullopt);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The current context (the process's, made now, when none is alive).
    static Context& current();

    Capabilities& capabilities() { return capabilities_; }
    Random& random() { return random_; }

    // The service of type T, made with T() on first use.
    template <class T>
    T& service() {
        if (T* s = find<T>()) return *s;
        return install(std::make_unique<T>());
    }
    // The service of type T, or null when none was made.
    template <class T>
    T* find() {
        Slot* s = findSlot(typeid(T));
        return s ? static_cast<Holder<T>*>(s)->value.get() : nullptr;
    }
    // Puts a service of type T in place (a fake one in a test); the one it
    // replaces goes now.
    template <class T>
    T& install(std::unique_ptr<T> value) {
        T& ref = *value;
        putSlot(typeid(T), std::make_unique<Holder<T>>(std::move(value)));
        return ref;
    }

    // The runtimes made while this context was current, in making order.
    // Shared with them, so that one outliving the context can still leave.
    using RuntimeList = std::vector<Runtime*>;
    const std::shared_ptr<RuntimeList>& runtimes() const { return runtimes_; }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder : Slot {
        explicit Holder(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };
    Slot* findSlot(std::type_index type);
    void putSlot(std::type_index type, std::unique_ptr<Slot> slot);

    Capabilities capabilities_;
    Random random_;
    std::shared_ptr<RuntimeList> runtimes_ = std::make_shared<RuntimeList>();
    // Slots in the order they were made.
    std::vector<std::pair<std::type_index, std::unique_ptr<Slot>>> slots_;
};

}  // namespace rt
