/*
 * Tests that a SharedObject's document outlives its object, a kill and trouble with the SQLite
 * file that holds it. getLocal() opens a named document from a database path, the test edits
 * data(), and flush() stores it. A live document is shared by name, so tests that want to read
 * back from disk let their pointer go first, by a scope or reset(). For the kill tests a forked
 * child does the flushing and reports over a pipe, and the parent kills it and reads what is left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/SharedObject.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using rt::SharedObject;
using rt::Value;

namespace {

// Gives each test an empty directory with a database path in it, and captures the log. The commit
// hook is static, so TearDown clears it for the next test.
class SharedObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rt-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = dir / "hogpile.sqlite";
    }
    void TearDown() override {
        SharedObject::setBeforeCommitHookForTesting(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir, db;
    testsupport::LogCapture log;
};

// Mixes plain values with awkward ones: null, NaN, a name outside ASCII, a fraction below zero and
// objects inside an array. Indexing farm and then pigs builds a nested object.
Value sampleDocument() {
    Value d = Value::object();
    d["xmlSettings"] = "<settings language='fr'/>";
    d["volume"] = 0.75;
    d["fullScreen"] = true;
    d["nothing"] = nullptr;
    d["odd"] = std::nan("");
    d["players"] = Value::array({Value::object({{"name", "Ellie"}, {"best", 1200}}),
                                 Value::object({{"name", "\xC3\x89lise"}, {"best", -3.5}})});
    d["farm"]["pigs"] = 3;
    d["farm"]["state"] = "T0000000000000000";
    return d;
}

// A document whose every text is one character repeated: a torn write
// would show as a mix of two characters or a wrong length.
Value generation(int n) {
    Value d = Value::object();
    d["gen"] = n;
    // n picks the letter: 1 gives b, 2 gives c, 26 gives a again.
    d["payload"] = std::string(400000, static_cast<char>('a' + n % 26));
    for (int i = 0; i < 50; ++i) d["k" + std::to_string(i)] = n;
    return d;
}

// Takes the generation number from the document itself and checks that all the rest agrees with
// it.
void expectWholeGeneration(const Value& d, int atLeast) {
    ASSERT_TRUE(d.get("gen"));
    const int g = static_cast<int>(d.get("gen")->asNumber());
    EXPECT_GE(g, atLeast);
    EXPECT_EQ(d.get("payload")->asString(), std::string(400000, static_cast<char>('a' + g % 26)));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(d.get("k" + std::to_string(i))->asNumber(), g);
}

}  // namespace

TEST_F(SharedObjectTest, PropertiesSurviveAFlushAndAReopen) {
    {
        auto so = SharedObject::getLocal("HogpileSettings", db);
        EXPECT_TRUE(so->data().isObject());
        EXPECT_EQ(so->data().size(), 0u);
        so->data() = sampleDocument();
        ASSERT_TRUE(so->flush());
        EXPECT_EQ(SharedObject::getLocal("HogpileSettings", db).get(), so.get())
            << "a live document is shared by name";
    }
    auto again = SharedObject::getLocal("HogpileSettings", db);
    // Built anew for the comparison; it holds a NaN, so Value must count two NaNs as equal for
    // this to pass.
    EXPECT_EQ(again->data(), sampleDocument());
    // In the order sampleDocument() sets them: the order of first setting has to survive storage
    // as well.
    const std::vector<std::string> names = {"xmlSettings", "volume", "fullScreen", "nothing", "odd", "players", "farm"};
    EXPECT_EQ(again->propertyNames(), names);
    EXPECT_TRUE(std::isnan(again->data().get("odd")->asNumber()));

    // Other documents of the same database are apart.
    auto other = SharedObject::getLocal("hogpile.applocalcache", db);
    EXPECT_EQ(other->data().size(), 0u);
}

TEST_F(SharedObjectTest, ClearDeletesTheStoredDocument) {
    {
        auto so = SharedObject::getLocal("doc", db);
        so->data()["a"] = 1;
        ASSERT_TRUE(so->flush());
        // No flush() is called after this: the reopen below shows that the stored copy is gone
        // too.
        so->clear();
        EXPECT_EQ(so->data().size(), 0u);
    }
    EXPECT_EQ(SharedObject::getLocal("doc", db)->data().size(), 0u);
}

TEST_F(SharedObjectTest, AKillInsideAFlushLeavesTheOldDocument) {
    {
        auto so = SharedObject::getLocal("doc", db);
        so->data() = generation(1);
        ASSERT_TRUE(so->flush());
    }
    // The child writes one byte when it stands in the hook; until then the parent's read blocks.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Set after the fork, so the hook exists in the child only. It never returns, so flush()
        // cannot reach its commit.
        SharedObject::setBeforeCommitHookForTesting([&] {
            // The new document is written and not yet committed: say so, wait to be killed.
            (void)!::write(ready[1], "x", 1);
            for (;;) ::pause();
        });
        auto so = SharedObject::getLocal("doc", db);
        so->data() = generation(2);
        so->flush();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    // Gives 0 and fails the test if the child ends before the hook, as the parent's copy of the
    // write end is closed.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that got past flush() would have left through _exit and fail here.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto so = SharedObject::getLocal("doc", db);
    expectWholeGeneration(so->data(), 1);
    EXPECT_EQ(so->data().get("gen")->asNumber(), 1);
    EXPECT_FALSE(so->databaseWasReplaced());
}

TEST_F(SharedObjectTest, AKillBetweenFlushesLeavesTheLastFlushedDocument) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(acks[0]);
        auto so = SharedObject::getLocal("doc", db);
        // Each byte goes out only after its flush succeeded, so a generation the parent has read
        // about is stored.
        for (int n = 1;; ++n) {
            so->data() = generation(n);
            if (!so->flush()) ::_exit(1);
            unsigned char b = static_cast<unsigned char>(n);
            (void)!::write(acks[1], &b, 1);
        }
    }
    ::close(acks[1]);
    unsigned char last = 0;
    // last ends as 3. The child runs on meanwhile and may have stored a later generation, which is
    // why 3 is only the lower bound.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(::read(acks[0], &last, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(acks[0]);

    auto so = SharedObject::getLocal("doc", db);
    expectWholeGeneration(so->data(), last);
}

TEST_F(SharedObjectTest, AnUnreadableDatabaseIsSetAsideAndReplaced) {
    const std::string garbage = "this is not a database, just bytes\n" + std::string(8192, '\x5a');
    { std::ofstream(db, std::ios::binary) << garbage; }
    auto so = SharedObject::getLocal("doc", db);
    EXPECT_TRUE(so->databaseWasReplaced());
    EXPECT_EQ(so->data().size(), 0u);
    EXPECT_TRUE(log.contains("moved aside")) << ::testing::PrintToString(log.lines);

    // The unreadable file is kept, byte for byte, beside the new one.
    int asideCount = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The set-aside file's name goes on after this prefix, so only the start is compared.
        if (entry.path().filename().string().rfind("hogpile.sqlite.broken-", 0) != 0) continue;
        ++asideCount;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, garbage);
    }
    EXPECT_EQ(asideCount, 1);

    so->data()["a"] = "fresh";
    ASSERT_TRUE(so->flush());
    // Lets the live document go, so the next getLocal() reads the file.
    so.reset();
    EXPECT_EQ(SharedObject::getLocal("doc", db)->data().get("a")->asString(), "fresh");
}

TEST_F(SharedObjectTest, ALockedDatabaseIsLeftUntouched) {
    // Another process (here another connection) holds the database locked
    // while this one opens it: that is no reason to set a sound file aside.
    {
        auto so = SharedObject::getLocal("doc", db);
        so->data()["keep"] = "me";
        ASSERT_TRUE(so->flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // No waiting for locks, so the refusals below come at once.
    SharedObject::setLockWaitForTesting(0);
    // A writer in the middle of its transaction: the write-ahead log lets
    // this process read the last committed document, and its own flush is
    // refused rather than overwriting the other's.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto so = SharedObject::getLocal("doc", db);
        EXPECT_FALSE(so->databaseWasReplaced());
        ASSERT_TRUE(so->data().get("keep"));
        EXPECT_EQ(so->data().get("keep")->asString(), "me");
        // Changes this object's data alone; the scope ends without it having been stored.
        so->data()["keep"] = "overwritten";
        EXPECT_FALSE(so->flush()) << "the lock holder's document must not be replaced";
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    // A process that keeps the whole file to itself: nothing can be read,
    // and the document read as empty must not replace the stored one.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto so = SharedObject::getLocal("doc", db);
        EXPECT_FALSE(so->databaseWasReplaced());
        EXPECT_EQ(so->data().size(), 0u);
        so->data()["keep"] = "overwritten";
        EXPECT_FALSE(so->flush()) << "a document read as empty must not replace the stored one";
    }
    SharedObject::setLockWaitForTesting(-1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(log.contains("left untouched")) << ::testing::PrintToString(log.lines);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    // Neither overwritten value got in, and the first flush's text is read once the locks are
    // gone.
    EXPECT_EQ(SharedObject::getLocal("doc", db)->data().get("keep")->asString(), "me");
}

TEST_F(SharedObjectTest, ADamagedDocumentReadsEmptyAndItsBytesAreKept) {
    {
        auto so = SharedObject::getLocal("doc", db);
        so->data()["a"] = 1;
        ASSERT_TRUE(so->flush());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // Goes behind SharedObject's back with plain SQL, so it depends on the table documents and its
    // columns name and body.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE documents SET body = x'ff00ff' WHERE name = 'doc'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    auto so = SharedObject::getLocal("doc", db);
    EXPECT_EQ(so->data().size(), 0u);
    EXPECT_TRUE(log.contains("is damaged"));
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The bytes are already in the table damaged after getLocal(), with no flush. hex() prints in
    // upper case, hence FF00FF for x'ff00ff'.
    sqlite3_prepare_v2(raw, "SELECT hex(body) FROM damaged WHERE name = 'doc'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "FF00FF");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(SharedObjectTest, ADocumentReplacedByAPlainValueIsKeptUnderAProperty) {
    {
        auto so = SharedObject::getLocal("doc", db);
        // Assigns over the whole object. flush() still succeeds, and the reopened document is an
        // object with the text under value.
        so->data() = Value("just text");
        ASSERT_TRUE(so->flush());
        EXPECT_TRUE(log.contains("instead of an object"));
    }
    auto so = SharedObject::getLocal("doc", db);
    EXPECT_EQ(so->data(), Value::object({{"value", "just text"}}));
}
