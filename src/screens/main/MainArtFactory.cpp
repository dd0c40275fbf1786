/*
 * Creates art symbols from a movie and registers their keyed text fields as the contract directs.
 * create makes the instance and hands it to registerCreated, which sets up the string tables if
 * the symbol is the root and then goes through its contract. Each child is looked up by path, and
 * the keyed texts go on to registerField. A missing symbol or required child is logged and does
 * not stop the work.
 */
#include "screens/main/MainArtFactory.h"

#include "platform/core/Container.h"
#include "platform/core/Log.h"
#include "platform/text/TextField.h"

namespace mainart {

void registerStringTables(rt::StringTableComponent& component, const std::string& tableStem) {
    component.setDefaultLanguage("en");
    for (const char* lang : {"de", "en", "es", "fr", "nl"})
        component.addTablePath(lang, std::string(lang) + "/" + tableStem + "_" + lang + ".xml");
    component.setAutomaticReplacement(false);
}

void registerStringTables(rt::StringTableComponent& component) { registerStringTables(component, "hogpile_LRG"); }

const ArtSpace& mainArtSpace() {
    // A factory keeps only a reference to its space, so this object has static lifetime.
    static const ArtSpace space{&findContract, "MainArtRoot", "hogpile_LRG", "Main art"};
    return space;
}

void registerField(rt::StringTableComponent& component, const std::string& key,
                   const std::shared_ptr<rt::DisplayObject>& field, const std::shared_ptr<rt::DisplayObject>& parent,
                   const std::string& instanceName) {
    if (!field) {
        component.registerByName(key, parent, instanceName);
        return;
    }
    if (component.isLoaded()) {
        // With the tables loaded the text is set at once and nothing is registered; a field that
        // is not a TextField is left as it is.
        if (auto* text = dynamic_cast<rt::TextField*>(field.get())) text->setText(component.getString(key));
        return;
    }
    component.registerField(key, field);
}

std::shared_ptr<rt::DisplayObject> childAtPath(const std::shared_ptr<rt::DisplayObject>& from, const std::string& path,
                                               std::shared_ptr<rt::DisplayObject>* parent, std::string* last) {
    if (!parent && !last) {
        auto* box = dynamic_cast<const rt::Container*>(from.get());
        return box ? box->getChildByPath(path) : nullptr;
    }
    // The walk by hand, to tell where it stopped.
    std::shared_ptr<rt::DisplayObject> at = from;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Both are set before each lookup, so after a failed step they tell which object was
        // searched and which name it lacked: for "winDlg_mc.farm_mBtn" with winDlg_mc present but
        // no button in it, parent is winDlg_mc and last is "farm_mBtn".
        if (parent) *parent = at;
        if (last) *last = name;
        auto* box = dynamic_cast<rt::Container*>(at.get());
        std::shared_ptr<rt::DisplayObject> next = box ? box->getChildByName(name) : nullptr;
        if (!next || dot == std::string::npos) return next;
        at = next;
        start = dot + 1;
    }
}

MainArtFactory::MainArtFactory(std::shared_ptr<const rt::ArtMovie> movie, rt::StringTableComponent& component)
    : MainArtFactory(std::move(movie), component, mainArtSpace()) {}

MainArtFactory::MainArtFactory(std::shared_ptr<const rt::ArtMovie> movie, rt::StringTableComponent& component,
                               const ArtSpace& space)
    : movie_(std::move(movie)), component_(component), space_(space) {}

std::shared_ptr<rt::DisplayObject> MainArtFactory::create(const std::string& name) {
    std::shared_ptr<rt::DisplayObject> symbol = movie_ ? movie_->create(name) : nullptr;
    if (!symbol) {
        traceOnce(name, "");
        return nullptr;
    }
    registerCreated(name, symbol);
    return symbol;
}

void MainArtFactory::registerCreated(const std::string& name, const std::shared_ptr<rt::DisplayObject>& symbol) {
    if (!symbol) return;
    // The root's language and table paths are set before its own fields are registered.
    if (name == space_.rootName) registerStringTables(component_, space_.tableStem);
    if (const SymbolContract* contract = space_.find(name)) registerFields(*contract, symbol);
}

void MainArtFactory::registerFields(const SymbolContract& contract, const std::shared_ptr<rt::DisplayObject>& symbol) {
    for (const ChildContract& c : contract.children) {
        std::shared_ptr<rt::DisplayObject> parent;
        std::string last;
        auto found = childAtPath(symbol, c.path, &parent, &last);
        // An absent child that is Optional or Forbidden is not logged. A keyed text that is absent
        // still goes to registerField, which then registers it by parent and name.
        if (!found && c.presence == Presence::Required) traceOnce(contract.name, c.path);
        if (c.kind == ChildKind::Text && !c.key.empty()) registerField(component_, c.key, found, parent, last);
    }
}

void MainArtFactory::traceOnce(const std::string& symbol, const std::string& what) {
    // insert reports false for a pair already in the set, so a repeat within this factory logs
    // nothing; an empty what stands for the whole symbol.
    if (!traced_.insert({symbol, what}).second) return;
    if (what.empty())
        rt::Log::line(std::string(space_.traceName) + ": no symbol \"" + symbol + "\" in " +
                      (movie_ ? movie_->label() : std::string("no movie")));
    else
        rt::Log::line(std::string(space_.traceName) + ": " + symbol + " has no " + what + "; left out");
}

}  // namespace mainart
