#include "shell/buttons/ButtonRegistry.h"

#include <utility>

ButtonRegistry::~ButtonRegistry() {
    // Buttons still registered at the end go with their registry, disposed
    // as their dialogs would have done.
    auto lists = std::move(lists_);
    lists_.clear();
    for (auto& [clip, list] : lists) disposeList(std::move(list));
}

bool ButtonRegistry::markButton(const rt::DisplayObjectPtr& clip, const mButtonPtr& button) {
    if (!clip || !button) {
        trace(!clip ? "markButton: no dialog clip; button not registered" : "markButton: no button");
        return false;
    }
    if (isMarked(button.get())) {
        trace(kMarkedTwice);
        return false;
    }
    dropListsOfGoneClips();
    lists_[clip].push_back(button);
    marked_.insert(button.get());
    return true;
}

void ButtonRegistry::cleanupButtons(const rt::DisplayObjectPtr& clip) {
    if (!clip) return;
    auto it = lists_.find(clip);
    if (it == lists_.end()) return;
    // The list is forgotten before its buttons go, so a dispose that
    // registers or cleans up again finds a consistent registry.
    List list = std::move(it->second);
    lists_.erase(it);
    disposeList(std::move(list));
}

std::vector<mButtonPtr> ButtonRegistry::buttonsOf(const rt::DisplayObjectPtr& clip) const {
    if (!clip) return {};
    auto it = lists_.find(clip);
    return it == lists_.end() ? List{} : it->second;
}

void ButtonRegistry::disposeList(List list) {
    for (auto& button : list) marked_.erase(button.get());
    for (auto& button : list) button->dispose();
}

void ButtonRegistry::dropListsOfGoneClips() {
    for (auto it = lists_.begin(); it != lists_.end();) {
        if (!it->first.expired()) {
            ++it;
            continue;
        }
        trace("markButton: a dialog clip went without cleanupButtons; its " +
              std::to_string(it->second.size()) + " button(s) disposed");
        List list = std::move(it->second);
        it = lists_.erase(it);
        disposeList(std::move(list));
    }
}

void ButtonRegistry::trace(const std::string& line) const {
    if (trace_) trace_(line);
}
