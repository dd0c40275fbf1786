#pragma once
// A loader movie outside the system that may load and hold the application,
// show its own wait display while the application starts, and hand it
// parameters. The application calls only the operations below. Production
// has none; tests play one (tests/mKit/FakeOuterLoader.h).
#include <functional>
#include <memory>
#include <string>

class mApp;

// Anything that takes a progress ping: an outer loader, or another
// application that loaded this one (or that this one loaded).
class LoaderLink {
public:
    virtual ~LoaderLink() = default;
    // A progress ping: data still arrives, push load time-outs back.
    virtual void m_loaderTimerReset() = 0;
    // Optional link operations; an object that does not offer them says so.
    virtual bool offersSetParentLoader() const { return false; }
    virtual void m_setParentLoader(const std::shared_ptr<LoaderLink>& /*parent*/) {}
};

class OuterLoader : public LoaderLink {
public:
    // --- optional operations: the application checks before calling ---
    virtual bool offersAddChildLoader() const { return false; }
    virtual void addChildLoader(const std::shared_ptr<mApp>& /*app*/) {}
    virtual bool offersLoadAppDelay() const { return false; }
    // "menu" or "prev".
    virtual void loadAppDelay(const std::string& /*which*/) {}
    virtual bool offersHasPrevious() const { return false; }
    virtual bool hasPrevious() { return false; }

    // --- parameters ---
    // The parameter's text; an empty text when it has none (never null).
    virtual std::string getParam(const std::string& name) = 0;

    // --- wait display ---
    virtual void setStatusLoading() = 0;
    virtual void setStatusLoadingPercent(int percent) = 0;
    virtual void setStatusLoadingStrings() = 0;
    virtual void setStatusLoadingStringsAndArt(int percent) = 0;
    virtual void showWait(bool show) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    // Called with three arguments (from and to then hold 0 and 100) or five.
    virtual void setProgress(double current, double total, unsigned elapsed, unsigned from = 0,
                             unsigned to = 100) = 0;
    virtual void initializeWaitDialog(const std::string& text, const std::string& second,
                                      const std::string& third, std::function<void()> callback) = 0;
    virtual void setTotalElapsedTime(int ms, bool flag) = 0;
};
