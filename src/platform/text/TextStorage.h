#pragma once
// The text of a field and the format of each of its characters.
//
// Characters are code points; each carries an index into a table of the
// distinct formats in use, so a long text in a few looks costs one small
// number a character. Paragraph members (align, leading, margins, indents)
// belong to whole paragraphs: every character of a paragraph carries those
// of its first character, whatever edit or format change came before.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/HtmlText.h"
#include "platform/text/TextFormat.h"

namespace rt {

class TextStorage {
public:
    // Code points of UTF-8 text, with "\r\n" and "\r" read as "\n".
    static std::u32string decodeText(std::string_view utf8);

    const std::u32string& chars() const { return chars_; }
    int length() const { return static_cast<int>(chars_.size()); }

    // Formats by character: an index into the table, and what it stands for.
    // Indices are only stable until the next change of the storage.
    uint32_t formatIdAt(size_t i) const { return fmt_[i]; }
    const CharFormat& formatAt(size_t i) const { return formats_[fmt_[i]]; }
    const CharFormat& format(uint32_t id) const { return formats_[id]; }
    size_t formatCount() const { return formats_.size(); }

    // The format of text set later (and typed into an empty field).
    const CharFormat& base() const { return base_; }
    CharFormat& base() { return base_; }

    // The whole text, all of it in the default format.
    void setPlain(std::u32string text);
    void setRich(const RichText& rich);
    RichText rich() const;

    // Replaces [begin, end) (clamped) with text in the format of the
    // character it replaces or follows. Gives the clamped begin.
    int replace(int begin, int end, const std::u32string& insert);

    // The members every character of [begin, end) agrees on (begin -1: all;
    // end -1: the character at begin). Empty: the default format.
    TextFormat formatOf(int begin, int end) const;
    // Applies the members that are set, paragraph members to the whole
    // paragraphs the range touches. False when the range holds no text.
    bool applyFormat(const TextFormat& f, int begin, int end);

private:
    uint32_t intern(const CharFormat& f);
    void resetFormats();
    void compactFormats();
    void normaliseParagraphs();

    std::u32string chars_;
    std::vector<uint32_t> fmt_;        // per character, into formats_
    std::vector<CharFormat> formats_;  // interned
    size_t compactAt_ = 64;            // table size that triggers compaction
    CharFormat base_;                  // the default format
};

}  // namespace rt
