#pragma once
// Creates main-art symbols by class name, as the shell's lookups do, and
// runs what constructing a symbol class does: the registration of its keyed
// text fields with the string-table component, and for the root the
// registration of the string tables. A registration never changes a text
// on screen (the component's tables are never loaded).
//
// A required child that the movie lacks is traced once per symbol and
// child ("Main art: <symbol> has no <child>") and left out; the creator
// finds null where it looks and goes on.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/art/ArtMovie.h"
#include "platform/services/StringTableComponent.h"
#include "screens/main/MainArtContract.h"

namespace mainart {

// The root's registration: default language "en", one table path per
// language (Dutch under "nl"), automatic replacement off.
void registerStringTables(rt::StringTableComponent& component);

// One field's registration, in three steps: a field that does not exist yet
// is registered by its parent and instance name; else, when the tables are
// loaded, its plain text is set from them; else the field itself is
// registered.
void registerField(rt::StringTableComponent& component, const std::string& key,
                   const std::shared_ptr<rt::DisplayObject>& field, const std::shared_ptr<rt::DisplayObject>& parent,
                   const std::string& instanceName);

// Which movie a factory serves: its contract lookup, its root symbol, the
// stem of its string tables ("hogpile_LRG" gives "de/hogpile_LRG_de.xml")
// and the name its traces carry. The farm art has its own (screens/farm).
struct ArtSpace {
    const SymbolContract* (*find)(const std::string& symbol);
    const char* rootName;
    const char* tableStem;
    const char* traceName;
};
// The main art's: mainArtTables(), "MainArtRoot", "hogpile_LRG", "Main art".
const ArtSpace& mainArtSpace();

// The root's registration with the given table stem.
void registerStringTables(rt::StringTableComponent& component, const std::string& tableStem);

class MainArtFactory {
public:
    MainArtFactory(std::shared_ptr<const rt::ArtMovie> movie, rt::StringTableComponent& component);
    MainArtFactory(std::shared_ptr<const rt::ArtMovie> movie, rt::StringTableComponent& component,
                   const ArtSpace& space);

    // A new instance of the named symbol with its fields registered, or null
    // when the movie does not export it (traced once).
    std::shared_ptr<rt::DisplayObject> create(const std::string& name);
    // Runs what constructing the named symbol does on an instance made
    // elsewhere: the root the movie's loader makes, a class's own instance.
    void registerCreated(const std::string& name, const std::shared_ptr<rt::DisplayObject>& symbol);

    const std::shared_ptr<const rt::ArtMovie>& movie() const { return movie_; }

private:
    void registerFields(const SymbolContract& contract, const std::shared_ptr<rt::DisplayObject>& symbol);
    void traceOnce(const std::string& symbol, const std::string& what);

    std::shared_ptr<const rt::ArtMovie> movie_;
    rt::StringTableComponent& component_;
    const ArtSpace& space_;
    std::set<std::pair<std::string, std::string>> traced_;
};

// The child at a dotted path below `from` ("winDlg_mc.farm_mBtn"), or null;
// *parent is the deepest container reached and *last the final name.
std::shared_ptr<rt::DisplayObject> childAtPath(const std::shared_ptr<rt::DisplayObject>& from, const std::string& path,
                                               std::shared_ptr<rt::DisplayObject>* parent = nullptr,
                                               std::string* last = nullptr);

}  // namespace mainart
