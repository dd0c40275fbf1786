/*
 * Works out where the program's install, cache and storage folders are, checks that a relative
 * name stays inside a given folder, and reads, writes and deletes files. Each folder lookup tries
 * the override in the shared FolderState first, then an environment variable, then a default;
 * cache and storage are created as they are returned. The writing functions make missing parent
 * folders before they open anything. A failed step goes to fail(), which logs the reason and
 * supplies the false to return.
 */
#include "platform/services/AppFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// An empty path means no override, so clearing one undoes its setter. There is no lock: set these
// before other threads ask for folders.
struct FolderState {
    std::string appId = "hogpile";
    fs::path install, cache, storage;  // overrides
};

FolderState& state() {
    static FolderState s;
    return s;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path home() {
    std::string h = env("HOME");
    if (h.empty()) h = "/tmp";
    return fs::path(h);
}

// With HOME=/home/u and XDG_CACHE_HOME=/var/c the result is /var/c; with the variable unset, empty
// or "c" it is /home/u/.cache.
fs::path xdg(const char* var, const char* fallbackUnderHome) {
    std::string v = env(var);
    // The XDG rules ignore relative values.
    if (!v.empty() && v[0] == '/') return fs::path(v);
    return home() / fallbackUnderHome;
}

// A folder that cannot be made is logged and its path returned all the same; the caller finds out
// when using it.
fs::path ensured(fs::path p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) Log::line("AppFolders: cannot create " + p.string() + ": " + ec.message());
    return p;
}

}  // namespace

const std::string& AppFolders::appId() { return state().appId; }
void AppFolders::setAppId(std::string id) { state().appId = std::move(id); }

fs::path AppFolders::install() {
    if (!state().install.empty()) return state().install;
    if (std::string v = env("HOGPILE_INSTALL_DIR"); !v.empty()) return fs::path(v);
    std::error_code ec;
    // On Linux this link names the running executable, so the result does not depend on the
    // directory the program was started from.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path AppFolders::cache() {
    if (!state().cache.empty()) return ensured(state().cache);
    if (std::string v = env("HOGPILE_CACHE_DIR"); !v.empty()) return ensured(v);
    // Only this default gets the app id appended; an override or HOGPILE_CACHE_DIR names the whole
    // folder.
    return ensured(xdg("XDG_CACHE_HOME", ".cache") / appId());
}

fs::path AppFolders::storage() {
    if (!state().storage.empty()) return ensured(state().storage);
    if (std::string v = env("HOGPILE_STORAGE_DIR"); !v.empty()) return ensured(v);
    return ensured(xdg("XDG_DATA_HOME", ".local/share") / appId());
}

void AppFolders::setInstall(fs::path p) { state().install = std::move(p); }
void AppFolders::setCache(fs::path p) { state().cache = std::move(p); }
void AppFolders::setStorage(fs::path p) { state().storage = std::move(p); }
void AppFolders::resetOverrides() {
    state().install.clear();
    state().cache.clear();
    state().storage.clear();
}

std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative) {
    auto refuse = [&](const char* why) -> std::optional<fs::path> {
        std::string shown;
        for (char c : relative) {
            // A newline in the name is logged as \x0a, so it cannot begin a log line of its own.
            // Unsigned, because UTF-8 bytes may be negative as char.
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02x", u);
                shown += esc;
            } else {
                shown += c;
            }
        }
        Log::line(std::string("refused path \"") + shown + "\" under " + base.string() + ": " + why);
        return std::nullopt;
    };
    if (relative.empty()) return refuse("empty name");
    for (char c : relative) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0) return refuse("NUL character");
        if (u < 0x20 || u == 0x7F) return refuse("control character");
        if (c == '\\') return refuse("backslash");
    }
    if (relative.front() == '/') return refuse("absolute name");

    fs::path out = base;
    std::size_t start = 0;
    bool any = false;
    // For "a//./b" the segments are "a", "", "." and "b", and out becomes base/a/b. Without a
    // further slash, end is the size, and start then passes it and ends the loop.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view segment = relative.substr(start, end - start);
        if (segment == "..") return refuse("\"..\" segment");
        if (!segment.empty() && segment != ".") {
            out /= std::string(segment);
            any = true;
        }
        start = end + 1;
    }
    if (!any) return refuse("no name left");

    // A symbolic link inside base must not lead out of it.
    std::error_code ec;
    // weakly_canonical follows links in the part of a path that exists and only normalizes the
    // rest, so a name not created yet can be checked.
    fs::path realBase = fs::weakly_canonical(base, ec);
    if (ec) return refuse("base folder cannot be resolved");
    fs::path realOut = fs::weakly_canonical(out, ec);
    if (ec) return refuse("name cannot be resolved");
    if (realBase.filename().empty()) realBase = realBase.parent_path();  // trailing slash
    auto o = realOut.begin();
    // Compared component by component: with the base /d/app, /d/app2/x fails at app2, though it
    // begins with the same characters.
    for (auto b = realBase.begin(); b != realBase.end(); ++b, ++o)
        if (o == realOut.end() || *o != *b) return refuse("leads outside its folder");
    // Reached when a link inside base points back to base: everything matched and no component is
    // left over.
    if (o == realOut.end()) return refuse("names the folder itself");
    return out;
}

