#pragma once
// A loopback HTTP/1.1 server on its own thread, for the loaders' tests.
// Routes answer with a chosen status, headers and body, and a delivery
// mode: whole, truncated (fewer bytes than Content-Length, then close),
// broken (a chunked body with a malformed chunk), gated (part of the
// body, then the rest once the test opens the gate), or trickled (one byte
// of the body every trickleMs of real time). A raw response is sent as its
// body says, with no status line or headers added: a garbage reply, or
// with the gated mode a server that stalls inside its headers (cutAt 0:
// one that accepts and says nothing).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace svctest {

struct HttpRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after "?", as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& lowerName) const;
};

struct HttpResponse {
    enum class Mode { Whole, Truncated, Broken, Gated, Trickled };
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Mode mode = Mode::Whole;
    std::size_t cutAt = 0;  // Truncated / Gated: bytes sent before the cut
    bool raw = false;       // the body is the whole reply, as written
    int trickleMs = 5;      // Trickled: real time between two bytes
};

class HttpTestServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    HttpTestServer();
    ~HttpTestServer();

    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery) const;
    void route(const std::string& path, Handler h);
    void openGate();
    std::vector<HttpRequest> requests() const;
    int responsesFinished() const { return finished_.load(); }

private:
    void acceptLoop();
    void serve(int fd);
    void serveBody(int fd, const HttpResponse& res, const std::string& head);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> finished_{0};
    mutable std::mutex mu_;
    std::condition_variable gateCv_;
    bool gateOpen_ = false;
    std::map<std::string, Handler> routes_;
    std::vector<HttpRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace svctest
