#pragma once
// The gallery's fill mode: every text field that carries a registration key
// gets the text of a string file, so the art shows each text the way a
// language writes it, and fields whose text no longer fits are named and
// outlined. A field's registration key is "IDS_" and the string key in
// capitals ("IDS_F1PLAY_MBTN" for "f1play_mBtn"); arguments stay as "{0}".
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
class Sprite;
}  // namespace rt

namespace gallery {

class StringFill {
public:
    // Reads a string file of the game; on failure nothing and *error.
    static std::optional<StringFill> load(const std::string& path, std::string* error);
    // A fill of the given texts by string key (for tests and tools).
    StringFill(const std::map<std::string, std::string>& byStringKey, std::string language);

    // The game's language code the file is written in, from its name
    // ("hp.de.txt" -> "de"); "en" when the name tells none.
    const std::string& language() const { return language_; }
    size_t size() const { return byRegistrationKey_.size(); }

    // Writes every keyed field at any depth of obj that the file has a text
    // for, as the game writes texts (html, the first character's format
    // kept); gives how many it wrote.
    int fill(rt::DisplayObject& obj) const;

private:
    std::map<std::string, std::string> byRegistrationKey_;
    std::string language_;
};

// The language code a string file's name tells ("hp.de.txt" -> "de").
std::string languageOfFile(const std::string& path);

// Every text field at any depth of root whose text does not fit its box:
// adds "<prefix><path>: <why>" to *lines and outlines the field in red on
// overlay, whose parent is `space`.
void markOverflows(rt::DisplayObject& root, const rt::DisplayObject& space, rt::Sprite& overlay,
                   const std::string& prefix, std::vector<std::string>* lines);

}  // namespace gallery
