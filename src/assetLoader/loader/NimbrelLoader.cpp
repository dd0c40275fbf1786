/*
 * Runs the common life cycle of the single-file loaders: event wiring, size bookkeeping, retries
 * and delivery. A subclass's createLoader calls attachHandlers and markStarted, then starts its
 * runtime object, whose events come back to the handlers here. Success leads through markComplete
 * to completeWith, failure to reload or loadFailed; both ends send an AssetLoadedEvent and then
 * leave the batch, or clean up if there is none. A loader must be owned by a shared_ptr, since the
 * handlers and end paths rely on weak_from_this and shared_from_this.
 */
#include "assetLoader/loader/NimbrelLoader.h"

#include <stdexcept>

#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/event/AssetLoaderEvents.h"
#include "logAs/LogAs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

unsigned NimbrelLoader::idCount = 0;

namespace {
// Gives 0 when no runtime exists.
std::int64_t nowMs() {
    auto* r = rt::Runtime::currentOrNull();
    return r ? r->now() : 0;
}
}  // namespace

rt::UrlRequest makeRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                           const std::string& method) {
    rt::UrlRequest r(url);
    r.method = method;
    if (vars) r.data = *vars;
    return r;
}

NimbrelLoader::NimbrelLoader(rt::UrlRequest request, const std::shared_ptr<AssetLoader>& batch)
    : _assetLoader(batch), _batchId(batch ? batch->getBatchID() : 0), _request(std::move(request)), _id(idCount++) {
    // Reads _request, not the parameter, which has already been moved from.
    LogAs::debug("File requested (" + std::to_string(_id) + ") url:\"" + _request.url + "\"",
                 std::string(AssetLoader::DEBUG_FILE_REQUESTED));
}

// Doesn't call cleanup(): inside this destructor the call would reach the base version, which
// throws.
NimbrelLoader::~NimbrelLoader() { unlistenAll(); }

void NimbrelLoader::createLoader() { throw std::logic_error("createLoader() must be overridden"); }
void NimbrelLoader::fileLoaded(rt::Event*) { throw std::logic_error("fileLoaded() must be overridden"); }
void NimbrelLoader::cleanup() { throw std::logic_error("cleanup() must be overridden"); }

void NimbrelLoader::getStackTrace() {
    // This runtime keeps no call stacks; the log channel's provider may.
    _stackTrace.reset();
}

// silent skips the disposed event; reload uses it so that listeners don't take a retry for the end
// of the loader.
void NimbrelLoader::dispose(bool silent) {
    cleanup();
    if (!silent) {
        LoaderDisposedEvent e;
        dispatchEvent(e);
    }
}

void NimbrelLoader::close() {
    // Removal from the batch may release the last other owner while this method is still running.
    auto keep = shared_from_this();
    LogAs::info("AssetLoader closing loading file (" + std::to_string(_id) + "):" + _request.url,
                std::string(AssetLoader::INFO_FILE_CLOSED));
    if (auto b = batch()) b->removeAssetLoader(this);
    else cleanup();
}

void NimbrelLoader::post() { _request.method = "POST"; }

void NimbrelLoader::setStatus(int status) {
    // Complete is final for callers of this setter. cleanup and markStarted write _status directly
    // and so can leave that state.
    if (_status != kStatusComplete) _status = status;
}

std::uint32_t NimbrelLoader::getLoaded() const { return static_cast<std::uint32_t>(runtimeLoaded()); }

std::uint32_t NimbrelLoader::getTotal(bool fresh) const {
    // The remembered total may be an estimate or a size given through setSize; fresh skips it and
    // asks the runtime object.
    if (!fresh && _bytesTotal != 0) return _bytesTotal;
    return static_cast<std::uint32_t>(runtimeTotal());
}

void NimbrelLoader::setSize(std::uint32_t size) {
    // A nonzero mSize marks _bytesTotal as announced by the caller, not measured; dispatchProgress
    // replaces it with the first nonzero total from the runtime.
    mSize = size;
    _bytesTotal = size;
    if (auto b = batch()) b->loaderReady(this, true);
    else setStatus(kStatusReady);
}

