#pragma once
// The settings document in the platform's local store: the store
// "HogpileSettings", property "xmlSettings". A store without that property
// holds the older layout, one property per key, which reads as it stands.
//
// Nothing the store holds is ever lost to a bad read: a text that is no
// settings document (it does not parse, or its root is not "settings") is
// kept aside verbatim in the property "xmlSettingsUnreadable" (a list,
// oldest first) and logged, and reading starts from an empty object; only
// then may a later save replace it. A write the store refuses is logged and
// reported as not done; the caller's next save writes the whole document
// again.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/Value.h"

namespace rt { class SharedObject; }

namespace hpsettings {

class SettingsStore {
public:
    static constexpr const char* kStoreName = "HogpileSettings";
    static constexpr const char* kDocumentProperty = "xmlSettings";
    static constexpr const char* kKeptAsideProperty = "xmlSettingsUnreadable";

    // The store in the application's database, opened on first use.
    SettingsStore();
    // The store in a chosen database file.
    explicit SettingsStore(std::filesystem::path database);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The settings object the store holds: its document, or the older layout.
    rt::Value read();
    // The settings object of a document text kept elsewhere (`source` names
    // where, for the log). An empty text is an empty object; a text that is
    // no settings document is kept aside here and gives an empty object.
    rt::Value decode(const rt::Value& text, std::string_view source);

    // Stores the document text. False, with a log line, when the store refused.
    bool write(const std::string& text);
    // True once every text kept aside is on disk: a document kept elsewhere
    // may be replaced only then.
    bool keptAsideIsStored();
    // Empties the store, the texts kept aside included.
    void clear();

    // The texts kept aside, oldest first (an empty list when none).
    rt::Value keptAside();

private:
    rt::SharedObject& store();
    void keepAside(const rt::Value& unreadable, std::string_view source, const std::string& why);

    std::optional<std::filesystem::path> database_;
    std::shared_ptr<rt::SharedObject> store_;
    bool asideUnstored_ = false;
};

}  // namespace hpsettings
