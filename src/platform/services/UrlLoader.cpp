/*
 * Loads URLs through libcurl without blocking the loop and reports the outcome as events. load()
 * drops the transfer before it, turns the URL into a remote or file target, sets up the libcurl
 * handles and registers a poller. poll() drives libcurl a step, checks the load's time limits,
 * queues status and progress events and passes a result to finish(), which queues an error or the
 * complete event. Queued events carry their load's generation, so close() or a new load() silences
 * them. The URL encoding and variable lists that requests and answers use come first.
 */
#include "platform/services/UrlLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/base/TextBytes.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/AppFolders.h"

namespace rt {

// ---------------------------------------------------------------- encoding

std::string urlEncodeComponent(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Taken as unsigned char so that c >> 4 stays within 0..15; a negative char would index before
    // the table. A blank becomes "%20" and the byte E9 "%E9"; a multi-byte character is escaped
    // byte by byte.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
            c == '\'' || c == '(' || c == ')') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Gives nothing when a '%' is not followed by two hex digits. '+' turns into a blank only on
// request; the encoder writes a real plus as "%2B", so it survives the round trip either way.
std::optional<std::string> urlDecodeComponent(std::string_view text, bool plusIsSpace) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // In "%41" i + 2 is 2, inside the size of 3; "%4" ends too early and stops here.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Appends to the pairs already held, all or nothing: the new ones gather in got, and a malformed
// segment throws before pairs_ is touched. "a=1&&b" adds a with "1" and b with an empty value,
// skipping the empty segment; "=1" throws for its missing name.
void UrlVariables::decode(std::string_view encoded) {
    std::vector<std::pair<std::string, std::string>> got;
    std::size_t start = 0;
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos) end = encoded.size();
        std::string_view segment = encoded.substr(start, end - start);
        // The last segment ends at size(), so start becomes size() + 1 and the loop stops.
        start = end + 1;
        if (segment.empty()) continue;
        // Only the first '=' splits: "a=b=c" is the name a with the value "b=c".
        const std::size_t eq = segment.find('=');
        auto name = urlDecodeComponent(segment.substr(0, eq), true);
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                   : urlDecodeComponent(segment.substr(eq + 1), true);
        if (!name || !value || name->empty())
            throw std::invalid_argument(
                "Error #2101: The String passed to URLVariables.decode() must be a URL-encoded query "
                "string containing name/value pairs.");
        got.emplace_back(std::move(*name), std::move(*value));
    }
    pairs_.insert(pairs_.end(), got.begin(), got.end());
}

std::string UrlVariables::toString() const {
    std::string out;
    for (const auto& [name, value] : pairs_) {
        if (!out.empty()) out += '&';
        out += urlEncodeComponent(name);
        out += '=';
        out += urlEncodeComponent(value);
    }
    return out;
}

// Leaves one pair of that name, in the place of the first: setting a to 9 in "a=1&b=2&a=3" gives
// "a=9&b=2". The value is moved out once only, since later duplicates are erased before they reach
// that line.
void UrlVariables::set(const std::string& name, std::string value) {
    bool done = false;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first == name) {
            if (done) {
                it = pairs_.erase(it);
                continue;
            }
            it->second = std::move(value);
            done = true;
        }
        ++it;
    }
    if (!done) pairs_.emplace_back(name, std::move(value));
}

std::optional<std::string> UrlVariables::get(std::string_view name) const {
    // A name may occur several times after decode(); the first one counts.
    for (const auto& p : pairs_)
        if (p.first == name) return p.second;
    return std::nullopt;
}

void UrlVariables::remove(std::string_view name) {
    std::erase_if(pairs_, [&](const auto& p) { return p.first == name; });
}

const std::string* HttpStatusEvent::header(std::string_view name) const {
    for (const auto& h : headers)
        if (h.first == name) return &h.second;
    return nullptr;
}

// ---------------------------------------------------------------- transfer

