// The settings document in the local store: where it is kept, the older
// layout, an unreadable document kept aside, refused writes, and a second
// process reading what the first saved.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/services/SharedObject.h"
#include "platform/services/Value.h"
#include "shell/settings/SettingsDocument.h"
#include "shell/settings/SettingsStore.h"
#include "shell/StoreLock.h"
#include "shell/ValuePrinting.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using hpsettings::SettingsStore;
using shelltest::StoreLock;
using rt::SharedObject;
using rt::Value;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep the folders of tests running side by side apart.
        // It is emptied first in case an earlier run left something behind.
        dir = fs::temp_directory_path() /
              ("hp-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = dir / "hogpile.sqlite";
    }
    void TearDown() override {
        // The lock wait is a static setting shared by the whole process, so a test that set it to
        // 0 must not pass that on to the next.
        SharedObject::setLockWaitForTesting(-1);
        fs::remove_all(dir);
    }

    // The store's properties as another reader finds them on disk (no
    // document object of this name may be alive).
    Value onDisk() { return SharedObject::getLocal(SettingsStore::kStoreName, db)->data(); }
    void putOnDisk(const Value& properties) {
        // The object lives only until this helper returns, so a store opened afterwards finds
        // these properties in the file. Assigning the data replaces all earlier properties.
        auto so = SharedObject::getLocal(SettingsStore::kStoreName, db);
        so->data() = properties;
        ASSERT_TRUE(so->flush());
    }

    // Rows of the settings store in the database file, read past the store's own objects.
    int storedRows() {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM documents WHERE name = 'HogpileSettings'", -1, &st, nullptr);
        // A query that fails gives -1, so a missing table or an unreadable file cannot pass for a
        // count of 0.
        const int rows = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return rows;
    }

    fs::path dir, db;
    testsupport::LogCapture log;
};

// Every value is a text, because numbers would read back as texts and the result could then not be
// compared directly with this sample.
Value sample() {
    Value s = Value::object();
    s["language"] = "ne";
    s["Big%20AlpigsString"] = "T0000002000000110";
    s["2nd@x*+/bestScore"] = "40";
    s["leaderBoard"] = Value::array({Value::object({{"name", "A & <B>"}, {"score", "9"}})});
    return s;
}

}  // namespace

TEST_F(SettingsStoreTest, AWrittenDocumentIsTheStoresXmlSettingsAndReadsBack) {
    {
        // The inner block ends the store's life before onDisk opens the same document, as that
        // helper requires.
        SettingsStore store(db);
        EXPECT_EQ(store.read(), Value::object()) << "an empty store holds no settings";
        ASSERT_TRUE(store.write(hpsettings::settingsAsXML(sample())));
    }
    EXPECT_EQ(onDisk().get(SettingsStore::kDocumentProperty)->asString(), hpsettings::settingsAsXML(sample()));
    SettingsStore again(db);
    EXPECT_EQ(again.read(), sample());
}

TEST_F(SettingsStoreTest, TheOlderLayoutReadsAsItStandsAndItsPropertiesStayAfterASave) {
    Value older = Value::object();
    // In the older layout each setting is a property of its own and keeps its type, so 0.4 and
    // false come back as a number and a boolean, not as texts.
    older["language"] = "de";
    older["volume"] = 0.4;
    older["soundEnabled"] = false;
    older["playerList"] = Value::array({"Al", "Big%20Al"});
    older["leaderBoard"] = Value::array({Value::object({{"name", "Al"}, {"score", 5}})});
    putOnDisk(older);
    {
        SettingsStore store(db);
        Value read = store.read();
        EXPECT_EQ(read, older);
        read["language"] = "fr";
        ASSERT_TRUE(store.write(hpsettings::settingsAsXML(read)));
    }
    Value disk = onDisk();
    // Saving adds the document beside the old properties and changes none of them. The disk
    // therefore still says "de" while the store reads "fr" from the document.
    for (const auto& key : older.keys()) EXPECT_EQ(*disk.get(key), *older.get(key)) << key;
    ASSERT_TRUE(disk.has(SettingsStore::kDocumentProperty));
    SettingsStore again(db);
    EXPECT_EQ(again.read().get("language")->asString(), "fr") << "once a document exists it is what counts";
}

TEST_F(SettingsStoreTest, AnUnreadableDocumentIsKeptAsideVerbatimAndNeverLost) {
    const std::string broken = "<settings><language>de</language><Big%20AlpigsString>T00";
    Value older = Value::object({{"language", "es"}, {SettingsStore::kDocumentProperty, broken}});
    putOnDisk(older);
    {
        SettingsStore store(db);
        // The older layout's "es" is not used as a fallback: once the document property exists,
        // even an unreadable one, the separate properties no longer count.
        EXPECT_EQ(store.read(), Value::object()) << "an unreadable document starts from the defaults";
        EXPECT_TRUE(log.contains("is no settings document"));
        EXPECT_EQ(store.keptAside(), Value::array({broken}));
    }
    // Kept aside on disk at once, with the original still in place.
    EXPECT_EQ(*onDisk().get(SettingsStore::kKeptAsideProperty), Value::array({broken}));
    // Reading alone puts the copy on disk and does not touch the original, so nothing is lost if
    // the program ends before its first save.
    EXPECT_EQ(onDisk().get(SettingsStore::kDocumentProperty)->asString(), broken);
    {
        // The next start finds it again: logged, not kept twice.
        SettingsStore store(db);
        EXPECT_EQ(store.read(), Value::object());
        EXPECT_TRUE(log.contains("was kept aside before"));
        // This write replaces the broken text in the document property. From here on the copy kept
        // aside is the only one left, and it must still be there exactly once.
        ASSERT_TRUE(store.write(hpsettings::settingsAsXML(Value::object({{"language", "fr"}}))));
    }
    Value disk = onDisk();
    EXPECT_EQ(*disk.get(SettingsStore::kKeptAsideProperty), Value::array({broken}));
    EXPECT_EQ(disk.get("language")->asString(), "es") << "the older layout's properties stay";
    SettingsStore again(db);
    EXPECT_EQ(again.read(), Value::object({{"language", "fr"}}));
}

