/*
 * Finds parts of a clip by dotted path and returns them as the wanted type, or null when a step is
 * missing or the type differs. The other lookups go through child, so a missing part turns into a
 * skipped action in setVisible and a null for callers of clip and text to test.
 */
#pragma once
// Small lookups over art clips that the farm screens share.
#include <memory>
#include <string>

#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"

namespace farmclips {

// The named child of a clip ("a.b" walks down), or none.
inline std::shared_ptr<rt::DisplayObject> child(const std::shared_ptr<rt::DisplayObject>& parent,
                                                const std::string& path) {
    std::shared_ptr<rt::DisplayObject> at = parent;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // An object in mid-path that holds no children ends the walk with null. For "a.b", the
        // first pass finds "a" and the second looks for "b" inside it.
        auto* c = dynamic_cast<rt::Container*>(at.get());
        at = c ? c->getChildByName(name) : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return at;
}

inline std::shared_ptr<rt::MovieClip> clip(const std::shared_ptr<rt::DisplayObject>& parent, const std::string& path) {
    return std::dynamic_pointer_cast<rt::MovieClip>(child(parent, path));
}

inline rt::TextField* text(const std::shared_ptr<rt::DisplayObject>& parent, const std::string& path) {
    // The raw pointer owns nothing; it lasts only as long as the display tree keeps the field.
    return dynamic_cast<rt::TextField*>(child(parent, path).get());
}

inline void setVisible(const std::shared_ptr<rt::DisplayObject>& parent, const std::string& path, bool on) {
    if (auto c = child(parent, path)) c->setVisible(on);
}

inline void removeFromParent(const std::shared_ptr<rt::DisplayObject>& object) {
    if (object && object->parent()) object->parent()->removeChild(object.get());
}

}  // namespace farmclips