namespace {

void globalInit() {
    // The static's initializer runs once however many loaders are made, and before a constructor
    // goes on to use libcurl.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// These three deleters let unique_ptr own libcurl's handles and lists, so an early return in
// load() frees what was made so far.
struct EasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// The URL's scheme in lower case, or "" for a relative path.
std::string schemeOf(std::string_view url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (std::size_t i = 1; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return i >= 2 ? lower(url.substr(0, i)) : "";  // "c:" is no scheme
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    }
    return "";
}

std::string cutQuery(std::string_view s) {
    // "a.xml?v=2#top" becomes "a.xml".
    const std::size_t q = s.find_first_of("?#");
    return std::string(q == std::string_view::npos ? s : s.substr(0, q));
}

// "file://" + the path with every segment percent-encoded.
std::string fileUrlOf(const std::filesystem::path& p) {
    std::string out = "file://";
    const std::string s = p.string();
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find('/', start);
        if (end == std::string::npos) end = s.size();
        out += urlEncodeComponent(s.substr(start, end - start));
        if (end < s.size()) out += '/';
        start = end + 1;
    }
    if (!s.empty() && s.front() == '/') out.insert(7, "/");
    return out;
}

}  // namespace

static std::string& caFile() {
    static std::string file;
    return file;
}

// The largest body a load keeps: a server that sends without end would
// otherwise fill the memory.
constexpr std::uint64_t kDefaultMaxBody = 512ull << 20;
// Process-wide; load() copies the value into its Transfer, so a change applies from the next load
// on. loadLimits() below works the same way.
static std::uint64_t& maxBody() {
    static std::uint64_t n = kDefaultMaxBody;
    return n;
}

// A load must keep moving and must end: without these a server that
// accepts and says nothing, or trickles a byte a second, holds it for ever.
constexpr std::uint64_t kDefaultLowSpeed = 100;  // bytes a second
// With the rate above, a window asks for 100 * 30000 / 1000 = 3000 bytes.
constexpr std::int64_t kDefaultLowSpeedWindowMs = 30000;
constexpr std::int64_t kDefaultTimeLimitMs = 10 * 60 * 1000;
struct LoadLimits {
    std::uint64_t lowSpeed = kDefaultLowSpeed;
    std::int64_t lowSpeedWindowMs = kDefaultLowSpeedWindowMs;
    std::int64_t timeLimitMs = kDefaultTimeLimitMs;
};
static LoadLimits& loadLimits() {
    static LoadLimits l;
    return l;
}

// Everything that belongs to one load. libcurl holds raw pointers into it (the callbacks' user
// data, the error buffer, the POST body), so it lives on the heap and must keep its address until
// the easy handle is gone.
struct UrlLoader::Transfer {
    std::unique_ptr<CURLM, MultiCleanup> multi;
    std::unique_ptr<CURL, EasyCleanup> easy;
    std::unique_ptr<curl_slist, SlistFree> headerList;
    Registration poller;
    std::string url;   // as asked, for event texts
    std::string body;  // POST body, kept alive for libcurl
    // True for http, https and ftp. Request data is used for these only; a file load ignores it.
    bool remote = false;
    // False for ftp and file, whose status events carry the code 0 and no headers.
    bool http = false;
    // Set while the easy handle is in the multi handle, so that it is taken out exactly once, by
    // finish() or by the destructor.
    bool attached = false;

    std::vector<std::uint8_t> received;
    std::vector<std::pair<std::string, std::string>> headers;
    int headerBlocks = 0;
    std::uint64_t reported = 0;  // bytes announced in progress events
    bool statusSent = false;
    bool progressSent = false;
    bool done = false;
    std::uint64_t maxBody = kDefaultMaxBody;
    bool tooLarge = false;

    // The load's limits in time, on the runtime's clock: the bytes it must
    // move within each window, counted from windowBase, and its end.
    LoadLimits limits;
    std::int64_t startedAt = 0;
    std::int64_t windowStart = 0;
    std::uint64_t windowBase = 0;
    std::uint64_t headerBytes = 0;

    char error[CURL_ERROR_SIZE] = {0};

    ~Transfer() {
        // The easy handle has to leave the multi handle before either is cleaned up. The members
        // then go in reverse order, the easy handle before the multi handle.
        if (attached) curl_multi_remove_handle(multi.get(), easy.get());
    }