TEST_F(SettingsStoreTest, EveryKindOfUnreadableTextIsKeptAside) {
    // The cases are a wrong root element, words without markup, a number, and a list holding a
    // valid document. What is kept aside is the value as it was, so 12 stays a number.
    const Value texts[] = {Value("<prefs><language>de</language></prefs>"), Value("plain words"), Value(12),
                           Value::array({"<settings/>"})};
    for (const Value& text : texts) {
        // Each turn replaces all the properties, including the list kept aside by the turn before,
        // so exactly one entry is expected every time.
        putOnDisk(Value::object({{SettingsStore::kDocumentProperty, text}}));
        SettingsStore store(db);
        EXPECT_EQ(store.read(), Value::object()) << text.debugString();
        EXPECT_EQ(store.keptAside(), Value::array({text})) << text.debugString();
    }
    // Texts from elsewhere (the page wrapper) are kept aside here too; an empty one is simply no settings.
    SettingsStore store(dir / "fresh.sqlite");
    EXPECT_EQ(store.decode(Value("  \n"), "the page wrapper's preferences"), Value::object());
    EXPECT_EQ(store.decode(Value(""), "the page wrapper's preferences"), Value::object());
    EXPECT_EQ(store.keptAside(), Value::array()) << "an empty text loses nothing";
    EXPECT_EQ(store.decode(Value("<settings><a>1"), "the page wrapper's preferences"), Value::object());
    EXPECT_TRUE(log.contains("the page wrapper's preferences is no settings document"));
    EXPECT_EQ(store.keptAside(), Value::array({"<settings><a>1"}));
    EXPECT_TRUE(store.keptAsideIsStored());
}

TEST_F(SettingsStoreTest, ARefusedWriteIsReportedAndTheNextWriteStoresTheWholeDocument) {
    // With no waiting time, a write that meets a lock is refused at once instead of holding up the
    // test.
    SharedObject::setLockWaitForTesting(0);
    {
        SettingsStore store(db);
        ASSERT_EQ(store.read(), Value::object());  // opens the database

        StoreLock other(db);
        EXPECT_FALSE(store.write(hpsettings::settingsAsXML(Value::object({{"language", "de"}}))));
        EXPECT_TRUE(log.contains("refused the settings"));
        // The lock is released before the rows are counted, since the count opens the database on
        // its own and could be refused as well.
        other.release();
        EXPECT_EQ(storedRows(), 0) << "nothing reached the disk";

        // Each write carries the complete document, so the refused one needs no replay: "de"
        // arrives along with the volume added since. The volume then reads back as the text "0.5".
        ASSERT_TRUE(store.write(hpsettings::settingsAsXML(Value::object({{"language", "de"}, {"volume", 0.5}}))));
    }
    SettingsStore again(db);
    EXPECT_EQ(again.read(), Value::object({{"language", "de"}, {"volume", "0.5"}}));
}

TEST_F(SettingsStoreTest, AKeptAsideTextNotYetOnDiskHoldsBackItsReplacement) {
    putOnDisk(Value::object({{SettingsStore::kDocumentProperty, "garbage"}}));
    SharedObject::setLockWaitForTesting(0);
    SettingsStore store(db);
    EXPECT_EQ(store.read(), Value::object());
    EXPECT_TRUE(store.keptAsideIsStored());

    StoreLock other(db);
    // The caller gets empty settings even though the copy could not be stored. The result alone
    // does not tell whether the original may be overwritten; that is what keptAsideIsStored is
    // for.
    EXPECT_EQ(store.decode(Value("<broken"), "the page wrapper's preferences"), Value::object());
    EXPECT_FALSE(store.keptAsideIsStored()) << "the caller must not replace the original yet";
    EXPECT_TRUE(log.contains("could not be stored yet"));
    other.release();
    // Nothing is written between the release and this call, so asking again is enough to get the
    // waiting text stored. The list keeps the order in which the texts were found.
    EXPECT_TRUE(store.keptAsideIsStored());
    EXPECT_EQ(store.keptAside(), Value::array({"garbage", "<broken"}));
}

TEST_F(SettingsStoreTest, ASecondProcessReadsWhatTheFirstSaved) {
    // The fork comes before this process opens the store, because an SQLite connection must not be
    // carried over into a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, 0 for a stored document and 1 for a refused one. It
    // leaves by _exit so that the fixture's TearDown does not run there and delete the folder the
    // parent is about to read.
    if (child == 0) {
        SettingsStore store(db);
        Value s = store.read();
        const Value wanted = sample();
        for (const auto& key : wanted.keys()) s[key] = *wanted.get(key);
        ::_exit(store.write(hpsettings::settingsAsXML(s)) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended normally, so that is checked first; a
    // child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    SettingsStore store(db);
    EXPECT_EQ(store.read(), sample());
}
