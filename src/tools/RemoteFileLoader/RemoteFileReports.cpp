// Error reports of the remote file loader: once switched on by setLogging
// (nothing in the game does), every severe or warning entry of the asset
// loader's log channel is posted to "/API/clients/errors/" on the maker's
// web host. No login secret is ever sent: the ticket and the portal key
// are masked wherever they would appear.
#include <string>

#include "logAs/LogAs.h"
#include "mKit/mApp.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Stage.h"
#include "tools/RemoteFileLoader/RemoteFileLoaderImpl.h"
#include "tools/miscutil/URLFixer.h"

namespace {
// Being a function-local static, the string is built on first use, so setReportHost works even
// when called during static initialisation.
std::string& reportHost() {
    static std::string host;
    return host;
}

// Labels and values are joined into one string; a screen of 1920 by 1080 gives "&R=1920x1080" in
// the middle of it.
std::string capabilitySummary() {
    const auto& c = rt::Capabilities::current();
    return "OS=" + c.os + "&V=" + c.version + "&M=" + c.manufacturer + "&R=" + std::to_string(c.screenResolutionX) +
           "x" + std::to_string(c.screenResolutionY) + "&PT=" + c.playerType;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so without this return the loop below would
    // insert the replacement forever.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

void RemoteFileLoader::setReportHost(std::string host) { reportHost() = std::move(host); }

void RemoteFileLoader::setLogging(const std::string& game, std::optional<rt::Value> extra) {
    d->game = game;
    // Each call replaces the extra fields as a whole; a call without them clears those of an
    // earlier call.
    d->logData = std::move(extra);
    // The desktop runtime has no cross-domain policy files to fetch.
    LogAs::setLogLevel(LogAs::LOG_LEVEL_WARNING);
    // The listener is added only once. A repeated call changes the game name and the fields, while
    // a second listener would post every entry twice.
    if (!d->logging) {
        d->logging = true;
        d->logListener = LogAs::instance().listen(LogAs::LOG_AS_EVENT, [this](rt::Event& e) {
            d->loaderLog(static_cast<LogAsEvent&>(e));
        });
    }
}

void RemoteFileLoader::Impl::loaderLog(const LogAsEvent& event) {
    // The empty host is the off switch, tested before any field is gathered.
    if (reportHost().empty()) return;
    // A vector rather than a map keeps the fields in the order in which they were first set.
    std::vector<std::pair<std::string, std::string>> vars;
    auto set = [&](const std::string& name, std::string value) {
        // Setting a name again overwrites its value in place, so each name is sent at most once
        // and the last value wins.
        for (auto& [n, v] : vars)
            if (n == name) {
                v = std::move(value);
                return;
            }
        vars.emplace_back(name, std::move(value));
    };
    if (event.stackTrace() && !event.stackTrace()->empty()) set("stack", *event.stackTrace());
    set("game", game);
    set("message", LogAsEvent::toString(event.level(), event.message(), event.id()));
    const std::string summary = capabilitySummary();
    set("serverString", summary);
    if (theApp) {
        set("user", theApp->m_userNameLc);
        set("server", theApp->m_serverName);
        set("webhost", theApp->m_webHost);
        if (summary.empty()) {
            auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
            set("mobile", flag(theApp->isMobile));
            set("isMobile", flag(theApp->isMobile));
            set("isAndroid", flag(theApp->isAndroid));
            set("isIOS", flag(theApp->isIOS));
            set("isApp", flag(theApp->isApp));
            set("isMacOS", flag(theApp->isMacOS));
            set("isLinux", flag(theApp->isLinux));
            set("isDesktop", flag(theApp->isDesktop));
        }
        set("isMonolithic", theApp->isMonolithic ? "true" : "false");
        if (auto* stage = theApp->stage()) {
            set("width", std::to_string(static_cast<int>(stage->stageWidth())));
            set("height", std::to_string(static_cast<int>(stage->stageHeight())));
        }
    }
    // The caller's fields come last and so override the built-in ones: an extra "game" replaces
    // the name set above. Extra data that is not an object is ignored.
    if (logData && logData->isObject())
        for (std::size_t i = 0; i < logData->keys().size(); ++i)
            set(logData->keyAt(i), URLFixer::valueText(logData->valueAt(i)));
    rt::UrlVariables form;
    // Masking waits until all fields are gathered, because a ticket may sit inside a message, a
    // stack trace or an extra field. With the ticket "abc", the value "x?t=abc" goes out as
    // "x?t=***". An empty ticket or key changes nothing, thanks to the check in replaceAll.
    for (auto& [name, value] : vars) {
        if (theApp) {
            replaceAll(value, theApp->m_ticket, "***");
            replaceAll(value, theApp->m_gameTrustLoginKey, "***");
        }
        // Fields with these two names are dropped whatever they hold, also when there is no
        // application to compare the value with.
        if (name == "ticket" || name == "gameTrustLoginKey") continue;
        form.add(name, value);
    }
    rt::UrlRequest request(reportHost() + "/API/clients/errors/");
    request.method = "POST";
    request.data = form;
    // Finished loaders are released here, when the next report is sent, so the list does not grow
    // with every report.
    std::erase_if(reports, [](const std::shared_ptr<rt::UrlLoader>& l) { return !l->loading(); });
    auto loader = std::make_shared<rt::UrlLoader>();
    loader->load(request);
    // The list shares ownership of the running loader, which would otherwise lose its last owner
    // here when the function returns.
    reports.push_back(loader);
}
