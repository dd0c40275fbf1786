#pragma once
// AppFileLoader: the application's view of its remote file loader. The
// loader itself lives in a module above the framework; the application keeps
// it behind this interface (mApp::m_fileLoader) and asks it only what needs
// no type of that module: the questions and the close of a file by its id.
// Requests (items, batches, callbacks) go through the concrete loader
// (the concrete loader, which that module gives).
#include <optional>
#include <string>

class AppFileLoader {
public:
    virtual ~AppFileLoader() = default;

    // Abandons the running load of that id; its callbacks are dropped.
    virtual void close(const std::string& id) = 0;
    // The URL that the id was requested with ("" when none).
    virtual std::string getURL(const std::string& id) const = 0;
    // True when the id has an item that passes the cache check (with the
    // version when given); marks it used.
    virtual bool itemIsCached(const std::string& id, std::optional<std::string> version = std::nullopt) = 0;
    // The native path of the entry's file when the entry and its file exist.
    virtual std::optional<std::string> getLocalPath(const std::string& id) const = 0;
};
