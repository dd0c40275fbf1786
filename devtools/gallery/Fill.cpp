/*
 * Loads a language's texts from a string file, writes them into the text fields of an art picture
 * and marks the ones that no longer fit. Keys are upper-cased and prefixed once, when a StringFill
 * is built, so filling is a plain map lookup on a field's registration key. Overflows are measured
 * on the text a field holds at that moment, so fill() has to run before markOverflows().
 */
#include "gallery/Fill.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mKit/mApp.h"
#include "platform/art/ArtText.h"
#include "platform/core/Container.h"
#include "platform/core/Sprite.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtChecker.h"
#include "screens/main/MainArtScene.h"
#include "tools/localizer/StringFileParser.h"

namespace gallery {

namespace {

constexpr uint32_t kOverflow = 0xE02020;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The label of a missing symbol's gap is the gallery's own text.
bool inGap(const rt::DisplayObject& field, const rt::DisplayObject& root) {
    // The walk stops short of root, so a root that is itself a gap does not count.
    for (const rt::DisplayObject* o = &field; o && o != &root; o = o->parent())
        if (mainart::isSceneGap(*o)) return true;
    return false;
}

}  // namespace

std::string languageOfFile(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();  // "hp.de"
    const size_t dot = stem.rfind('.');
    // Without a dot the whole stem is the code, so "de.txt" gives "de" just as "hp.de.txt" does.
    const std::string code = dot == std::string::npos ? stem : stem.substr(dot + 1);
    for (const char* known : {"de", "es", "fr", "ne"})
        if (code == known) return code;
    return "en";
}

std::optional<StringFill> StringFill::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> byKey;
    // A key that occurs twice in the file keeps its last text.
    StringFileParser::parse(text, true, [&](const std::string& k, const std::string& v) { byKey[k] = v; });
    if (byKey.empty()) {
        if (error) *error = path + ": holds no text";
        return std::nullopt;
    }
    return StringFill(byKey, languageOfFile(path));
}

StringFill::StringFill(const std::map<std::string, std::string>& byStringKey, std::string language)
    : language_(std::move(language)) {
    // Keys that differ only in case share one entry, and the one later in the map's order wins.
    for (const auto& [key, text] : byStringKey) byRegistrationKey_["IDS_" + upper(key)] = text;
}

int StringFill::fill(rt::DisplayObject& obj) const {
    int written = 0;
    std::vector<std::pair<std::string, rt::TextField*>> fields;
    // shared_from_this() needs obj to be owned by a shared_ptr already, so a picture built on the
    // stack cannot be filled.
    mainart::collectTextFields(obj.shared_from_this(), "", fields);
    for (const auto& [path, field] : fields) {
        auto it = byRegistrationKey_.find(rt::artTextKey(*field));
        if (it == byRegistrationKey_.end()) continue;
        mApp::setTextField2(field, it->second);
        ++written;
    }
    return written;
}

void markOverflows(rt::DisplayObject& root, const rt::DisplayObject& space, rt::Sprite& overlay,
                   const std::string& prefix, std::vector<std::string>* lines) {
    std::vector<std::pair<std::string, rt::TextField*>> fields;
    mainart::collectTextFields(root.shared_from_this(), root.name(), fields);
    for (const auto& [path, field] : fields) {
        const std::string why = mainart::textOverflow(*field);
        // Hidden fields and gap labels are dropped even when their text overflows.
        if (why.empty() || !field->visible() || inGap(*field, root)) continue;
        if (lines) lines->push_back(prefix + path + ": " + why);
        // The bounds are taken in space's coordinates because the overlay draws there. The box is
        // grown by one unit on each side, so a field at 10 that is 50 wide gets a frame from 9 to
        // 61.
        rt::Rect b = field->getBounds(&space);
        overlay.graphics().lineStyle(2, kOverflow);
        overlay.graphics().drawRect(b.x - 1, b.y - 1, b.width + 2, b.height + 2);
        overlay.graphics().lineStyle(0);
    }
}

}  // namespace gallery
