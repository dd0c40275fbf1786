#pragma once
// ButtonRegistry: the buttons of each dialog clip, kept so that they can be
// disposed together just before the clip is removed.
//
// One list per clip object (two clips of the same art symbol have separate
// lists), in the order of registration. A button stands in one list only: a
// second registration, under any clip, is refused with a trace and changes
// nothing. The registry owns the registered buttons until their clip's
// cleanup disposes them.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "mKit/mButton.h"
#include "platform/core/DisplayObject.h"

class ButtonRegistry {
public:
    using Trace = std::function<void(const std::string& line)>;

    explicit ButtonRegistry(Trace trace = nullptr) : trace_(std::move(trace)) {}
    ~ButtonRegistry();
    ButtonRegistry(const ButtonRegistry&) = delete;
    ButtonRegistry& operator=(const ButtonRegistry&) = delete;

    // Appends the button to the clip's list. False (with a trace) when the
    // button already stands in a list, or when clip or button is missing.
    bool markButton(const rt::DisplayObjectPtr& clip, const mButtonPtr& button);
    // Disposes the clip's buttons in registration order and forgets the
    // list; a clip without a list is left alone.
    void cleanupButtons(const rt::DisplayObjectPtr& clip);

    // The clip's registered buttons, in order (empty when it has no list).
    std::vector<mButtonPtr> buttonsOf(const rt::DisplayObjectPtr& clip) const;
    bool isMarked(const mButton* button) const { return marked_.count(button) != 0; }
    std::size_t clipCount() const { return lists_.size(); }

    // The trace of a refused second registration.
    static constexpr const char* kMarkedTwice = "button marked twice!";

private:
    using ClipKey = std::weak_ptr<rt::DisplayObject>;
    using List = std::vector<mButtonPtr>;
    void disposeList(List list);
    // Lists whose clip no longer exists can never be cleaned up by their
    // owner: their buttons are disposed here so they do not live on.
    void dropListsOfGoneClips();
    void trace(const std::string& line) const;

    Trace trace_;
    // Keyed by the clip's ownership, so a new clip at a freed address never
    // meets an old list.
    std::map<ClipKey, List, std::owner_less<ClipKey>> lists_;
    std::unordered_set<const mButton*> marked_;
};