    static size_t onBody(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // A chunk is kept whole or not at all: with a cap of 1000 and 900 bytes held, 100 more fit
        // and 101 end the load. finish() reads tooLarge to explain the write error.
        if (t->received.size() + size * n > t->maxBody) {
            t->tooLarge = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        t->received.insert(t->received.end(), p, p + size * n);
        return size * n;
    }

    static size_t onHeader(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // Header bytes count as movement in overLimits(), so a slow answer still sending its
        // headers is not taken for a stalled one. The full length must be returned, or libcurl
        // ends the transfer.
        t->headerBytes += size * n;
        std::string_view line(p, size * n);
        if (line.starts_with("HTTP/")) {
            // A new response (after 100 Continue or a redirect) replaces the headers.
            t->headers.clear();
            ++t->headerBlocks;
            return size * n;
        }
        // The blank line that ends the headers has no colon and is passed over. Values are
        // trimmed, which also removes the line ending.
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0)
            t->headers.emplace_back(std::string(line.substr(0, colon)), trim(line.substr(colon + 1)));
        return size * n;
    }
};

// libcurl answers "unsupported protocol" both for a redirect to a scheme
// that the load may not follow and for a reply that is no HTTP at all (an
// HTTP/0.9 answer, garbage): only the first is refused by policy. A refused
// redirect has already moved the effective URL to its target.
static bool redirectRefused(UrlLoader::Transfer& t) {
    long redirects = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_REDIRECT_COUNT, &redirects);
    char* effective = nullptr;
    curl_easy_getinfo(t.easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
    const std::string scheme = schemeOf(effective ? effective : "");
    return redirects > 0 && scheme != "http" && scheme != "https";
}

UrlLoader::UrlLoader() { globalInit(); }

UrlLoader::~UrlLoader() {
    // Expires the watches held by queued events and the poller before the transfer is freed.
    life_.end();
    transfer_.reset();
}

void UrlLoader::setCertificateAuthorities(std::string pemFile) { caFile() = std::move(pemFile); }

void UrlLoader::setMaxBodyBytes(std::uint64_t bytes) { maxBody() = bytes ? bytes : kDefaultMaxBody; }

void UrlLoader::setLowSpeedLimit(std::uint64_t bytesPerSecond, std::int64_t windowMs) {
    // One value out of range restores both defaults, as the rate and its window only make sense
    // together.
    const bool reset = bytesPerSecond == 0 || windowMs <= 0;
    loadLimits().lowSpeed = reset ? kDefaultLowSpeed : bytesPerSecond;
    loadLimits().lowSpeedWindowMs = reset ? kDefaultLowSpeedWindowMs : windowMs;
}

void UrlLoader::setTimeLimit(std::int64_t ms) { loadLimits().timeLimitMs = ms > 0 ? ms : kDefaultTimeLimitMs; }

const std::vector<std::uint8_t>& UrlLoader::receivedSoFar() const {
    static const std::vector<std::uint8_t> none;
    // The transfer stays after finish() until the next load() or close(), so the body of an HTTP
    // error answer can still be read here.
    return transfer_ ? transfer_->received : none;
}

bool UrlLoader::loading() const { return transfer_ && !transfer_->done; }

void UrlLoader::postEvent(std::function<void()> fire) {
    // The watch guards against a destroyed loader, the generation against one that was closed or
    // reloaded in the meantime; the watch is tested first because generation_ is a member.
    LifeWatch alive = life_.watch();
    const std::uint64_t gen = generation_;
    Runtime::current().post([this, alive, gen, fire = std::move(fire)] {
        if (alive.expired() || gen != generation_) return;
        fire();
    });
}

// Logs the failure now and dispatches its event on a later turn.
void UrlLoader::failLater(const char* type, std::string text) {
    Log::line("UrlLoader: " + text);
    // type is kept as a bare pointer until the event fires, so it must point to text that lives
    // that long; text itself is owned by the callback.
    postEvent([this, type, text = std::move(text)] {
        TextEvent e(type, text);
        dispatchEvent(e);
    });
}

void UrlLoader::close() {
    ++generation_;
    transfer_.reset();
}

