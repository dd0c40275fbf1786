/*
 * Compares art movies with their contract tables and returns the differences as lines of text, an
 * empty list when there are none. checkEdition goes through the table entry by entry: the symbol's
 * description supplies its labels and first-level children, and a created instance supplies nested
 * children and the text fields. Separate passes measure text fields against their boxes and
 * compare the symbol names of several editions. Failures are collected through Report, so one run
 * can list many.
 */
#include "screens/main/MainArtChecker.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/art/ArtText.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"

namespace mainart {

namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The kind of a first-level child from the symbol's description.
ChildKind kindOf(const rt::ArtSymbolInfo::Child& c) {
    switch (c.kind) {
        case rt::art::SymbolKind::Text: return ChildKind::Text;
        case rt::art::SymbolKind::Drawing:
        case rt::art::SymbolKind::Bitmap: return ChildKind::Drawing;
        default: break;
    }
    // The role is read only after texts and drawings have returned, so it merely separates the
    // kinds of clip.
    if (c.role == rt::art::ClipRole::Button) return ChildKind::Button;
    if (c.role == rt::art::ClipRole::Holder) return ChildKind::Holder;
    return ChildKind::Clip;
}

// The kind of a deeper child, from the instance: text or clip (a clip
// without children counts as a holder, one with state children as a
// button).
ChildKind kindOf(const rt::DisplayObject& o) {
    if (dynamic_cast<const rt::TextField*>(&o)) return ChildKind::Text;
    auto* box = dynamic_cast<const rt::Container*>(&o);
    if (!box) return ChildKind::Drawing;
    // Emptiness is tested before the state names, so a childless container is a holder; a single
    // child named "nor" or "nor_mc" is enough to make a button.
    if (box->numChildren() == 0) return ChildKind::Holder;
    for (const char* s : {"nor", "nor_mc"})
        if (box->getChildByName(s)) return ChildKind::Button;
    return ChildKind::Clip;
}

// Buttons and holders are clips too: a table asking for a clip accepts them.
bool kindMatches(ChildKind want, ChildKind got) {
    return want == got || (want == ChildKind::Clip && (got == ChildKind::Button || got == ChildKind::Holder));
}

class Report {
public:
    // Keeps a reference to out, so the vector must outlive the report.
    Report(std::string edition, std::vector<std::string>& out) : edition_(std::move(edition)), out_(out) {}
    void fail(const std::string& symbol, const std::string& child, const std::string& why) {
        out_.push_back(edition_ + ": " + symbol + (child.empty() ? "" : ": child " + child) + ": " + why);
    }

private:
    std::string edition_;
    std::vector<std::string>& out_;
};

void checkLabels(const SymbolContract& contract, const rt::ArtSymbolInfo& info, Report& report) {
    std::set<std::string> seen;
    for (const auto& l : info.labels)
        if (!seen.insert(lower(l.name)).second)
            report.fail(contract.name, "", "labels differ only in case (\"" + l.name + "\")");
    // Each search starts just after the previous match, which enforces order while allowing extra
    // labels in between. With "labA", "labE" wanted and "labE", "labA" in the movie, "labA"
    // matches at index 1, at becomes 2, and "labE" is then found only by the search over all
    // labels: out of order. A failed label leaves at unchanged, so later ones are still checked
    // from the last match.
    size_t at = 0;
    for (const std::string& want : contract.labels) {
        auto it = std::find_if(info.labels.begin() + static_cast<long>(std::min(at, info.labels.size())),
                               info.labels.end(), [&](const auto& l) { return lower(l.name) == lower(want); });
        if (it == info.labels.end()) {
            bool anywhere = std::any_of(info.labels.begin(), info.labels.end(),
                                        [&](const auto& l) { return lower(l.name) == lower(want); });
            report.fail(contract.name, "", "label " + want + (anywhere ? " out of order" : " missing"));
            continue;
        }
        at = static_cast<size_t>(it - info.labels.begin()) + 1;
    }
}

void checkChild(const SymbolContract& contract, const ChildContract& c, const rt::ArtSymbolInfo& info,
                const std::shared_ptr<rt::DisplayObject>& instance, Report& report) {
    const bool nested = c.path.find('.') != std::string::npos;
    std::optional<ChildKind> kind;
    // A first-level child takes its kind from the description, which knows the declared role, but
    // only if it stands on frame 1. Dotted paths, and names the description does not yield, fall
    // back to the instance below.
    if (!nested) {
        auto it = std::find_if(info.children.begin(), info.children.end(),
                               [&](const auto& k) { return k.name == c.path && k.firstFrame == 1; });
        if (it != info.children.end()) kind = kindOf(*it);
    }
    auto found = childAtPath(instance, c.path);
    if (found && !kind) kind = kindOf(*found);
    // Absence is a failure only for required children; optional and forbidden ones simply end
    // here.
    if (!found || !kind) {
        if (c.presence == Presence::Required) report.fail(contract.name, c.path, "missing");
        return;
    }
    if (c.presence == Presence::Forbidden) {
        report.fail(contract.name, c.path, "present, but must not be");
        return;
    }
    if (!kindMatches(c.kind, *kind)) {
        report.fail(contract.name, c.path, std::string("is a ") + kindName(*kind) + ", expected a " + kindName(c.kind));
        return;
    }
    if (c.kind != ChildKind::Text) return;
    auto* field = dynamic_cast<rt::TextField*>(found.get());
    if (!field) return;
    std::string key = rt::artTextKey(*field);
    // An empty contract key is compared like any other, so a field that reports a key where the
    // table has none fails.
    if (key != c.key)
        report.fail(contract.name, c.path, "key \"" + key + "\", expected \"" + c.key + "\"");
    if (c.multiline && !(field->multiline() && field->wordWrap()))
        report.fail(contract.name, c.path, "must break lines (multiline and wrap)");
}

}  // namespace