// Abstract like the other base operations: it names itself and touches
// nothing (no time-out ping) before it fails.
double NimbrelLoader::percentDone() { throw std::logic_error("percentDone() must be overridden"); }

// Asking for progress also reports progress to the batch. The result is a fraction, not a
// percentage: 50 of 200 bytes gives 0.25.
double NimbrelLoader::runtimePercentDone() {
    if (auto b = batch()) b->ProgressMade();
    return runtimeLoaded() / runtimeTotal();
}

// Joins GET variables to the URL: "a?x=1" with "y=2" becomes "a?x=1&y=2", and "a" becomes "a?y=2".
// For other methods the URL stays as it is.
std::string NimbrelLoader::fullUrl() const {
    const auto* vars = std::get_if<rt::UrlVariables>(&_request.data);
    if (!vars || _request.method != "GET") return _request.url;
    const std::string text = vars->toString();
    if (text.empty()) return _request.url;
    return _request.url + (_request.url.find('?') != std::string::npos ? "&" : "?") + text;
}

// 404 gives "(404) Not Found"; a code outside the table, such as 418, gives the fallback sentence
// without a phrase.
std::string NimbrelLoader::descriptiveHttpStatus(int code) {
    const char* phrase = nullptr;
    switch (code) {
        case 100: phrase = "Continue"; break;
        case 101: phrase = "Switching Protocols"; break;
        case 200: phrase = "OK"; break;
        case 201: phrase = "Created"; break;
        case 202: phrase = "Accepted"; break;
        case 203: phrase = "Non-Authoritative Information"; break;
        case 204: phrase = "No Content"; break;
        case 205: phrase = "Reset Content"; break;
        case 206: phrase = "Partial Content"; break;
        case 300: phrase = "Multiple Choices"; break;
        case 301: phrase = "Moved Permanently"; break;
        case 302: phrase = "Found"; break;
        case 303: phrase = "See Other"; break;
        case 304: phrase = "Not Modified"; break;
        case 305: phrase = "Use Proxy"; break;
        case 306: phrase = "(Unused)"; break;
        case 307: phrase = "Temporary Redirect"; break;
        case 400: phrase = "Bad Request"; break;
        case 401: phrase = "Unauthorized"; break;
        case 402: phrase = "Payment Required"; break;
        case 403: phrase = "Forbidden"; break;
        case 404: phrase = "Not Found"; break;
        case 405: phrase = "Method Not Allowed"; break;
        case 406: phrase = "Not Acceptable"; break;
        case 407: phrase = "Proxy Authentication Required"; break;
        case 408: phrase = "Request Timeout"; break;
        case 409: phrase = "Conflict"; break;
        case 410: phrase = "Gone"; break;
        case 411: phrase = "Length Required"; break;
        case 412: phrase = "Precondition Failed"; break;
        case 413: phrase = "Request Entity Too Large"; break;
        case 414: phrase = "Request-URI Too Long"; break;
        case 415: phrase = "Unsupported Media Type"; break;
        case 416: phrase = "Requested Range Not Satisfiable"; break;
        case 417: phrase = "Expectation Failed"; break;
        case 500: phrase = "Internal Server Error"; break;
        case 501: phrase = "Not Implemented"; break;
        case 502: phrase = "Bad Gateway"; break;
        case 503: phrase = "Service Unavailable"; break;
        case 504: phrase = "Gateway Timeout"; break;
        default: return "Could not recognize http status of " + std::to_string(code);
    }
    return "(" + std::to_string(code) + ") " + phrase;
}

void NimbrelLoader::markStarted() {
    _status = kStatusLoading;
    // Starts the activity clock, which dispatchProgress renews with each progress event.
    _lastActivity = nowMs();
}

void NimbrelLoader::listen(rt::EventDispatcher& target, const std::string& type,
                           void (NimbrelLoader::*handler)(rt::Event&)) {
    // Holds no ownership, so a stored handler can't keep its own loader alive. If no shared_ptr
    // owned the loader at this point, lock() would fail and the handler would never run.
    std::weak_ptr<NimbrelLoader> weak = weak_from_this();
    listening_.push_back(target.listen(type, [this, weak, handler](rt::Event& e) {
        auto self = weak.lock();  // a handler may end the last other owner
        if (!self) return;
        (this->*handler)(e);
        // The runtime object that is dispatching belongs to this loader: when
        // the handler let go of the last other owner, the loader (and with it
        // that object) ends on the next turn, after the dispatch has returned.
        if (self.use_count() == 1)
            if (auto* r = rt::Runtime::currentOrNull()) r->post([self] {});
    }));
}

