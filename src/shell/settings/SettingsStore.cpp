/*
 * Loads and saves the settings document in a platform shared object, which store() opens on first
 * use and the other methods share. read() takes the document property, or the older layout if
 * there is none, and decode() turns text into settings, handing what it cannot read to
 * keepAside(). asideUnstored_ remembers that a kept text may not be on disk yet; since it lies in
 * the same store as the document, any successful flush settles it.
 */
#include "shell/settings/SettingsStore.h"

#include "platform/core/Log.h"
#include "platform/services/SharedObject.h"
#include "shell/settings/SettingsDocument.h"

namespace hpsettings {

SettingsStore::SettingsStore() = default;
SettingsStore::SettingsStore(std::filesystem::path database) : database_(std::move(database)) {}
SettingsStore::~SettingsStore() = default;

rt::SharedObject& SettingsStore::store() {
    if (!store_)
        store_ = database_ ? rt::SharedObject::getLocal(kStoreName, *database_) : rt::SharedObject::getLocal(kStoreName);
    return *store_;
}

rt::Value SettingsStore::read() {
    const rt::Value& data = store().data();
    if (const rt::Value* document = data.get(kDocumentProperty)) {
        const rt::Value text = *document;  // keeping it aside changes the store's properties
        return decode(text, std::string("the local store's \"") + kDocumentProperty + "\"");
    }
    // The older layout: every property is a key.
    rt::Value settings = rt::Value::object();
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The kept-aside list can exist in a store of the older layout too, because decode() also
        // takes texts from elsewhere; it must not turn into a setting.
        if (data.keyAt(i) == kKeptAsideProperty) continue;
        settings[data.keyAt(i)] = data.valueAt(i);
    }
    return settings;
}

rt::Value SettingsStore::decode(const rt::Value& text, std::string_view source) {
    // Null, empty or blank text has nothing worth keeping, so it gives an empty object without a
    // log line.
    if (text.isNull() || (text.isString() && withoutSurroundingSpace(text.asString()).empty())) return rt::Value::object();
    if (!text.isString()) {
        keepAside(text, source, "it is no text");
        return rt::Value::object();
    }
    DecodedSettings decoded = settingsFromXML(text.asString());
    if (decoded) return std::move(*decoded.settings);
    keepAside(text, source, decoded.error);
    return rt::Value::object();
}

void SettingsStore::keepAside(const rt::Value& unreadable, std::string_view source, const std::string& why) {
    rt::Value& data = store().data();
    // Indexing creates the property when it is missing; the null found then is replaced by an
    // empty list below.
    rt::Value& kept = data[kKeptAsideProperty];
    if (!kept.isArray()) {
        // Something else under our name is kept too, as the first entry.
        rt::Value earlier = std::move(kept);
        kept = rt::Value::array();
        if (!earlier.isNull()) kept.push_back(std::move(earlier));
    }
    bool known = false;
    // A text already in the list is not added again, so reading the same bad document at each
    // start does not make the list grow.
    for (const rt::Value& k : kept.items()) known = known || k == unreadable;
    if (known) {
        rt::Log::line("settings: " + std::string(source) + " is still no settings document (" + why +
                      "); it was kept aside before; starting from the defaults");
    } else {
        kept.push_back(unreadable);
        rt::Log::line("settings: " + std::string(source) + " is no settings document (" + why + "); its text (" +
                      std::to_string(unreadable.toText().size()) + " bytes) is kept aside in \"" +
                      kKeptAsideProperty + "\"; starting from the defaults");
    }
    // Set for a known text as well, since an earlier flush may have failed. The result of the
    // attempt can be ignored here because the flag keeps it.
    asideUnstored_ = true;
    keptAsideIsStored();
}

// This does more than ask: while a kept text is outstanding, each call tries the flush again, and
// the flag stays set until one succeeds.
bool SettingsStore::keptAsideIsStored() {
    if (!asideUnstored_) return true;
    if (store().flush()) {
        asideUnstored_ = false;
        return true;
    }
    rt::Log::line(std::string("settings: the text kept aside in \"") + kKeptAsideProperty +
                  "\" could not be stored yet; it is tried again with the next save");
    return false;
}

bool SettingsStore::write(const std::string& text) {
    rt::SharedObject& so = store();
    // Replaces this property alone; the kept-aside list and any properties of the older layout
    // stay, but read() uses the document from now on.
    so.data()[kDocumentProperty] = text;
    if (so.flush()) {
        // The flush stores the whole object, so texts kept aside went to disk with it.
        asideUnstored_ = false;
        return true;
    }
    rt::Log::line("settings: the local store refused the settings (" + std::to_string(text.size()) +
                  " bytes); they are not saved and are written again with the next save");
    return false;
}

void SettingsStore::clear() {
    store().clear();
    // The kept texts are gone as well, so none is left waiting for a flush.
    asideUnstored_ = false;
}

rt::Value SettingsStore::keptAside() {
    // Looks up with get() because indexing would create the property. A value there that is not a
    // list counts as none.
    const rt::Value* kept = store().data().get(kKeptAsideProperty);
    return kept && kept->isArray() ? *kept : rt::Value::array();
}

}  // namespace hpsettings
