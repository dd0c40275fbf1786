/*
 * Picks walk sprites by heading and answers contract lookups by symbol name. The farm's separate
 * tables are copied into one joined table, the dual-screen forms get a second one, and the lookup
 * keeps a map of pointers into both. Each is a function-local static, built on first use.
 */
#include "screens/farm/FarmArtContract.h"

#include <cmath>
#include <initializer_list>
#include <map>

namespace farmart {

const char* walkSpriteFor(double r) {
    if (!std::isfinite(r)) return "aa";
    struct Sector {
        double from;
        const char* sprite;
    };
    // Lower bounds included, upper excluded, from the top down.
    static const Sector sectors[] = {{157, "aa"},  {125, "bb"},  {107, "cc"},  {95, "dd"},   {85, "ee"},
                                     {73, "ff"},   {55, "gg"},   {23, "hh"},   {-23, "ii"},  {-55, "jj"},
                                     {-73, "kk"},  {-85, "ll"},  {-95, "mm"},  {-107, "nn"}, {-125, "oo"},
                                     {-157, "pp"}, {-180, "aa"}};
    if (r >= 180 || r < -180) return "aa";
    // Bounds descend, so the first one not above r wins: 23 gives "hh", 22.9 falls through to
    // "ii". Headings are not wrapped, so 190 has already returned "aa" above.
    for (const Sector& s : sectors)
        if (r >= s.from) return s.sprite;
    return "aa";
}

namespace {

ContractTable joined(std::initializer_list<const ContractTable*> parts) {
    ContractTable t;
    for (const ContractTable* part : parts) t.insert(t.end(), part->begin(), part->end());
    return t;
}

}  // namespace

const ContractTable& farmArtTables() {
    static const ContractTable all = joined({&poolTable(), &barsTable(), &dialogsTable(), &villageTable()});
    return all;
}

const ContractTable& dualOnlyTables() {
    static const ContractTable t = [] {
        ContractTable d;
        for (const char* lang : {"DE", "FR", "NE"}) d.push_back(poolScreenContract(std::string("farm") + lang, false));
        for (const char* lang : {"DE", "FR", "NE"}) d.push_back(barContract(std::string("farm_ui") + lang, false));
        return d;
    }();
    return t;
}

const SymbolContract* findFarmContract(const std::string& symbol) {
    // The map holds addresses of table elements, which stay valid because both tables are static
    // and const. A name present in both would resolve to the dual-only entry, inserted last.
    static const std::map<std::string, const SymbolContract*> index = [] {
        std::map<std::string, const SymbolContract*> m;
        for (const SymbolContract& s : farmArtTables()) m[s.name] = &s;
        for (const SymbolContract& s : dualOnlyTables()) m[s.name] = &s;
        return m;
    }();
    auto it = index.find(symbol);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace farmart
