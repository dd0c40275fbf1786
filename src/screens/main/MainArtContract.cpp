/*
 * Joins the per-screen contract tables into one list and finds a symbol's contract in it by name.
 * Both the joined list and the name index are built on first use and then kept, and the first
 * lookup builds the list if nothing else has. The two small builders fill in one child entry each,
 * leaving the members they do not take at their defaults.
 */
#include "screens/main/MainArtContract.h"

#include <initializer_list>
#include <map>

namespace mainart {

const char* kindName(ChildKind k) {
    switch (k) {
        case ChildKind::Text: return "text field";
        case ChildKind::Button: return "button";
        case ChildKind::Holder: return "holder";
        case ChildKind::Clip: return "clip";
        case ChildKind::Drawing: return "drawing";
    }
    return "?";
}

ChildContract textChild(std::string path, std::string key, bool multiline) {
    ChildContract c;
    c.path = std::move(path);
    c.kind = ChildKind::Text;
    c.key = std::move(key);
    c.multiline = multiline;
    return c;
}

ChildContract child(std::string path, ChildKind kind, Presence presence) {
    ChildContract c;
    c.path = std::move(path);
    c.kind = kind;
    c.presence = presence;
    return c;
}

const ContractTable& mainArtTables() {
    // Screens append their tables here as they are drawn.
    static const ContractTable all = [] {
        ContractTable t;
        // One table a line, so screens drawn side by side append without
        // touching each other's lines.
        const std::initializer_list<const ContractTable*> parts = {
            &captionTable(),
            &playScreenTable(),
            &dialogsTable(),
            &boxesTable(),
            &welcomeTable(),
            &winnerTable(),
            &pigTable(),
            &profilesTable(),
            &statsTable(),
            &vendorTable(),
            &tutorialTable(),
        };
        // Copies the entries in the order of the list above, which decides between entries of the
        // same name in findContract.
        for (const ContractTable* part : parts) t.insert(t.end(), part->begin(), part->end());
        return t;
    }();
    return all;
}

const SymbolContract* findContract(const std::string& symbol) {
    static const std::map<std::string, const SymbolContract*> index = [] {
        std::map<std::string, const SymbolContract*> m;
        // The index points into the joined table, so that table must not change once built; for a
        // name listed twice the later entry wins.
        for (const SymbolContract& s : mainArtTables()) m[s.name] = &s;
        return m;
    }();
    auto it = index.find(symbol);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace mainart
