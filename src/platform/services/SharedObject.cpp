/*
 * Keeps named documents as encoded blobs in SQLite files. getLocal() finds or builds a document; a
 * new one shares one open database with the others in its file and loads its bytes at once. After
 * that it works in memory until flush() writes it in one transaction. Two process-wide maps of
 * weak pointers give each live name in a file one object and each live path one connection. When a
 * file cannot be used, its database has no connection and the documents live in memory only.
 */
#include "platform/services/SharedObject.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/services/AppFolders.h"
#include "platform/services/Json.h"

namespace fs = std::filesystem;

namespace rt {

// Defined only in this source, so other code cannot build a Key and has to go through getLocal(),
// while make_shared can still call the constructor.
struct SharedObject::Key {};

namespace detail {

// How long an open waits for another process's lock on the database.
int& lockWaitMs() {
    static int ms = 2000;
    return ms;
}

// sqlite3_close_v2 accepts null and, if a statement is still open, puts off the real close until
// that statement is finalized.
struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, SqliteClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// One open database file, shared by the documents that live in it.
class StoreDatabase {
public:
    explicit StoreDatabase(fs::path path) : path_(std::move(path)) { open(); }

    const fs::path& path() const { return path_; }
    bool usable() const { return db_ != nullptr; }
    bool replaced() const { return replaced_; }

    // The stored bytes of a document; nothing when it has none.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) {
        if (!db_) return std::nullopt;
        Stmt st = prepare("SELECT body FROM documents WHERE name = ?1");
        if (!st) return std::nullopt;
        sqlite3_bind_text(st.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            // The blob pointer dies with the statement, so the bytes are copied out. An empty blob
            // gives null and a length of 0, which makes an empty vector, not the nullopt of a
            // missing row.
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), 0));
            const int n = sqlite3_column_bytes(st.get(), 0);
            return std::vector<std::uint8_t>(p, p + n);
        }
        if (rc != SQLITE_DONE) report("read of \"" + name + "\"");
        return std::nullopt;
    }

    // Keeps bytes that could not be decoded, so that nothing is silently lost.
    void keepDamaged(const std::string& name, const std::vector<std::uint8_t>& body) {
        if (!db_) return;
        Stmt st = prepare("INSERT INTO damaged(name, body, found) VALUES(?1, ?2, ?3)");
        if (!st) return;
        sqlite3_bind_text(st.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st.get(), 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st.get(), 3, unixMs());
        if (sqlite3_step(st.get()) != SQLITE_DONE) report("saving the damaged \"" + name + "\"");
    }

    bool write(const std::string& name, const std::vector<std::uint8_t>& body,
               const std::function<void()>& beforeCommit) {
        if (!db_) {
            Log::line("local store: cannot write \"" + name + "\": no usable database at " + path_.string());
            return false;
        }
        // IMMEDIATE takes the write lock here, so waiting for another process happens before any
        // work, and a lock not won in time ends the call with nothing to roll back.
        if (!exec("BEGIN IMMEDIATE")) return false;
        Stmt st = prepare("INSERT OR REPLACE INTO documents(name, body) VALUES(?1, ?2)");
        bool ok = st != nullptr;
        if (ok) {
            sqlite3_bind_text(st.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st.get(), 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st.get()) == SQLITE_DONE;
            if (!ok) report("write of \"" + name + "\"");
        }
        st.reset();
        // The new row is written but not committed here; if the process ends inside the hook, the
        // file keeps the old body.
        if (ok && beforeCommit) beforeCommit();
        if (ok && exec("COMMIT")) return true;
        // Also reached when COMMIT fails; without it the transaction could stay open and the next
        // BEGIN would be refused.
        exec("ROLLBACK");
        return false;
    }

    bool erase(const std::string& name) {
        if (!db_) return false;
        Stmt st = prepare("DELETE FROM documents WHERE name = ?1");
        if (!st) return false;
        sqlite3_bind_text(st.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_DONE) {
            report("delete of \"" + name + "\"");
            return false;
        }
        return true;
    }

