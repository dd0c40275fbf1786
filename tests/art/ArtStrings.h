#pragma once
// The string files as the art tests read them, and writing a text into an
// art field as the game does, to hold the art's fields against every text
// the game may write there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Container.h"
#include "platform/text/TextField.h"
#include "tools/localizer/StringFileParser.h"

namespace arttest {

using Strings = std::map<std::string, std::string>;

// Every key of lang/<file> with its text.
inline Strings readStrings(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_SOURCE_DIR) + "/lang/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << file;
    Strings out;
    StringFileParser::parse(text, true, [&](const std::string& k, const std::string& v) { out[k] = v; });
    return out;
}

// A string file as the game reads it: its own texts over the English ones.
inline Strings withEnglishBelow(const std::string& file) {
    Strings s = readStrings("hp.en.txt");
    for (const auto& [k, v] : readStrings(file)) s[k] = v;
    return s;
}

// The text of a key in a language, the English one where the language has
// none (as the game falls back), with "{0}" filled in.
inline std::string textOf(const Strings& lang, const Strings& english, const std::string& key,
                          const std::string& arg = "") {
    auto it = lang.find(key);
    auto en = english.find(key);
    EXPECT_TRUE(it != lang.end() || en != english.end()) << "no " << key;
    std::string s = it != lang.end() ? it->second : en != english.end() ? en->second : std::string();
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

// The text of a key with "{0}", "{1}" ... filled in; a missing key fails the
// test and gives an empty text.
inline std::string filledText(const Strings& s, const std::string& key, const std::vector<std::string>& args = {}) {
    auto it = s.find(key);
    EXPECT_NE(it, s.end()) << "no " << key;
    std::string text = it == s.end() ? std::string() : it->second;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string slot = "{" + std::to_string(i) + "}";
        for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot))
            text.replace(at, slot.size(), args[i]);
    }
    return text;
}

// The child at a dotted path of instance names, or null.
inline rt::DisplayObjectPtr childAt(const rt::DisplayObjectPtr& from, const std::string& path) {
    rt::DisplayObjectPtr at = from;
    size_t start = 0;
    while (at) {
        const size_t dot = path.find('.', start);
        auto* box = dynamic_cast<rt::Container*>(at.get());
        at = box ? box->getChildByName(path.substr(start, dot == std::string::npos ? dot : dot - start)) : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return at;
}

// Writes html text as the game does: the field's first character's format
// goes over the whole new text.
inline void writeAsTheGame(rt::TextField& field, const std::string& html) {
    rt::TextFormat format = field.length() > 0 ? field.getTextFormat(0, 1) : field.defaultTextFormat();
    field.setHtmlText(html);
    field.setTextFormat(format);
}

// Empty when the field's text shows inside its box (less the 2 px
// gutters), else what overflows.
inline std::string overflow(const rt::TextField& field) {
    const double room = 4.0, slack = 0.5;
    if (field.textWidth() <= field.fieldWidth() - room + slack && field.textHeight() <= field.fieldHeight() - room + slack)
        return "";
    return std::to_string(int(field.textWidth() + 0.5)) + " x " + std::to_string(int(field.textHeight() + 0.5)) +
           " in a " + std::to_string(int(field.fieldWidth() + 0.5)) + " x " +
           std::to_string(int(field.fieldHeight() + 0.5)) + " box";
}

// Shows every button inside in its normal state only, as a wrapped button
// stands before it is touched.
inline void showButtonsNormal(rt::DisplayObject& o) {
    auto* box = dynamic_cast<rt::Container*>(&o);
    if (!box) return;
    const bool button = box->getChildByName("nor") && box->getChildByName("dis");
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        if (button) c->setVisible(c->name() == "nor");
        else showButtonsNormal(*c);
    }
}

}  // namespace arttest