void NimbrelLoader::unlistenAll() {
    listening_.clear();
}

// Keeps the size estimate current, then either passes progress to the batch or, while the batch
// isn't ready, uses this first sign of data to report the loader as ready.
void NimbrelLoader::dispatchProgress(rt::Event&) {
    _lastActivity = nowMs();
    const auto loaded = static_cast<std::uint32_t>(runtimeLoaded());
    const auto total = static_cast<std::uint32_t>(runtimeTotal());
    if (_bytesTotal == 0) {
        _bytesTotal = total;
        // With no total from the runtime, 5000 loaded bytes give an estimate of 20000, and 30000
        // loaded bytes give 30000.
        if (_bytesTotal == 0) _bytesTotal = std::max<std::uint32_t>(loaded, 20000);
    }
    // An announced size yields once to the real total; clearing mSize keeps this from running
    // again.
    if (mSize != 0 && total != 0) {
        _bytesTotal = total;
        mSize = 0;
    }
    // Keeps the total from falling below what has arrived, so an estimate of 20000 grows to 25000
    // once 25000 bytes are in.
    if (_bytesTotal < loaded) _bytesTotal = loaded;
    auto b = batch();
    if (!b) return;
    if (b->isBatchReady()) {
        b->dispatchProgress();
        return;
    }
    b->loaderReady(this);
    // loaderReady may have made the whole batch ready, so the question is asked again. If others
    // are still outstanding, this transfer is stopped and createLoader can start it afresh later.
    if (!b->isBatchReady()) {
        cleanup();
        // Must follow cleanup, which sets the status to created.
        _status = kStatusReady;
    } else {
        // This transfer simply goes on, so the status is set to loading again after loaderReady.
        _status = kStatusLoading;
        b->dispatchProgress();
    }
}

void NimbrelLoader::httpStatusHandler(rt::Event& event) {
    auto& e = static_cast<rt::HttpStatusEvent&>(event);
    // Stored before the check because loadFailed adds the status to its message.
    _httpStatus = e.status;
    // 0 passes as "no HTTP status". Everything else but 200 fails at once without a retry,
    // including other success codes such as 206.
    if (e.status != 200 && e.status != 0) {
        loadFailed("AssetLoader status " + std::to_string(e.status) + " URL: " + _request.url,
                   AssetLoader::WARNING_FILE_NOT_FOUND);
        return;
    }
    if (const std::string* crc = e.header("X-Orvane-Crc32b")) {
        mCRC = *crc;
        rt::debugLine("------ Found CRC " + *crc);
    }
}

void NimbrelLoader::ioErrorHandler(rt::Event& event) {
    const std::string& text = static_cast<rt::TextEvent&>(event).text;
    // Takes the part before the first colon: "Error #2032: text" gives "Error #2032". Without a
    // colon the whole text is the name.
    const std::string name = text.substr(0, text.find(':'));
    const std::string attempt = std::to_string(_nAttempts);
    // These errors count as a missing file and end the load without using up retries.
    if (name == "Error #2036" || name == "Error #2032" || name == "Error #2035") {
        loadFailed("AssetLoader IOError (attempt " + attempt + "), usually caused by file not found.\nERROR: " + text +
                       "\nURL:" + _request.url,
                   AssetLoader::WARNING_FILE_NOT_FOUND);
        return;
    }
    LogAs::info("AssetLoader IOError (attempt " + attempt + ")\nERROR: " + text + "\nURL:" + _request.url,
                std::string(AssetLoader::WARNING_LOADER_ISSUE));
    // With a limit of 3 and _nAttempts at 2, one more reload runs and raises it to 3; the next
    // error is then final.
    if (!_allowRetries || _nAttempts >= LoaderManager::retryAttempts()) {
        loadFailed("AssetLoader IOError (attempt " + attempt + ")\nERROR:" + text + "\nURL:" + _request.url,
                   AssetLoader::WARNING_FILE_CANT_LOAD, name == "Error #2124" && isSecureImage());
        return;
    }
    reload();
}

