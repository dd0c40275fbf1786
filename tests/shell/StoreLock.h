#pragma once
// Another process's hold on the local store's database, as the settings
// tests need it: an exclusive lock taken by a connection of its own, until
// released or destroyed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace shelltest {

class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& database) {
        EXPECT_EQ(sqlite3_open(database.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace shelltest
