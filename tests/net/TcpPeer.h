#pragma once
// A TCP peer on 127.0.0.1, on its own thread, for the transport tests: it
// accepts callers one after the other, keeps what each sent, sends what the
// test queues, and closes a caller when asked. The test thread reads its
// state through the accessors (guarded by one mutex).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../platform/services/Loopback.h"

namespace nettest {

class TcpPeer {
public:
    TcpPeer() {
        listen_ = svctest::listenLoopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~TcpPeer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    int accepted() const { return accepted_; }
    // Everything caller i sent so far.
    std::string received(std::size_t i) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return i < callers_.size() ? callers_[i].in : std::string();
    }
    bool callerClosed(std::size_t i) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return i < callers_.size() && callers_[i].peerGone;
    }
    // Sends to the newest caller.
    void send(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!callers_.empty()) callers_.back().out += bytes;
    }
    // Closes the newest caller once what was queued has gone out.
    void closeNewest() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!callers_.empty()) callers_.back().closeAfterSend = true;
    }

private:
    struct Caller {
        int fd = -1;
        std::string in, out;
        bool closeAfterSend = false;
        bool peerGone = false;
    };
    void run() {
        while (!stop_) {
            const int c = svctest::acceptWithin(listen_, 1);
            if (c >= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                callers_.push_back(Caller{c, {}, {}, false, false});
                ++accepted_;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            for (Caller& k : callers_) {
                if (k.fd < 0) continue;
                char buf[65536];
                pollfd p{k.fd, POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) {
                    const ssize_t n = ::recv(k.fd, buf, sizeof buf, MSG_DONTWAIT);
                    if (n > 0) k.in.append(buf, static_cast<std::size_t>(n));
                    else if (n == 0) k.peerGone = true;
                }
                while (!k.out.empty()) {
                    const ssize_t w = ::send(k.fd, k.out.data(), k.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (w <= 0) break;
                    k.out.erase(0, static_cast<std::size_t>(w));
                }
                if ((k.closeAfterSend && k.out.empty()) || k.peerGone) {
                    ::close(k.fd);
                    k.fd = -1;
                }
            }
        }
        for (Caller& k : callers_)
            if (k.fd >= 0) ::close(k.fd);
    }
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    std::vector<Caller> callers_;
    std::thread thread_;
};

}  // namespace nettest
