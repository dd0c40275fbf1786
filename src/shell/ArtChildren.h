#pragma once
// Reaching the named children of an art clip the shell builds a dialog
// from: each gives none (or does nothing) when the clip has no such child.
#include <memory>
#include <string>

#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"

namespace shellart {

inline rt::DisplayObjectPtr childOf(const rt::DisplayObjectPtr& parent, const std::string& name) {
    auto* box = dynamic_cast<rt::Container*>(parent.get());
    return box ? box->getChildByName(name) : nullptr;
}

inline rt::TextField* textOf(const rt::DisplayObjectPtr& parent, const std::string& name) {
    return dynamic_cast<rt::TextField*>(childOf(parent, name).get());
}

inline rt::MovieClipPtr clipOf(const rt::DisplayObjectPtr& parent, const std::string& name) {
    return std::dynamic_pointer_cast<rt::MovieClip>(childOf(parent, name));
}

inline void setShown(const rt::DisplayObjectPtr& parent, const std::string& name, bool shown) {
    if (auto c = childOf(parent, name)) c->setVisible(shown);
}

}  // namespace shellart
