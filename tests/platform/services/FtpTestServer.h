#pragma once
// A loopback FTP server on its own thread, just enough for libcurl's
// downloads: anonymous login, CWD, EPSV/PASV, TYPE, SIZE, RETR, QUIT.
// Files are given by the test as path -> contents.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svctest {

class FtpTestServer {
public:
    explicit FtpTestServer(std::map<std::string, std::string> files);
    ~FtpTestServer();
    std::string url(const std::string& path) const;
    int retrieved() const { return retrieved_.load(); }

private:
    void acceptLoop();
    void session(int fd);

    std::map<std::string, std::string> files_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> retrieved_{0};
    std::mutex mu_;
    std::vector<std::thread> sessions_;
    std::thread acceptor_;
};

}  // namespace svctest
