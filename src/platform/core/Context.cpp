#include "platform/core/Context.h"

#include <algorithm>

namespace rt {

namespace {
// The live contexts in making order; the last is current.
std::vector<Context*>& live() {
    static std::vector<Context*> contexts;
    return contexts;
}
}  // namespace

Context::Context(std::optional<uint64_t> seed) : random_(seed ? Random(*seed) : Random()) {
    live().push_back(this);
}

Context::~Context() {
    // Newest first, one at a time: a service that makes another as it goes
    // sees it go too.
    while (!slots_.empty()) {
        auto slot = std::move(slots_.back().second);
        slots_.pop_back();
        slot.reset();
    }
    auto& all = live();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Context& Context::current() {
    auto& all = live();
    if (!all.empty()) return *all.back();
    // Made once, on first use, when no context of the program's own is
    // alive; it stays to the end of the process, beneath any made later.
    static Context process;
    return process;
}

Context::Slot* Context::findSlot(std::type_index type) {
    for (auto& [t, slot] : slots_)
        if (t == type) return slot.get();
    return nullptr;
}

void Context::putSlot(std::type_index type, std::unique_ptr<Slot> slot) {
    for (auto& [t, s] : slots_)
        if (t == type) {
            std::swap(s, slot);
            return;
        }
    slots_.emplace_back(type, std::move(slot));
}

}  // namespace rt
