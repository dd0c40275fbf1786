#pragma once
// A loopback HTTPS server on its own thread with a self-signed certificate
// made at start (for 127.0.0.1). It answers every request with one body.
// certificateFile() is the certificate in PEM, for a client that is to
// trust it.
#include <atomic>
#include <string>
#include <thread>

namespace svctest {

class TlsTestServer {
public:
    explicit TlsTestServer(std::string body);
    ~TlsTestServer();
    std::string url(const std::string& path) const;
    const std::string& certificateFile() const { return certFile_; }
    int handshakesFailed() const { return failed_.load(); }

private:
    void run();
    std::string body_;
    std::string certFile_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> failed_{0};
    std::thread thread_;
};

}  // namespace svctest