void UrlLoader::load(const UrlRequest& request) {
    // Comes first, so that failures queued further down already carry the new generation and are
    // delivered.
    close();
    text_.clear();
    bytes_.clear();
    variables_ = UrlVariables();
    bytesLoaded_ = bytesTotal_ = 0;
    status_ = 0;
    headers_.clear();

    // Kept in a local until the setup has succeeded: an early return frees it, and loading() stays
    // false.
    auto t = std::make_unique<Transfer>();
    t->url = trim(request.url);
    t->maxBody = maxBody();
    // A copy, so changing the limits does not affect a load that is under way.
    t->limits = loadLimits();
    t->startedAt = t->windowStart = Runtime::current().now();
    const bool post = lower(request.method) == "post";

    // Where the bytes come from.
    std::string scheme = schemeOf(t->url);
    std::string target;
    if (t->url.empty()) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: (empty)");
        return;
    }
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        t->remote = true;
        t->http = scheme != "ftp";
        target = t->url;
    } else if (scheme == "file") {
        // file://host/path or file:/path; the path is re-encoded so that
        // blanks and other bytes that libcurl refuses still load.
        std::string rest = cutQuery(t->url).substr(5);
        if (rest.starts_with("//")) {
            rest.erase(0, 2);
            const std::size_t slash = rest.find('/');
            rest = slash == std::string::npos ? "/" : rest.substr(slash);
        }
        // A path with a stray '%' does not decode and is taken literally instead of failing.
        auto decoded = urlDecodeComponent(rest);
        target = fileUrlOf(decoded ? *decoded : rest);
    } else if (scheme.empty()) {
        std::string path = cutQuery(t->url);
        auto decoded = urlDecodeComponent(path);
        // Relative paths are looked up from the install folder. One that does not decode, or that
        // resolveInside() gives no result for, ends in an ioError.
        auto resolved = decoded ? resolveInside(AppFolders::install(), *decoded) : std::nullopt;
        if (!resolved) {
            failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + t->url);
            return;
        }
        target = fileUrlOf(*resolved);
    } else {
        failLater(ev::SECURITY_ERROR,
                  "Error #2048: Security sandbox violation: cannot load data from " + t->url +
                  " (scheme \"" + scheme + "\" is not allowed).");
        return;
    }

    // The request's data: a GET query or a POST body.
    std::string encoded;
    // Binary data is sent as a POST body only; with another method encoded stays empty and nothing
    // is added to the URL.
    const auto* binary = std::get_if<std::vector<std::uint8_t>>(&request.data);
    if (auto* vars = std::get_if<UrlVariables>(&request.data)) encoded = vars->toString();
    else if (auto* s = std::get_if<std::string>(&request.data)) encoded = *s;
    if (t->remote && !post && !encoded.empty()) {
        const std::size_t hash = target.find('#');
        std::string frag = hash == std::string::npos ? "" : target.substr(hash);
        if (hash != std::string::npos) target.erase(hash);
        target += (target.find('?') == std::string::npos ? "?" : "&") + encoded + frag;
    }

    t->multi.reset(curl_multi_init());
    t->easy.reset(curl_easy_init());
    if (!t->multi || !t->easy) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + t->url + " (libcurl unavailable)");
        return;
    }
    CURL* e = t->easy.get();
    curl_easy_setopt(e, CURLOPT_URL, target.c_str());
    // A file load may use nothing but file, and redirects are held to http and https below, so a
    // server's answer cannot turn a remote load into a local one.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t->remote ? "http,https,ftp" : "file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Hogpile");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    if (!caFile().empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile().c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_slist* list = nullptr;
    if (post && t->remote) {
        // libcurl does not copy POSTFIELDS, hence the copy in the Transfer. The size is passed on
        // its own because a binary body may hold zero bytes, at which a measured string would end.
        t->body = binary ? std::string(binary->begin(), binary->end()) : encoded;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        // Variables are always sent as a form, whatever content type the request names; texts and
        // binary data use the request's own.
        const std::string type = std::holds_alternative<UrlVariables>(request.data)
                                     ? "application/x-www-form-urlencoded"
                                     : request.contentType;
        list = curl_slist_append(list, ("Content-Type: " + type).c_str());
        // No "Expect: 100-continue" round trip for large bodies.
        list = curl_slist_append(list, "Expect:");
    }
    for (const auto& [name, value] : request.requestHeaders) {
        // Name and value are joined into one header line, so a line break would start another
        // header and a colon in the name would move the split. Such a header is left out and the
        // load goes on.
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            Log::line("UrlLoader: request header \"" + name + "\" dropped: it holds a line break or colon");
            continue;
        }
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // libcurl uses the list during the transfer without copying it, so the Transfer owns it.
    t->headerList.reset(list);
    if (list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(t->multi.get(), e) != CURLM_OK) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + t->url + " (libcurl refused the transfer)");
        return;
    }
    // Only set after success; the destructor must not remove a handle that was never added.
    t->attached = true;
    requestedUrl_ = target;
    LifeWatch alive = life_.watch();
    t->poller = Runtime::current().addPoller([this, alive] {
        if (!alive.expired()) poll();
    });
    // Moves the pointer, not the Transfer, so the addresses given to libcurl above stay valid.
    transfer_ = std::move(t);
}

