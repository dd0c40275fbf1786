/*
 * Serves a fixed map of paths to contents over FTP on loopback. The constructor opens the
 * listening socket and starts an acceptor thread, which gives each control connection a thread
 * running session(). That loop reads one command at a time with readLine() and answers it with
 * say(), while RETR sends the contents over a second connection the client opens after EPSV or
 * PASV. The acceptor and the command loop see stop_ through 20 ms waits, so the destructor can
 * join them.
 */
#include "FtpTestServer.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace svctest {

namespace {
void say(int fd, const std::string& line) {
    const std::string out = line + "\r\n";
    (void)!::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// One command line, or "" when the client went away or the server stops.
std::string readLine(int fd, std::string& pending, const std::atomic<bool>& stop) {
    for (;;) {
        // Bytes after the line stay in pending for the next call: with "USER a\r\nPASS b\r\n"
        // received at once, this returns "USER a" and erases 8 bytes, leaving "PASS b\r\n".
        const std::size_t e = pending.find("\r\n");
        if (e != std::string::npos) {
            std::string line = pending.substr(0, e);
            pending.erase(0, e + 2);
            return line;
        }
        pollfd p{fd, POLLIN, 0};
        if (stop) return "";
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[1024];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return "";
        pending.append(buf, static_cast<std::size_t>(n));
    }
}
}  // namespace

FtpTestServer::FtpTestServer(std::map<std::string, std::string> files) : files_(std::move(files)) {
    listenFd_ = listenLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FtpTestServer::~FtpTestServer() {
    stop_ = true;
    // The acceptor goes first, as it is the one that adds to sessions_; after that the vector can
    // be walked without mu_.
    acceptor_.join();
    for (auto& s : sessions_) s.join();
    ::close(listenFd_);
}

std::string FtpTestServer::url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(port_) + path;
}

void FtpTestServer::acceptLoop() {
    while (!stop_) {
        const int fd = acceptWithin(listenFd_, 20);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mu_);
        sessions_.emplace_back([this, fd] {
            session(fd);
            ::close(fd);
        });
    }
}

void FtpTestServer::session(int fd) {
    say(fd, "220 test server ready");
    std::string pending, cwd = "/";
    int dataListen = -1;
    for (;;) {
        const std::string line = readLine(fd, pending, stop_);
        if (line.empty()) break;
        const std::string cmd = line.substr(0, line.find(' '));
        const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        auto pathOf = [&](const std::string& name) { return name.starts_with("/") ? name : cwd + name; };
        if (cmd == "USER") say(fd, "331 password please");
        else if (cmd == "PASS") say(fd, "230 logged in");
        else if (cmd == "PWD") say(fd, "257 \"" + cwd + "\"");
        else if (cmd == "CWD") {
            // cwd keeps a trailing slash so pathOf can append a name: after CWD pub, RETR a.txt
            // looks up /pub/a.txt.
            cwd = pathOf(arg);
            if (!cwd.ends_with("/")) cwd += "/";
            say(fd, "250 ok");
        } else if (cmd == "TYPE") say(fd, "200 ok");
        else if (cmd == "EPSV" || cmd == "PASV") {
            if (dataListen >= 0) ::close(dataListen);
            int port = 0;
            dataListen = listenLoopback(port);
            // Both replies name the same port in different forms: 50000 goes out whole after EPSV,
            // and as 195,80 after PASV (195 * 256 + 80).
            if (cmd == "EPSV") say(fd, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
            else say(fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                             std::to_string(port % 256) + ")");
        } else if (cmd == "SIZE") {
            auto it = files_.find(pathOf(arg));
            if (it == files_.end()) say(fd, "550 no such file");
            else say(fd, "213 " + std::to_string(it->second.size()));
        } else if (cmd == "RETR") {
            auto it = files_.find(pathOf(arg));
            if (it == files_.end() || dataListen < 0) {
                say(fd, "550 no such file");
                continue;
            }
            say(fd, "150 sending");
            int data = ::accept4(dataListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (data >= 0) {
                (void)!::send(data, it->second.data(), it->second.size(), MSG_NOSIGNAL);
                ::close(data);
            }
            ::close(dataListen);
            dataListen = -1;
            // Counted before the 226, so a client that has read the reply finds retrieved()
            // already raised.
            ++retrieved_;
            say(fd, "226 done");
        } else if (cmd == "QUIT") {
            say(fd, "221 bye");
            break;
        } else {
            say(fd, "502 not implemented");
        }
    }
    // A passive listener that no RETR used is still open here.
    if (dataListen >= 0) ::close(dataListen);
}

}  // namespace svctest
