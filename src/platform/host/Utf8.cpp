/*
 * Cuts UTF-8 text into characters and turns one character into its code point; both halves size a
 * character by its lead byte.
 */
#include "platform/host/Utf8.h"

namespace rt {

namespace {
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;  // a continuation byte or an invalid lead
}
}  // namespace

std::vector<std::string> splitUtf8(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        int n = sequenceLength(static_cast<unsigned char>(s[i]));
        // A sequence cut short by the end of the string counts as broken; testing this first keeps
        // the loop below inside the string.
        bool ok = n > 0 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

unsigned decodeUtf8(const std::string& ch) {
    if (ch.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(ch[0]);
    const int n = sequenceLength(b0);
    if (n == 1) return b0;
    // A broken byte ends here: a lone 0xE2 promises 3 bytes but comes as 1.
    if (n == 0 || static_cast<int>(ch.size()) != n) return 0xFFFD;
    // Keeps the lead's payload bits: for n = 3 the mask 0x7F >> 3 is 0x0F.
    unsigned cp = b0 & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
    return cp;
}

}  // namespace rt