void UrlLoader::sendStatusIfDue() {
    Transfer& t = *transfer_;
    // Once per load: poll() asks again on each turn that has body bytes.
    if (t.statusSent) return;
    t.statusSent = true;
    long code = 0;
    if (t.http) curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    char* effective = nullptr;
    curl_easy_getinfo(t.easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
    long redirects = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_REDIRECT_COUNT, &redirects);
    const int status = static_cast<int>(code);
    // onHeader() clears the list at each new status line, so after redirects these are the headers
    // of the last answer.
    auto headers = t.http ? t.headers : decltype(t.headers){};
    const std::string responseUrl = effective ? effective : t.url;
    // Everything is captured by value, so the event does not depend on the transfer still being
    // there when it fires.
    postEvent([this, status, headers, responseUrl, redirects] {
        status_ = status;
        headers_ = headers;
        for (const char* type : {ev::HTTP_RESPONSE_STATUS, ev::HTTP_STATUS}) {
            HttpStatusEvent e(type, status);
            e.headers = headers;
            e.responseUrl = responseUrl;
            e.redirected = redirects > 0;
            const std::uint64_t gen = generation_;
            dispatchEvent(e);
            if (gen != generation_) return;  // closed or restarted by a listener
        }
    });
}

void UrlLoader::poll() {
    if (!transfer_ || transfer_->done) return;
    Transfer& t = *transfer_;
    int running = 0;
    curl_multi_perform(t.multi.get(), &running);

    // -1 stands for "still running", because CURLE_OK is 0.
    int result = -1;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(t.multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    }
    std::optional<std::string> over;
    // The limits are checked only when libcurl has no result, so a load that ends on this very
    // turn is not reported as timed out.
    if (result < 0 && (over = overLimits())) result = CURLE_OPERATION_TIMEDOUT;

    // Queued ahead of the progress and the final event. A load without a body gets its status when
    // it ends.
    if (!t.received.empty() || result >= 0) sendStatusIfDue();
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An unknown length (-1) is announced as a total of 0.
    const std::uint64_t total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    const std::uint64_t got = t.received.size();
    // One event covers all bytes of a turn. A successful load with an empty body still gets a
    // single progress event, while one that fails before its first byte gets none.
    if (got > t.reported || (result == CURLE_OK && !t.progressSent)) {
        t.reported = got;
        t.progressSent = true;
        postEvent([this, got, total] {
            bytesLoaded_ = got;
            bytesTotal_ = total;
            ProgressEvent e(ev::PROGRESS, static_cast<double>(got), static_cast<double>(total));
            dispatchEvent(e);
        });
    }
    if (result >= 0)
        finish(result, over ? *over : t.error[0] ? t.error : curl_easy_strerror(static_cast<CURLcode>(result)));
}

