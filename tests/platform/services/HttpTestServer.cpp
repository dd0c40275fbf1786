/*
 * Answers HTTP requests on loopback from routes set by the test, with replies that can be
 * deliberately cut, stalled, slow or malformed. The acceptor thread hands each connection to a
 * worker, which runs serve(): read and record the request, call the route's handler, build the
 * head, then let serveBody() deliver it. One request is served per connection. mu_ guards the
 * routes, the recorded requests, the worker list and the gate, which the test thread shares with
 * the workers.
 */
#include "HttpTestServer.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace svctest {

namespace {
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    // send may take only part of the data, so this goes on from where it stopped; false means the
    // client is gone or the send failed.
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
}  // namespace

std::string HttpRequest::header(const std::string& lowerName) const {
    // Only the stored names are lowered, so lowerName must be lower case already. The first match
    // wins, and an absent header reads the same as an empty one.
    for (const auto& [n, v] : headers)
        if (lower(n) == lowerName) return v;
    return "";
}

HttpTestServer::HttpTestServer() {
    listenFd_ = listenLoopback(port_, 16);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    // stop_ is set before the gate opens and the joins follow, so a worker held in Gated mode
    // wakes and can be joined.
    stop_ = true;
    openGate();
    acceptor_.join();
    for (auto& w : workers_) w.join();
    ::close(listenFd_);
}

std::string HttpTestServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

void HttpTestServer::route(const std::string& path, Handler h) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = std::move(h);
}

void HttpTestServer::openGate() {
    std::lock_guard<std::mutex> lock(mu_);
    // The gate stays open: gated replies after this go out without a pause.
    gateOpen_ = true;
    gateCv_.notify_all();
}

std::vector<HttpRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
}

void HttpTestServer::acceptLoop() {
    while (!stop_) {
        const int fd = acceptWithin(listenFd_, 20);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mu_);
        workers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
            // Counts connections done with, including those that closed before a whole request
            // came.
            ++finished_;
        });
    }
}

void HttpTestServer::serve(int fd) {
    // Read the head, then a body of Content-Length bytes.
    std::string data;
    char buf[4096];
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<std::size_t>(n));
    }
    HttpRequest req;
    std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For GET /a?b=1 HTTP/1.1 the spaces are at 3 and 10, so the target is the 6 characters
    // /a?b=1, split into path /a and query b=1.
    std::size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    req.method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        // head was cut before the blank line, so its last header has no line end of its own.
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        std::size_t c = line.find(':');
        if (c != std::string::npos) {
            std::string v = line.substr(c + 1);
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            req.headers.emplace_back(line.substr(0, c), v);
        }
        pos = e + 2;
    }
    std::size_t want = 0;
    if (std::string cl = req.header("content-length"); !cl.empty()) want = std::stoul(cl);
    req.body = data.substr(headEnd + 4);
    while (req.body.size() < want) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.body.append(buf, static_cast<std::size_t>(n));
    }

    // The handler is copied under the lock and called outside it, so it may itself call route(),
    // requests() or openGate().
    Handler h;
    {
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(req);
        auto it = routes_.find(req.path);
        if (it != routes_.end()) h = it->second;
    }
    HttpResponse res;
    if (h) res = h(req);
    else {
        res.status = 404;
        res.body = "no route " + req.path;
    }

    if (res.raw) {
        serveBody(fd, res, "");
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (const auto& [n, v] : res.headers) out += n + ": " + v + "\r\n";
    out += "Connection: close\r\n";
    if (res.mode == HttpResponse::Mode::Broken) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // One good chunk of 5 bytes, then a line that is no hexadecimal size where the next size
        // belongs.
        out += "5\r\nhello\r\nZZZ-not-a-size\r\n";
        sendAll(fd, out);
        return;
    }
    // The full body's length even when less will be sent: 10 bytes with cutAt 4 in Truncated mode
    // promise 10 and deliver 4.
    if (res.status != 204 && res.status != 304)
        out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += "\r\n";
    if (res.status == 204 || res.status == 304) {
        sendAll(fd, out);
        return;
    }
    serveBody(fd, res, out);
}

// Sends the head, then the body in the response's mode.
void HttpTestServer::serveBody(int fd, const HttpResponse& res, const std::string& out) {
    switch (res.mode) {
    case HttpResponse::Mode::Whole:
        sendAll(fd, out + res.body);
        break;
    case HttpResponse::Mode::Truncated:
        sendAll(fd, out + res.body.substr(0, res.cutAt));
        break;
    case HttpResponse::Mode::Gated: {
        // cutAt must not exceed the body's length, or the substr after the wait throws.
        if (!sendAll(fd, out + res.body.substr(0, res.cutAt))) return;
        std::unique_lock<std::mutex> lock(mu_);
        gateCv_.wait(lock, [this] { return gateOpen_ || stop_.load(); });
        lock.unlock();
        sendAll(fd, res.body.substr(res.cutAt));
        break;
    }
    case HttpResponse::Mode::Trickled: {
        if (!sendAll(fd, out)) return;
        for (char c : res.body) {
            for (int waited = 0; waited < res.trickleMs && !stop_; ++waited) ::poll(nullptr, 0, 1);
            if (stop_ || !sendAll(fd, std::string(1, c))) return;
        }
        break;
    }
    // Reached only by a raw response; serve() sends the other broken replies itself.
    case HttpResponse::Mode::Broken:
        break;
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace svctest