private:
    static std::int64_t unixMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

    void report(const std::string& what) {
        Log::line("local store " + path_.string() + ": " + what + " failed: " +
                  (db_ ? sqlite3_errmsg(db_.get()) : "no database"));
    }

    Stmt prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            report(std::string("preparing \"") + sql + "\"");
            return nullptr;
        }
        return Stmt(raw);
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            Log::line("local store " + path_.string() + ": \"" + sql + "\" failed: " + (err ? err : "?"));
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    enum class Opened { Yes, Damaged, Unavailable };

    // Why the last step failed: a file that is not a database, or a damaged
    // one, against anything else (locked by another process, no access, no
    // such folder), which says nothing about the file's contents.
    Opened failure() {
        // The low byte is the primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xff gives 11,
        // SQLITE_CORRUPT, so extended forms count as damage too. Code and message are read before
        // reset() closes the connection that holds them.
        const int code = db_ ? (sqlite3_extended_errcode(db_.get()) & 0xff) : SQLITE_CANTOPEN;
        lastError_ = db_ ? sqlite3_errmsg(db_.get()) : "cannot open";
        db_.reset();
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Opened::Damaged : Opened::Unavailable;
    }

    // Opens and checks the file.
    Opened tryOpen() {
        sqlite3* raw = nullptr;
        // NOMUTEX drops SQLite's own lock on the connection, so two threads must not use one
        // database at the same time.
        const int rc = sqlite3_open_v2(path_.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        // SQLite can hand back a handle even when the open fails; owning it first lets failure()
        // read the error and then close it.
        db_.reset(raw);
        if (rc != SQLITE_OK) return failure();
        sqlite3_busy_timeout(db_.get(), lockWaitMs());
        // A write-ahead log synced at every commit: each flush is durable
        // with one sync, and readers are not locked out by a writer.
        if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")) return failure();
        // quick_check reads every page: a damaged file shows here rather
        // than halfway through a later read.
        Stmt check = prepare("PRAGMA quick_check");
        if (!check) return failure();
        const int step = sqlite3_step(check.get());
        if (step != SQLITE_ROW) {
            // Finalized first, so that the close in failure() takes effect at once, before open()
            // goes on to rename a damaged file.
            check.reset();
            return failure();
        }
        const bool healthy = std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0))) == "ok";
        check.reset();
        if (!healthy) {
            // The check itself ran without an SQLite error, so failure() would call this
            // Unavailable; the result is set by hand.
            lastError_ = "the integrity check failed";
            db_.reset();
            return Opened::Damaged;
        }
        if (!exec("CREATE TABLE IF NOT EXISTS documents(name TEXT PRIMARY KEY, body BLOB NOT NULL)") ||
            !exec("CREATE TABLE IF NOT EXISTS damaged(name TEXT, body BLOB, found INTEGER)"))
            return failure();
        return Opened::Yes;
    }

    void open() {
        std::error_code ec;
        if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
        const Opened opened = tryOpen();
        if (opened == Opened::Yes) return;
        if (!fs::exists(path_, ec)) {
            Log::line("local store: cannot create " + path_.string() + "; documents are kept in memory only");
            return;
        }
        if (opened == Opened::Unavailable) {
            // Nothing says the file is broken: it stays as it is, for the next run.
            Log::line("local store: " + path_.string() + " cannot be opened now (" + lastError_ +
                      "); it is left untouched and documents are kept in memory only");
            return;
        }
        // Set the unreadable file aside (with its journal) and start empty.
        const std::string suffix = ".broken-" + std::to_string(unixMs());
        fs::path aside = path_;
        // With a time of 1000, game.sqlite becomes game.sqlite.broken-1000 and its log
        // game.sqlite.broken-1000-wal, so the names still belong together.
        aside += suffix;
        fs::rename(path_, aside, ec);
        if (ec) {
            Log::line("local store: " + path_.string() + " cannot be read as a database (" + lastError_ +
                      ") nor moved aside (" + ec.message() + "); documents are kept in memory only");
            return;
        }
        // Left in place, an old journal or log would sit beside the new database under the name
        // SQLite looks for.
        for (const char* extra : {"-journal", "-wal", "-shm"}) {
            fs::path side = path_;
            side += extra;
            if (fs::exists(side, ec)) {
                fs::path sideAside = aside;
                sideAside += extra;
                fs::rename(side, sideAside, ec);
            }
        }
        Log::line("local store: " + path_.string() + " cannot be read as a database (" + lastError_ +
                  "); moved aside to " + aside.string() + " and replaced by an empty one");
        replaced_ = true;
        if (tryOpen() != Opened::Yes)
            Log::line("local store: cannot create " + path_.string() + "; documents are kept in memory only");
    }

    fs::path path_;
    DbHandle db_;
    bool replaced_ = false;
    // A copy of the error text, since the connection is already closed when open() logs it.
    std::string lastError_;
};

}  // namespace detail

