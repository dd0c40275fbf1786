/*
 * Builds the debug texts of two events, naming an asset by its kind and leaving out its content.
 */
#include "assetLoader/event/AssetLoaderEvents.h"

#include "platform/base/NumberText.h"

namespace {
const char* kindName(Asset::Kind k) {
    switch (k) {
        // An event without an asset, as after a failed load, prints asset=null.
        case Asset::Kind::None: return "null";
        case Asset::Kind::Text: return "text";
        case Asset::Kind::Bytes: return "bytes";
        case Asset::Kind::Xml: return "xml";
        case Asset::Kind::Json: return "json";
        case Asset::Kind::Variables: return "variables";
        case Asset::Kind::Sound: return "sound";
        case Asset::Kind::Display: return "display object";
        case Asset::Kind::Loader: return "loader";
        case Asset::Kind::Class: return "class";
    }
    // Reached only by a value that no case lists; without a default, compilers can warn when a new
    // kind is left out.
    return "?";
}
}  // namespace

std::string AssetLoadedEvent::toString() const {
    return "[AssetLoadedEvent type=\"" + type() + "\" asset=" + kindName(asset.kind()) + " url=\"" + url + "\"]";
}

std::string LoaderProgressEvent::toString() const {
    return "[LoaderProgressEvent type=\"" + type() + "\" percentDone=" + rt::numberText(percent_) + "]";
}
