#include "platform/text/TextStorage.h"

#include <algorithm>
#include <map>

#include "platform/base/Utf8.h"

namespace rt {

std::u32string TextStorage::decodeText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return utf8::decode(out);
}

uint32_t TextStorage::intern(const CharFormat& f) {
    // Fields hold few distinct formats; a linear look from the back finds
    // the one just used first.
    for (size_t i = formats_.size(); i-- > 0;)
        if (formats_[i] == f) return static_cast<uint32_t>(i);
    formats_.push_back(f);
    return static_cast<uint32_t>(formats_.size() - 1);
}

void TextStorage::resetFormats() {
    formats_.clear();
    compactAt_ = 64;
}

void TextStorage::compactFormats() {
    if (formats_.size() < compactAt_) return;
    std::vector<int> remap(formats_.size(), -1);
    std::vector<CharFormat> kept;
    for (uint32_t& i : fmt_) {
        if (remap[i] < 0) {
            remap[i] = static_cast<int>(kept.size());
            kept.push_back(formats_[i]);
        }
        i = static_cast<uint32_t>(remap[i]);
    }
    formats_ = std::move(kept);
    // A text that truly holds many formats is not compacted on every edit.
    compactAt_ = std::max<size_t>(64, 2 * formats_.size());
}

void TextStorage::normaliseParagraphs() {
    // Every character of a paragraph carries the paragraph members of its
    // first character, so that a range's format reports them truthfully.
    size_t i = 0, n = chars_.size();
    while (i < n) {
        size_t end = chars_.find('\n', i);
        end = end == std::u32string::npos ? n : end + 1;
        uint32_t first = fmt_[i];
        for (size_t k = i + 1; k < end; ++k) {
            if (fmt_[k] == first || formats_[fmt_[k]].sameParagraph(formats_[first])) continue;
            CharFormat f = formats_[fmt_[k]];
            f.copyParagraph(formats_[first]);
            fmt_[k] = intern(f);
        }
        i = end;
    }
}

void TextStorage::setPlain(std::u32string text) {
    resetFormats();
    uint32_t f = intern(base_);
    fmt_.assign(text.size(), f);
    chars_ = std::move(text);
    normaliseParagraphs();
    compactFormats();
}

void TextStorage::setRich(const RichText& rich) {
    resetFormats();
    std::vector<uint32_t> fmt;
    fmt.reserve(rich.text.size());
    for (const auto& run : rich.runs) fmt.insert(fmt.end(), run.length, intern(run.format));
    fmt.resize(rich.text.size(), intern(base_));
    chars_ = rich.text;
    fmt_ = std::move(fmt);
    normaliseParagraphs();
    compactFormats();
}

RichText TextStorage::rich() const {
    RichText r;
    r.text = chars_;
    for (size_t i = 0; i < fmt_.size(); ++i) {
        if (!r.runs.empty() && fmt_[i] == fmt_[i - 1]) r.runs.back().length++;
        else r.runs.push_back({i, 1, formats_[fmt_[i]]});
    }
    return r;
}

int TextStorage::replace(int begin, int end, const std::u32string& insert) {
    int n = length();
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, begin, n);
    // Inserted text takes the format of the character it replaces or
    // follows, so typing continues the look of the text around the caret.
    uint32_t f;
    if (begin < n && begin < end) f = fmt_[begin];
    else if (begin > 0) f = fmt_[begin - 1];
    else if (n > 0) f = fmt_[0];
    else f = intern(base_);
    chars_.replace(begin, end - begin, insert);
    fmt_.erase(fmt_.begin() + begin, fmt_.begin() + end);
    fmt_.insert(fmt_.begin() + begin, insert.size(), f);
    normaliseParagraphs();
    return begin;
}

TextFormat TextStorage::formatOf(int begin, int end) const {
    int n = length();
    if (n == 0) return base_.toTextFormat();
    if (begin < 0) { begin = 0; end = n; }
    else if (end < 0) end = begin + 1;
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, 0, n);
    if (begin >= end) {
        // An empty range: the format typing there would get.
        int at = std::min(begin, n - 1);
        return formats_[fmt_[at]].toTextFormat();
    }
    TextFormat out = formats_[fmt_[begin]].toTextFormat();
    uint32_t last = fmt_[begin];
    for (int i = begin + 1; i < end; ++i) {
        if (fmt_[i] == last) continue;
        last = fmt_[i];
        out.intersect(formats_[last].toTextFormat());
    }
    return out;
}

bool TextStorage::applyFormat(const TextFormat& f, int begin, int end) {
    int n = length();
    if (n == 0) return false;
    if (begin < 0) { begin = 0; end = n; }
    else if (end < 0) end = begin + 1;
    if (begin >= n || end <= begin) return false;
    end = std::min(end, n);
    std::map<uint32_t, uint32_t> done;  // old format -> new, per distinct format
    auto applyTo = [&](int from, int to, bool paragraphOnly) {
        for (int i = from; i < to; ++i) {
            uint32_t old = fmt_[i];
            auto key = old | (paragraphOnly ? 0x80000000u : 0);
            auto it = done.find(key);
            if (it == done.end()) {
                CharFormat c = formats_[old];
                if (paragraphOnly) c.applyParagraph(f);
                else c.apply(f);
                it = done.emplace(key, intern(c)).first;
            }
            fmt_[i] = it->second;
        }
    };
    applyTo(begin, end, false);
    if (f.hasParagraphMembers()) {
        // Widen to the paragraphs the range touches.
        int pb = begin;
        while (pb > 0 && chars_[pb - 1] != '\n') --pb;
        int pe = end;
        if (chars_[pe - 1] != '\n') {  // a range ending in a break already ends its paragraph
            while (pe < n && chars_[pe] != '\n') ++pe;
            if (pe < n) ++pe;
        }
        applyTo(pb, begin, true);
        applyTo(end, pe, true);
    }
    normaliseParagraphs();
    compactFormats();
    return true;
}

}  // namespace rt