namespace {

std::function<void()>& commitHook() {
    static std::function<void()> hook;
    return hook;
}

// Open databases and live documents, so that a name maps to one object.
std::map<std::string, std::weak_ptr<detail::StoreDatabase>>& databases() {
    // Weak, so the documents own their database and the last one to go closes it; an expired entry
    // stays until the same path is opened again.
    static std::map<std::string, std::weak_ptr<detail::StoreDatabase>> m;
    return m;
}
std::map<std::pair<std::string, std::string>, std::weak_ptr<SharedObject>>& documents() {
    static std::map<std::pair<std::string, std::string>, std::weak_ptr<SharedObject>> m;
    return m;
}

// Makes one key of different spellings: in /data, saves/../a.sqlite and ./a.sqlite both give
// /data/a.sqlite. It works on the text alone, so a symbolic link and its target give two keys.
std::string keyOf(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal().string();
}

}  // namespace

fs::path SharedObject::defaultDatabase() {
    return AppFolders::storage() / (AppFolders::appId() + ".sqlite");
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    return getLocal(name, defaultDatabase());
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const fs::path& database) {
    const std::string dbKey = keyOf(database);
    auto& docs = documents();
    if (auto it = docs.find({dbKey, name}); it != docs.end()) {
        if (auto live = it->second.lock()) return live;
    }
    std::shared_ptr<detail::StoreDatabase> db;
    if (auto it = databases().find(dbKey); it != databases().end()) db = it->second.lock();
    if (!db) {
        db = std::make_shared<detail::StoreDatabase>(fs::path(dbKey));
        databases()[dbKey] = db;
    }
    auto obj = std::make_shared<SharedObject>(Key{}, name, std::move(db));
    docs[{dbKey, name}] = obj;
    return obj;
}

SharedObject::SharedObject(const Key&, std::string name, std::shared_ptr<detail::StoreDatabase> db)
    : name_(std::move(name)), db_(std::move(db)) {
    load();
}

// Does not flush; changes since the last successful flush() go with the object.
SharedObject::~SharedObject() = default;

void SharedObject::load() {
    auto bytes = db_->read(name_);
    if (!bytes) return;
    auto v = json::decodeBinary(bytes->data(), bytes->size());
    // Bytes that decode to something other than an object count as damaged too.
    if (v && v->isObject()) {
        data_ = std::move(*v);
        return;
    }
    Log::line("local store: document \"" + name_ + "\" in " + db_->path().string() +
              " is damaged; it reads as empty and its bytes are kept in the table \"damaged\"");
    // The original row is not removed; it stays until flush() replaces it or clear() deletes it.
    db_->keepDamaged(name_, *bytes);
}

bool SharedObject::flush() {
    if (!data_.isObject()) {
        // A document is an object of properties; anything else cannot be stored as one.
        Log::line("local store: document \"" + name_ + "\" holds " + data_.debugString().substr(0, 80) +
                  " instead of an object of properties; it is stored as " + "{\"value\": ...}");
        // A bare 5 becomes {"value": 5}, in memory as well as in the file, so a second flush()
        // does not wrap it again.
        Value wrapped = Value::object();
        wrapped["value"] = std::move(data_);
        data_ = std::move(wrapped);
    }
    return db_->write(name_, json::encodeBinary(data_), commitHook());
}

// Takes the row out at once, without a flush(); a flush() right after it stores an empty object as
// a row again.
void SharedObject::clear() {
    data_ = Value::object();
    db_->erase(name_);
}

std::size_t SharedObject::size() const { return json::encodeBinary(data_).size(); }

bool SharedObject::databaseWasReplaced() const { return db_->replaced(); }

void SharedObject::setBeforeCommitHookForTesting(std::function<void()> hook) {
    commitHook() = std::move(hook);
}

// A negative value restores the 2000 ms default; 0 makes databases opened from now on give up at
// once on a locked file.
void SharedObject::setLockWaitForTesting(int ms) { detail::lockWaitMs() = ms < 0 ? 2000 : ms; }

}  // namespace rt
