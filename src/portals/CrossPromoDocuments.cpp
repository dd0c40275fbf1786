/*
 * Turns the client settings and the promotion list into checked plain data. promoListAddress finds
 * the list's address for one game and version, and readPromoList then reads the list fetched from
 * there. Both take trimmed text from the XML and pass addresses through isWebAddress; the list
 * reader also checks cache ids and numbers. A refused value is reported through the warning
 * function and dropped or replaced, so one bad entry does not stop the reading.
 */
#include "portals/CrossPromoDocuments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace promo {

namespace {

// Indexed by Slot, so the order must match the enum; a swap would file pictures under the wrong
// shape without any error.
constexpr std::array<const char*, kSlotCount> kSlotElements = {
    "adUrlLandscape",       "adUrlPortrait",        "adUrlLandscapeLarge",
    "adUrlPortraitLarge",   "adUrlLandscapeBanner", "adUrlPortraitBanner"};

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A missing element reads as empty text, because pugixml's null nodes answer with an empty string.
// Absent and blank are therefore the same to the callers.
std::string childText(const pugi::xml_node& node, const char* name) {
    return trimmed(node.child(name).text().as_string());
}

// A string shorter than n gives a shorter result, so the scheme comparison simply fails.
std::string lowerPrefix(const std::string& s, size_t n) {
    std::string out = s.substr(0, n);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Quoted for a warning line, cut short and without control characters.
std::string shown(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 80)) out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
    return "\"" + out + (s.size() > 80 ? "...\"" : "\"");
}

// A link: empty stays empty, a web address stays, anything else is refused.
bool linkIsSafe(const std::string& link) { return link.empty() || isWebAddress(link); }

}  // namespace

const char* slotElement(Slot slot) { return kSlotElements[slot]; }

// The scheme is matched in any letter case, then a server name must follow, and no character may
// be a space, a control character or a backslash.
bool isWebAddress(const std::string& text) {
    size_t rest;
    if (lowerPrefix(text, 7) == "http://") rest = 7;
    else if (lowerPrefix(text, 8) == "https://") rest = 8;
    else return false;
    if (rest >= text.size() || text[rest] == '/' || text[rest] == '?' || text[rest] == '#') return false;
    for (char c : text) {
        // As a signed char a byte of 0x80 or more could be negative and fall under the 0x20 test;
        // unsigned, it passes.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '\\') return false;
    }
    return true;
}

// Neither slash nor backslash is among the allowed characters, and ".." is refused even inside a
// name, as in "a..b".
bool isSafeCacheId(const std::string& id) {
    if (id.empty() || id.size() > 128 || id.find("..") != std::string::npos) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

bool parseNumber(const std::string& text, double& out) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The number must use up the whole text: "12px" stops at "p" and fails. Infinity still passes,
    // so callers that need a finite value test for it. out is left untouched on failure.
    if (end != t.c_str() + t.size() || std::isnan(v)) return false;
    out = v;
    return true;
}

std::string promoListAddress(const pugi::xml_document& settings, const std::string& gameId,
                             const std::string& version, const Warn& warn) {
    const pugi::xml_node root = settings.document_element();
    for (pugi::xml_node client : root.children("client")) {
        if (client.attribute("id").as_string() != gameId || client.attribute("version").as_string() != version)
            continue;
        const std::string address = childText(client, "crossPromo");
        // A matching client without an address is passed over and the search goes on, whereas a
        // refused address below ends it.
        if (address.empty()) continue;
        if (!isWebAddress(address)) {
            warn("cross promotion: list address " + shown(address) + " refused (only http or https)");
            return {};
        }
        return address;
    }
    return {};
}

PromoList readPromoList(const pugi::xml_document& list, const Warn& warn) {
    PromoList out;
    const pugi::xml_node root = list.document_element();
    // Set first, so a missing or unreadable attribute leaves the default in place.
    out.showMinutes = kDefaultShowMinutes;
    if (pugi::xml_attribute a = root.attribute("showMinutes")) {
        double minutes = 0;
        if (parseNumber(a.as_string(), minutes) && std::isfinite(minutes)) out.showMinutes = minutes;
        else warn("cross promotion: showMinutes " + shown(a.as_string()) + " is not a number; 1440 minutes");
    }
    for (pugi::xml_node node : root.children("ad")) {
        PromoAd ad;
        ad.id = childText(node, "id");
        ad.link = childText(node, "link");
        ad.linkIOS = childText(node, "linkIOS");
        ad.linkAndroid = childText(node, "linkAndroid");
        // One bad link drops the whole ad, whichever device it is meant for; empty links are
        // allowed.
        if (!linkIsSafe(ad.link) || !linkIsSafe(ad.linkIOS) || !linkIsSafe(ad.linkAndroid)) {
            warn("cross promotion: ad " + shown(ad.id) + " dropped: a link that is not http or https");
            continue;
        }
        const std::string weightText = node.child("frequencyWeight").text().as_string();
        double weight = 0;
        if (!parseNumber(weightText, weight) || !std::isfinite(weight) || weight < 0) {
            warn("cross promotion: ad " + shown(ad.id) + " weight " + shown(weightText) + " counts 0");
            // The ad stays in the list with weight 0 and is not dropped.
            weight = 0;
        }
        // A weight of 5000000 becomes 1000000.
        ad.weight = std::min(weight, kMaxWeight);
        for (int s = 0; s < kSlotCount; ++s) {
            // All good occurrences are kept, since the choice of a slot depends on how often it
            // occurs. Refused ones are not counted: one good and one bad element give a count of
            // 1.
            for (pugi::xml_node slot : node.children(kSlotElements[s])) {
                SlotPicture p{trimmed(slot.attribute("uniqueId").as_string()),
                              trimmed(slot.attribute("fileVer").as_string()),
                              trimmed(slot.attribute("url").as_string())};
                if (!isSafeCacheId(p.uniqueId)) {
                    warn("cross promotion: ad " + shown(ad.id) + " " + kSlotElements[s] + " dropped: cache id " +
                         shown(p.uniqueId) + " refused");
                    continue;
                }
                if (!isWebAddress(p.url)) {
                    warn("cross promotion: ad " + shown(ad.id) + " " + kSlotElements[s] + " dropped: address " +
                         shown(p.url) + " refused (only http or https)");
                    continue;
                }
                ad.slots[s].push_back(std::move(p));
            }
        }
        // Added even when no slot survived; whether an ad can be used is tested later, in
        // CrossPromoMine::loadAd.
        out.ads.push_back(std::move(ad));
    }
    return out;
}

}  // namespace promo