void collectTextFields(const std::shared_ptr<rt::DisplayObject>& o, const std::string& path,
                       std::vector<std::pair<std::string, rt::TextField*>>& out) {
    if (auto* field = dynamic_cast<rt::TextField*>(o.get())) {
        // The pointers are raw and own nothing, so the caller must hold the root for as long as it
        // uses the list.
        out.push_back({path, field});
        return;
    }
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        // Unnamed children get their index, so a field inside the third, unnamed child of "a_mc"
        // is reported under "a_mc.#2".
        std::string name = c->name().empty() ? "#" + std::to_string(i) : c->name();
        collectTextFields(c, path.empty() ? name : path + "." + name, out);
    }
}

std::string textOverflow(const rt::TextField& field) {
    if (field.text().empty() || textFitsItsBox(field)) return "";
    // Adding 0.5 before the cast rounds these non-negative sizes to whole pixels for the message
    // only; the fit test uses the exact values.
    auto px = [](double v) { return std::to_string(int(v + 0.5)); };
    return "text \"" + field.text() + "\" (" + px(field.textWidth()) + " x " + px(field.textHeight()) +
           ") overflows its " + px(field.fieldWidth()) + " x " + px(field.fieldHeight()) + " box";
}

std::vector<std::string> checkEdition(const rt::ArtMovie& movie, const std::string& edition,
                                      const ContractTable& table) {
    std::vector<std::string> out;
    Report report(edition, out);
    for (const SymbolContract& contract : table) {
        auto info = movie.describe(contract.name);
        if (!info) {
            report.fail(contract.name, "", "not exported");
            continue;
        }
        // Other kinds stop here, since labels and children are only compared on clips.
        if (info->kind != rt::art::SymbolKind::Clip) {
            report.fail(contract.name, "", "is not a clip");
            continue;
        }
        checkLabels(contract, *info, report);
        auto instance = movie.create(contract.name);
        for (const ChildContract& c : contract.children) checkChild(contract, c, *info, instance, report);
    }
    return out;
}

bool textFitsItsBox(const rt::TextField& field) {
    // The text area is the box less the 2 px gutters on each side.
    const double room = 4.0, slack = 0.5;
    // A box 100 px wide takes text up to 96.5 px: 4 for the gutters, with half a pixel of
    // tolerance. Height follows the same rule, and both must hold.
    return field.textWidth() <= field.fieldWidth() - room + slack &&
           field.textHeight() <= field.fieldHeight() - room + slack;
}

std::vector<std::string> checkTextsFit(const rt::ArtMovie& movie, const std::string& edition) {
    std::vector<std::string> out;
    Report report(edition, out);
    for (const std::string& name : movie.definitionNames()) {
        auto info = movie.describe(name);
        if (!info || info->kind != rt::art::SymbolKind::Clip) continue;
        std::vector<std::pair<std::string, rt::TextField*>> fields;
        auto instance = movie.create(name);  // holds the fields while they are measured
        collectTextFields(instance, "", fields);
        for (const auto& [path, field] : fields) {
            const std::string why = textOverflow(*field);
            if (!why.empty()) report.fail(name, path, why);
        }
    }
    return out;
}

std::vector<std::string> checkSameSymbols(const std::map<std::string, std::vector<std::string>>& namesByEdition) {
    std::vector<std::string> out;
    if (namesByEdition.empty()) return out;
    // The union of all editions is the yardstick, so no edition is the reference. If one has
    // "farm" and another "farm" and "fd1", only the first is reported, for "fd1"; a single edition
    // never fails.
    std::set<std::string> all;
    for (const auto& [edition, names] : namesByEdition) all.insert(names.begin(), names.end());
    for (const auto& [edition, names] : namesByEdition) {
        std::set<std::string> have(names.begin(), names.end());
        for (const std::string& n : all)
            if (!have.count(n)) out.push_back(edition + ": " + n + ": not exported, while another edition has it");
    }
    return out;
}

}  // namespace mainart
