#pragma once
// The string-table component with which art clip classes register their
// text fields. Nothing ever loads its tables: it keeps the default
// language, the table paths and the registrations, answers "not loaded"
// and gives an empty string for every key. Registrations are kept
// opaquely (weakly for objects), so the component never keeps a clip alive.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class StringTableComponent {
public:
    struct FieldRegistration {
        std::string key;
        std::weak_ptr<void> field;        // the field itself, or
        std::weak_ptr<void> parent;       // its parent and
        std::string instanceName;         // its instance name, when it does not exist yet
    };

    // The current context's component.
    static StringTableComponent& instance();

    void setDefaultLanguage(std::string lang) { defaultLanguage_ = std::move(lang); }
    const std::string& defaultLanguage() const { return defaultLanguage_; }
    void addTablePath(const std::string& lang, std::string path) { tablePaths_[lang] = std::move(path); }
    const std::map<std::string, std::string>& tablePaths() const { return tablePaths_; }
    void setAutomaticReplacement(bool on) { automaticReplacement_ = on; }
    bool automaticReplacement() const { return automaticReplacement_; }

    bool isLoaded() const { return false; }
    std::string getString(const std::string&) const { return std::string(); }

    void registerField(const std::string& key, std::weak_ptr<void> field);
    void registerByName(const std::string& key, std::weak_ptr<void> parent, std::string instanceName);
    // Registrations whose objects are still alive.
    std::vector<FieldRegistration> registrations() const;
    void clear();

private:
    std::string defaultLanguage_;
    std::map<std::string, std::string> tablePaths_;
    bool automaticReplacement_ = true;
    void prune() const;
    void pruneWhenGrown();
    mutable std::vector<FieldRegistration> registrations_;
    std::size_t pruneAt_ = 256;
};

}  // namespace rt
