#pragma once
// Named persistent documents of properties, kept like the runtime's local
// shared objects: getLocal(name) gives the document, data() its properties
// (texts, numbers, Booleans, lists, nested objects), flush() writes it.
//
// All documents of an application live in one SQLite database,
// <storage folder>/<app id>.sqlite, one row per document. A flush writes
// the whole document in one transaction, so a crash or a kill during a
// flush leaves the old or the new document, never a mix. A file that is
// not a readable database (or fails its integrity check) is reported in
// the log, moved aside (renamed with a ".broken-<time>" suffix, never
// deleted) and replaced by an empty one. A database that cannot be opened
// for any other reason (another process holds it locked past the wait, no
// access) is left untouched: its documents read empty and stay in memory
// for this run, and flushes fail with a log line.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Value.h"

namespace rt {

namespace detail { class StoreDatabase; }

class SharedObject {
public:
    // The document of that name in the application's database. While a
    // document object is alive, the same name gives the same object.
    static std::shared_ptr<SharedObject> getLocal(const std::string& name);
    // The same in a chosen database file (tests, tools).
    static std::shared_ptr<SharedObject> getLocal(const std::string& name,
                                                  const std::filesystem::path& database);
    // The application's database file.
    static std::filesystem::path defaultDatabase();

    ~SharedObject();
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    const std::string& name() const { return name_; }
    // The properties; always an object.
    Value& data() { return data_; }
    const Value& data() const { return data_; }
    std::vector<std::string> propertyNames() const { return data_.keys(); }

    // Writes the whole document now. False (with a log line) when the
    // database refused the write; the document in memory stays as it is.
    bool flush();
    // Empties the document and deletes it from the database.
    void clear();
    // Bytes of the document's stored form.
    std::size_t size() const;
    // True when opening found the database unreadable and replaced it.
    bool databaseWasReplaced() const;

    // Fault injection for tests: called inside a flush's transaction after
    // the document is written and before the commit.
    static void setBeforeCommitHookForTesting(std::function<void()> hook);
    // How long opening waits for another process's lock (default 2000 ms;
    // a negative value restores it).
    static void setLockWaitForTesting(int ms);

    struct Key;  // construction only through getLocal
    SharedObject(const Key&, std::string name, std::shared_ptr<detail::StoreDatabase> db);

private:
    void load();

    std::string name_;
    std::shared_ptr<detail::StoreDatabase> db_;
    Value data_ = Value::object();
};

}  // namespace rt