namespace files {

namespace {
bool fail(const std::string& what, const fs::path& p, const std::string& why) {
    Log::line("file " + what + " failed for " + p.string() + ": " + why);
    return false;
}

// write may take fewer bytes than asked: if 4 of 10 go out, p moves on by 4 and the loop offers
// the other 6. On false, errno holds the reason.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};
}  // namespace

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool createDirectories(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) return fail("create folder", p, ec.message());
    return true;
}

bool writeFile(const fs::path& p, const void* data, std::size_t size) {
    if (p.has_parent_path() && !createDirectories(p.parent_path())) return false;
    fs::path tmp = p;
    // The temporary file sits in p's own folder because rename cannot cross file systems. The
    // process id keeps two processes that write the same p off each other's temporary file.
    tmp += ".tmp-" + std::to_string(::getpid());
    Fd f;
    f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f.fd < 0) return fail("write", p, std::strerror(errno));
    // Synced before the rename, so that p does not come to name data that has yet to reach the
    // disk.
    if (!writeAll(f.fd, data, size) || ::fsync(f.fd) != 0) {
        // Taken before unlink, which can overwrite errno.
        std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return fail("write", p, why);
    }
    ::close(f.fd);
    // Keeps the destructor from closing the number again, when it may already belong to another
    // open file.
    f.fd = -1;
    if (::rename(tmp.c_str(), p.c_str()) != 0) {
        std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return fail("write", p, why);
    }
    return true;
}

bool writeFile(const fs::path& p, std::string_view text) { return writeFile(p, text.data(), text.size()); }

bool createFile(const fs::path& p) {
    if (p.has_parent_path() && !createDirectories(p.parent_path())) return false;
    Fd f;
    f.fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (f.fd < 0) return fail("create", p, std::strerror(errno));
    return true;
}

bool appendFile(const fs::path& p, const void* data, std::size_t size) {
    if (p.has_parent_path() && !createDirectories(p.parent_path())) return false;
    Fd f;
    // O_APPEND puts each write at the file's current end, even when another process has added to
    // it since the open.
    f.fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (f.fd < 0) return fail("append", p, std::strerror(errno));
    if (!writeAll(f.fd, data, size)) return fail("append", p, std::strerror(errno));
    return true;
}

std::optional<std::vector<std::uint8_t>> readFile(const fs::path& p) {
    Fd f;
    // Opened without blocking, so that a FIFO (or a device) put where a file
    // should be is refused at once instead of waiting for a writer.
    f.fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f.fd < 0) {
        fail("read", p, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the answer holds for the very file read below.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail("read", p, "not a regular file");
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("read", p, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::optional<std::string> readText(const fs::path& p) {
    auto bytes = readFile(p);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool remove(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is deleted like a file. A
    // missing p gives no error in fs::remove and counts as success.
    if (fs::is_directory(fs::symlink_status(p, ec))) return fail("delete", p, "is a folder");
    fs::remove(p, ec);
    if (ec) return fail("delete", p, ec.message());
    return true;
}

// The trimming loop needs has_relative_path to stop at the root, whose parent_path is the root
// again.
bool removeRecursive(const fs::path& p) {
    // A trailing separator makes the system follow a link at the end of the
    // path: the folder it points at would be emptied instead of the link
    // going. Without it, a link is removed itself, and remove_all removes
    // the links inside the folder without following them.
    fs::path target = p;
    while (target.has_relative_path() && target.filename().empty()) target = target.parent_path();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(target, ec);
    // Tested before ec, which may be set for a missing path although there is nothing left to
    // delete.
    if (st.type() == fs::file_type::not_found) return true;
    if (fs::is_directory(st)) fs::remove_all(target, ec);
    else fs::remove(target, ec);
    if (ec) return fail("delete folder", p, ec.message());
    return true;
}

}  // namespace files
}  // namespace rt