// Final on the first occurrence, whatever the retry settings.
void NimbrelLoader::securityErrorHandler(rt::Event& event) {
    loadFailed("AssetLoader Security Error:" + static_cast<rt::TextEvent&>(event).text,
               AssetLoader::WARNING_SECURITY_BREACH);
}

void NimbrelLoader::timeoutError(double ms) {
    // Both the retry and the failure path can release other owners of this loader.
    auto keep = shared_from_this();
    char msText[32];
    std::snprintf(msText, sizeof msText, "%.0f", ms);
    const std::string text = "AssetLoader Timeout Error (attempt " + std::to_string(_nAttempts) +
                             "). No response after " + msText + " milliseconds when loading " + _request.url;
    if (_allowRetries && _nAttempts < LoaderManager::retryAttempts()) {
        LogAs::print(text, std::string(AssetLoader::WARNING_LOAD_TIMEOUT));
        reload();
        return;
    }
    loadFailed(text + ".\n\nThis load declared a failure.", AssetLoader::WARNING_LOAD_TIMEOUT);
}

// Ends the load for good. Listeners get an AssetLoadedEvent with two empty assets, so they must
// check the asset; _quiet silences only the log, not this event.
void NimbrelLoader::loadFailed(std::string message, const std::string& logId, bool asInfo) {
    auto keep = shared_from_this();
    if (_httpStatus != 0) message += "\nHTTP STATUS: " + descriptiveHttpStatus(_httpStatus);
    if (!_quiet) {
        if (asInfo) LogAs::info(message, logId);
        else LogAs::warning(message, logId, false, false, _stackTrace);
    }
    // Sent before the removal, so listeners hear of the failure while the loader hasn't yet been
    // taken out of its batch here.
    sendAsset(Asset(), Asset());
    if (auto b = batch()) b->removeAssetLoader(this);
    else cleanup();
}

// Starts the same request again on the same runtime object. The silent dispose has to come first:
// it closes the old transfer and resets the status, without which createLoader would return at its
// status check.
void NimbrelLoader::reload() {
    ++_nAttempts;
    dispose(true);
    createLoader();
}

void NimbrelLoader::markComplete() {
    _status = kStatusComplete;
    // Replaces any estimate with the bytes received, so getTotal() matches the finished file.
    _bytesTotal = static_cast<std::uint32_t>(runtimeLoaded());
    LogAs::debug("File loaded (" + std::to_string(_id) + "): " + _request.url,
                 std::string(AssetLoader::DEBUG_FILE_LOADED));
}

// Clears old handlers first, so a restarted loader doesn't handle each event twice. statusType
// differs because only some runtime objects report the status together with headers.
void NimbrelLoader::attachHandlers(rt::EventDispatcher& target, const char* statusType) {
    unlistenAll();
    listen(target, rt::ev::COMPLETE, &NimbrelLoader::onComplete);
    listen(target, rt::ev::PROGRESS, &NimbrelLoader::dispatchProgress);
    listen(target, rt::ev::IO_ERROR, &NimbrelLoader::ioErrorHandler);
    listen(target, rt::ev::SECURITY_ERROR, &NimbrelLoader::securityErrorHandler);
    listen(target, statusType, &NimbrelLoader::httpStatusHandler);
}

void NimbrelLoader::completeWith(Asset asset, Asset raw) {
    auto keep = shared_from_this();
    // Fetched before the event goes out, so the same batch is used for the progress report and the
    // removal whatever the listeners do.
    auto b = batch();
    if (b) b->ProgressMade();
    sendAsset(std::move(asset), std::move(raw));
    if (b) b->removeAssetLoader(this);
    else cleanup();
}

// Shared by success and failure, so listeners need only one event type for both outcomes.
void NimbrelLoader::sendAsset(Asset asset, Asset raw) {
    AssetLoadedEvent e(std::move(asset), _request.url, std::move(raw));
    dispatchEvent(e);
}
