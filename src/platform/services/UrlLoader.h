#pragma once
// Data loading over libcurl's multi interface, polled from the runtime's
// loop: http, https and ftp URLs, file: URLs, and paths relative to the
// install folder. Every event arrives from the loop, never inside load():
//   httpResponseStatus, httpStatus  (HttpStatusEvent: status and headers,
//                                    before any body; status 0 for file and ftp)
//   progress                        (ProgressEvent: bytes loaded and total)
//   complete                        (then text(), bytes() or variables())
//   ioError, securityError          (TextEvent; the text starts with the
//                                    runtime's error number, "Error #2032: ...")
// A status of 400 or above ends with ioError after the status event, and
// so does a body larger than the cap (setMaxBodyBytes), a load that stalls
// or trickles (setLowSpeedLimit) and one that runs too long (setTimeLimit).
// close() cancels: no event of that load arrives afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/services/ByteArray.h"

namespace rt {

// encodeURIComponent: UTF-8 bytes, percent-encoded except letters, digits
// and - _ . ! ~ * ' ( ).
std::string urlEncodeComponent(std::string_view text);
// Decodes %XX escapes (and "+" as a blank when plusIsSpace); nothing when
// an escape is malformed.
std::optional<std::string> urlDecodeComponent(std::string_view text, bool plusIsSpace = false);

// Name/value pairs of a query or a form, in order; names may repeat.
class UrlVariables {
public:
    UrlVariables() = default;
    // Decodes "a=b&c=d"; throws std::invalid_argument when the text is not
    // a URL-encoded list of pairs.
    explicit UrlVariables(std::string_view encoded) { decode(encoded); }

    // Appends the decoded pairs of "a=b&c=d" ("+" reads as a blank; a pair
    // without "=" has an empty value; empty segments are skipped).
    void decode(std::string_view encoded);
    // The encoded text, "a=b&c=d", names and values percent-encoded.
    std::string toString() const;

    // Replaces the first pair of that name (and drops the others), or appends.
    void set(const std::string& name, std::string value);
    void add(std::string name, std::string value) { pairs_.emplace_back(std::move(name), std::move(value)); }
    std::optional<std::string> get(std::string_view name) const;
    bool has(std::string_view name) const { return get(name).has_value(); }
    void remove(std::string_view name);
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }
    bool empty() const { return pairs_.empty(); }
    std::size_t size() const { return pairs_.size(); }
    bool operator==(const UrlVariables&) const = default;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

struct UrlRequest {
    UrlRequest() = default;
    explicit UrlRequest(std::string u) : url(std::move(u)) {}

    std::string url;
    std::string method = "GET";  // "GET" or "POST"
    // GET: variables or text go into the query. POST: they are the body.
    std::variant<std::monostate, UrlVariables, std::string, std::vector<std::uint8_t>> data;
    // For a POST body that is not variables.
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<std::pair<std::string, std::string>> requestHeaders;
};

class HttpStatusEvent : public Event {
public:
    HttpStatusEvent(std::string type, int status) : Event(std::move(type)), status(status) {}
    int status = 0;
    // Response headers in arrival order, names as the server wrote them.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string responseUrl;
    bool redirected = false;
    // The first header of exactly this name (case counts), or nullptr.
    const std::string* header(std::string_view name) const;
};

enum class DataFormat { Text, Binary, Variables };

class UrlLoader : public EventDispatcher {
public:
    UrlLoader();
    ~UrlLoader() override;

    DataFormat dataFormat = DataFormat::Text;

    // Starts a load (closing one that runs). Needs a current rt::Runtime.
    void load(const UrlRequest& request);
    void load(std::string url) { load(UrlRequest(std::move(url))); }
    // Cancels the running load; nothing more is dispatched for it.
    void close();
    bool loading() const;

    // The received data, valid from the complete event on.
    const std::string& text() const { return text_; }
    const ByteArray& bytes() const { return bytes_; }
    const UrlVariables& variables() const { return variables_; }

    // Every byte that has arrived so far, for consumers that stream (a
    // sound that plays while it loads): it only grows during a load, and
    // after the complete event it holds the whole body. A consumer keeps
    // its own read offset; the content is not decoded.
    const std::vector<std::uint8_t>& receivedSoFar() const;

    std::uint64_t bytesLoaded() const { return bytesLoaded_; }
    std::uint64_t bytesTotal() const { return bytesTotal_; }
    int status() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return headers_; }
    // What was asked of libcurl: the URL with a GET query, or the file URL.
    const std::string& requestedUrl() const { return requestedUrl_; }

    // The certificate authorities (a PEM file) that https peers must chain
    // to, for every later load; "" means the system's. A peer that fails
    // verification ends its load with securityError.
    static void setCertificateAuthorities(std::string pemFile);
    // The largest body a later load keeps (default 512 MiB; 0 restores it).
    // A larger one ends in ioError rather than filling the memory.
    static void setMaxBodyBytes(std::uint64_t bytes);
    // A later load that moves fewer than bytesPerSecond × windowMs / 1000
    // bytes (headers, body and upload together) within windowMs ends in
    // ioError: a server that accepts and says nothing, stalls or trickles
    // cannot hold a load open. Default 100 bytes a second over 30 s; 0 for
    // either restores the defaults. Timed on the runtime's clock.
    static void setLowSpeedLimit(std::uint64_t bytesPerSecond, std::int64_t windowMs);
    // A later load still running after ms (default 10 minutes; 0 restores
    // it) ends in ioError. Timed on the runtime's clock.
    static void setTimeLimit(std::int64_t ms);

    struct Transfer;  // one running load (libcurl handles)

private:
    void poll();
    void finish(int curlCode, const std::string& curlMessage);
    void postEvent(std::function<void()> fire);
    void failLater(const char* type, std::string text);
    void sendStatusIfDue();
    std::optional<std::string> overLimits();

    std::unique_ptr<Transfer> transfer_;
    LifeToken life_;
    std::uint64_t generation_ = 0;

    std::string text_;
    ByteArray bytes_;
    UrlVariables variables_;
    std::uint64_t bytesLoaded_ = 0;
    std::uint64_t bytesTotal_ = 0;
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string requestedUrl_;
};

}  // namespace rt
