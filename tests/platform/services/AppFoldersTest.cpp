/*
 * Checks path resolution, file helpers and folder lookup against a real directory tree made afresh
 * for each case. Cases work in `base`, while its sibling `outside` stands for everything that must
 * stay out of reach, so an escape shows up as a touched or reachable file there. The folder
 * settings and the environment belong to the whole process, which is why the teardown puts them
 * back before the next case runs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/services/AppFolders.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using namespace rt;

namespace {
class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's tree;
        // the delete that follows clears what an aborted run with the same id may have left.
        root = fs::temp_directory_path() / ("rt-folders-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "base");
        fs::create_directories(root / "outside");
        base = root / "base";
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        // If HOME is unset, the "/tmp" default is what the teardown writes back.
        if (const char* h = ::getenv("HOME")) home = h;
    }
    void TearDown() override {
        AppFolders::resetOverrides();
        AppFolders::setAppId("hogpile");
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
    fs::path root, base;
    std::string home = "/tmp";
};

// Resolves symlinks in the part of each path that exists, then compares prefixes. The added slash
// stops "/t/base2" from counting as inside "/t/base"; it also means the base folder itself does
// not count as inside.
bool inside(const fs::path& base, const fs::path& p) {
    const std::string b = fs::weakly_canonical(base).string() + "/";
    return fs::weakly_canonical(p).string().rfind(b, 0) == 0;
}
}  // namespace

TEST_F(AppFoldersTest, HostileNamesNeverLeaveTheirFolder) {
    // Has to exist before the loop: "link/x" looks harmless as text and can be refused only by
    // looking at the disk.
    fs::create_symlink(root / "outside", base / "link");
    // The two names with a NUL pass an explicit length, since a plain literal would end at the NUL
    // and test "pic" or "../" instead.
    const std::string refused[] = {
        "",
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "/etc/passwd",
        "//etc/passwd",
        std::string("pic\0.png", 8),
        std::string("../\0", 4),
        "a\\..\\..\\x",
        "line\nbreak",
        ".",
        "./",
        "link/x",  // a link inside that leads out
        "link",
    };
    for (const auto& name : refused) {
        SCOPED_TRACE("refused: " + name);
        EXPECT_FALSE(resolveInside(base, name).has_value());
    }
    const std::string allowed[] = {
        "pic.png",
        "cache/pic.png",
        "./pic.png",
        "a//b",
        "it's \"quoted\" & <odd>.png",
        "%2e%2e/x",  // no decoding: a folder named "%2e%2e"
        "...",
        "..x",
    };
    for (const auto& name : allowed) {
        SCOPED_TRACE("allowed: " + name);
        auto p = resolveInside(base, name);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(inside(base, *p)) << p->string();
    }
    EXPECT_EQ(*resolveInside(base, "./a//b/./c"), base / "a" / "b" / "c");
}

TEST_F(AppFoldersTest, FileOperations) {
    // Neither parent folder exists yet, so the first write also has to create "deep" and "er".
    const fs::path f = base / "deep" / "er" / "file.bin";
    EXPECT_FALSE(files::exists(f));
    EXPECT_FALSE(files::readFile(f).has_value());
    ASSERT_TRUE(files::writeFile(f, std::string_view("first")));
    ASSERT_TRUE(files::writeFile(f, std::string_view("second")));  // replaces
    EXPECT_EQ(files::readText(f), "second");
    ASSERT_TRUE(files::appendFile(f, "+more", 5));
    EXPECT_EQ(files::readText(f), "second+more");
    // Starts and ends with a zero byte, so a size of 4 shows that the data is not handled as a C
    // string.
    const unsigned char bin[] = {0, 1, 2, 0};
    ASSERT_TRUE(files::writeFile(f, bin, sizeof bin));
    EXPECT_EQ(files::readFile(f)->size(), 4u);
    // A FIFO or a folder where a file should be is refused at once, with a
    // reason (a FIFO would otherwise wait for a writer for ever).
    const fs::path fifo = base / "fifo.reel";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // Captures only the two reads in this block; each must log its refusal, hence the count of
        // 2.
        testsupport::LogCapture log;
        EXPECT_FALSE(files::readFile(fifo).has_value());
        EXPECT_FALSE(files::readFile(base / "deep").has_value());
        EXPECT_EQ(log.count("not a regular file"), 2);
    }
    for (const auto& e : fs::directory_iterator(f.parent_path()))
        EXPECT_EQ(e.path().filename(), "file.bin") << "no temporary file may stay behind";

    const fs::path empty = base / "empty.txt";
    ASSERT_TRUE(files::createFile(empty));
    // Creating a file that is already there succeeds too.
    ASSERT_TRUE(files::createFile(empty));
    EXPECT_EQ(files::readText(empty), "");

    EXPECT_FALSE(files::remove(base / "deep")) << "remove deletes files, not folders";
    EXPECT_TRUE(files::remove(empty));
    EXPECT_FALSE(files::exists(empty));
    EXPECT_TRUE(files::remove(empty)) << "nothing there is success";
    EXPECT_TRUE(files::removeRecursive(base / "deep"));
    EXPECT_FALSE(files::exists(base / "deep"));
}

TEST_F(AppFoldersTest, ARecursiveDeleteNeverFollowsALink) {
    // A link named as the folder to delete, with or without a trailing
    // slash, goes itself; a link inside a deleted folder goes without the
    // folder it points at losing anything.
    ASSERT_TRUE(files::writeFile(root / "outside" / "keep.txt", std::string_view("keep")));
    // Each round makes the link again, which throws if the previous round left it behind.
    for (const char* name : {"link", "link/", "link//"}) {
        SCOPED_TRACE(name);
        fs::create_directory_symlink(root / "outside", base / "link");
        EXPECT_TRUE(files::removeRecursive((base / name).string()));
        // symlink_status looks at the link itself; a plain exists would follow it to the folder
        // outside.
        EXPECT_FALSE(fs::exists(fs::symlink_status(base / "link")));
        EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
    }
    fs::create_directories(base / "folder");
    fs::create_directory_symlink(root / "outside", base / "folder" / "inner");
    EXPECT_TRUE(files::removeRecursive(base / "folder/"));
    EXPECT_FALSE(fs::exists(base / "folder"));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
    EXPECT_TRUE(files::removeRecursive(base / "never-there/")) << "nothing there is success";
}

TEST_F(AppFoldersTest, FoldersFollowOverridesThenTheEnvironment) {
    AppFolders::setAppId("hogpile-test");
    ::setenv("XDG_CACHE_HOME", (root / "xdg-cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
    ::unsetenv("HOGPILE_CACHE_DIR");
    ::unsetenv("HOGPILE_STORAGE_DIR");
    EXPECT_EQ(AppFolders::cache(), root / "xdg-cache" / "hogpile-test");
    EXPECT_EQ(AppFolders::storage(), root / "xdg-data" / "hogpile-test");
    // Nothing in the test made this folder, so asking for the path must have created it.
    EXPECT_TRUE(fs::is_directory(AppFolders::cache()));

    ::setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    ::setenv("HOME", root.c_str(), 1);
    // A relative XDG_CACHE_HOME is passed over, and the lookup falls back to ".cache" under HOME.
    EXPECT_EQ(AppFolders::cache(), root / ".cache" / "hogpile-test");

    ::setenv("HOGPILE_STORAGE_DIR", (root / "env-storage").c_str(), 1);
    // The variable names the complete folder: it beats XDG_DATA_HOME, and no app id is appended.
    EXPECT_EQ(AppFolders::storage(), root / "env-storage");
    // HOGPILE_STORAGE_DIR is still set here, which proves that a folder set in code ranks above
    // it.
    AppFolders::setStorage(root / "set-storage");
    EXPECT_EQ(AppFolders::storage(), root / "set-storage");
    ::unsetenv("HOGPILE_STORAGE_DIR");

    AppFolders::setInstall(root / "inst");
    EXPECT_EQ(AppFolders::install(), root / "inst");
    AppFolders::resetOverrides();
    EXPECT_TRUE(fs::exists(AppFolders::install() / "rt_services_store_test")) << AppFolders::install();
}
