#pragma once
// The application's folders and plain file operations.
//
// install: where the binary and its art live (the folder of the running
//          executable, or HOGPILE_INSTALL_DIR);
// cache:   $XDG_CACHE_HOME/<app id> (default ~/.cache/<app id>), or HOGPILE_CACHE_DIR;
// storage: $XDG_DATA_HOME/<app id> (default ~/.local/share/<app id>), or HOGPILE_STORAGE_DIR.
// Tests point them at temporary folders with the setters or the variables.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AppFolders {
public:
    // The application id names the cache and storage folders and the local
    // store's database. Default "hogpile".
    static const std::string& appId();
    static void setAppId(std::string id);

    static std::filesystem::path install();
    static std::filesystem::path cache();    // created on first use
    static std::filesystem::path storage();  // created on first use

    // Overrides for tests; an empty path returns to the environment's choice.
    static void setInstall(std::filesystem::path p);
    static void setCache(std::filesystem::path p);
    static void setStorage(std::filesystem::path p);
    static void resetOverrides();
};

// Resolves a relative name that comes from outside input (a request id, a
// file name from a downloaded list) inside base. Refused (nothing returned,
// with a log line): an empty name, a NUL or other control character, an
// absolute name, a backslash, a ".." segment, or a result that a symbolic
// link inside base would lead outside it. "." segments and repeated slashes
// are dropped. The result need not exist.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& base,
                                                   std::string_view relative);

// File operations. None throws; a failure returns false or nothing and
// writes its reason to the log.
namespace files {
bool exists(const std::filesystem::path& p);
bool isDirectory(const std::filesystem::path& p);
// Creates or replaces the file with the bytes, atomically: the bytes go to
// a temporary file beside it, which is synced and renamed over the old one.
// Missing parent folders are created.
bool writeFile(const std::filesystem::path& p, const void* data, std::size_t size);
bool writeFile(const std::filesystem::path& p, std::string_view text);
// Creates the file (empty) when it does not exist; true when it exists afterwards.
bool createFile(const std::filesystem::path& p);
// Appends bytes to the file, creating it when missing.
bool appendFile(const std::filesystem::path& p, const void* data, std::size_t size);
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& p);
std::optional<std::string> readText(const std::filesystem::path& p);
// Deletes a file (not a folder); true when nothing is left at p.
bool remove(const std::filesystem::path& p);
// Deletes a folder with its contents, or a file; true when nothing is left.
// Never follows a symbolic link: a link (even named with a trailing slash)
// is removed itself, and so are the links inside the folder.
bool removeRecursive(const std::filesystem::path& p);
bool createDirectories(const std::filesystem::path& p);
}  // namespace files

}  // namespace rt