// Why the running load must end now, or nothing while it keeps its limits.
std::optional<std::string> UrlLoader::overLimits() {
    Transfer& t = *transfer_;
    const std::int64_t now = Runtime::current().now();
    if (now - t.startedAt >= t.limits.timeLimitMs)
        return "still loading after " + std::to_string(t.limits.timeLimitMs) + " ms";
    // Uploaded bytes count as well, so a long POST is not ended while the server is still silent.
    curl_off_t uploaded = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded);
    const std::uint64_t moved = t.headerBytes + t.received.size() + static_cast<std::uint64_t>(std::max<curl_off_t>(0, uploaded));
    // At least 1, since a small rate may round down to 0 (10 bytes a second over 50 ms), and then
    // a silent server would always pass.
    const std::uint64_t wanted =
        std::max<std::uint64_t>(1, t.limits.lowSpeed * static_cast<std::uint64_t>(t.limits.lowSpeedWindowMs) / 1000);
    // A new window starts as soon as the bytes are in, not when the time is up. With the defaults,
    // 3000 bytes after 4 seconds give the load another 30 seconds for the next 3000.
    if (moved - t.windowBase >= wanted) {
        t.windowStart = now;
        t.windowBase = moved;
        return std::nullopt;
    }
    // Reached only while bytes are lacking: 2999 at the end of the default window end the load,
    // and before that it may go on.
    if (now - t.windowStart >= t.limits.lowSpeedWindowMs)
        return "fewer than " + std::to_string(wanted) + " bytes in " + std::to_string(t.limits.lowSpeedWindowMs) + " ms";
    return std::nullopt;
}

void UrlLoader::finish(int curlCode, const std::string& curlMessage) {
    Transfer& t = *transfer_;
    // From here poll() returns at once and loading() is false, although the events below have yet
    // to fire.
    t.done = true;
    long code = 0;
    if (t.http) curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    const std::string url = t.url;
    // Copied because the event below takes its own body away.
    std::vector<std::uint8_t> body = t.received;  // receivedSoFar() keeps its copy
    // The poller cannot unregister itself while the loop runs it; it goes
    // on the next turn.
    postEvent([this] {
        if (transfer_) transfer_->poller.release();
    });
    // Ends the transfer in libcurl, also when the limits cut it short. The easy handle itself
    // stays, as redirectRefused() still queries it.
    if (t.attached) {
        curl_multi_remove_handle(t.multi.get(), t.easy.get());
        t.attached = false;
    }

    const CURLcode c = static_cast<CURLcode>(curlCode);
    // A peer that fails verification, or a redirect to a scheme that is not
    // allowed, is a security matter rather than a broken stream.
    if (c == CURLE_PEER_FAILED_VERIFICATION || c == CURLE_SSL_CACERT_BADFILE || c == CURLE_SSL_CERTPROBLEM ||
        c == CURLE_SSL_ISSUER_ERROR || c == CURLE_SSL_PINNEDPUBKEYNOTMATCH ||
        (c == CURLE_UNSUPPORTED_PROTOCOL && redirectRefused(t))) {
        failLater(ev::SECURITY_ERROR, "Error #2048: Security sandbox violation: cannot load data from " + url +
                                          " (" + curlMessage + ")");
        return;
    }
    // Tested before the general error, because libcurl reports the refused chunk only as a failed
    // write.
    if (t.tooLarge) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + url + " (the body is larger than " +
                                    std::to_string(t.maxBody) + " bytes)");
        return;
    }
    if (c != CURLE_OK) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + url + " (" + curlMessage + ")");
        return;
    }
    // To libcurl an answer of 404 is a success, so the status decides here; the status event has
    // been queued before this error.
    if (t.http && code >= 400) {
        failLater(ev::IO_ERROR, "Error #2032: Stream Error. URL: " + url + " (HTTP status " + std::to_string(code) + ")");
        return;
    }
    // Fixed now, so changing dataFormat before the event fires does not alter how this body is
    // read.
    const DataFormat format = dataFormat;
    postEvent([this, format, url, body = std::move(body)] {
        switch (format) {
        case DataFormat::Text:
            text_ = textFromBytes(body.data(), body.size());
            break;
        case DataFormat::Binary:
            bytes_ = ByteArray(body);
            break;
        case DataFormat::Variables:
            text_ = textFromBytes(body.data(), body.size());
            try {
                // A body that does not parse gives an ioError in place of complete. text_ then
                // holds the raw answer and variables_ stays as load() reset it.
                variables_ = UrlVariables(text_);
            } catch (const std::invalid_argument& err) {
                Log::line(std::string("UrlLoader: ") + err.what() + " URL: " + url);
                TextEvent e(ev::IO_ERROR, std::string(err.what()) + " URL: " + url);
                dispatchEvent(e);
                return;
            }
            break;
        }
        Event e(ev::COMPLETE);
        dispatchEvent(e);
    });
}

}  // namespace rt
