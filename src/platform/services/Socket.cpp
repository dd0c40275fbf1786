#include "platform/services/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace rt {

namespace {
std::uint64_t nextSocketId = 1;

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
}  // namespace

Socket::Socket() : id_(nextSocketId++) {}

Socket::~Socket() {
    life_.reset();
    close();
}

void Socket::later(std::function<void()> fire) {
    std::weak_ptr<int> alive = life_;
    const std::uint64_t gen = generation_;
    Runtime::current().post([this, alive, gen, fire = std::move(fire)] {
        if (alive.expired() || gen != generation_) return;
        fire();
    });
}

void Socket::connect(const std::string& host, int port) {
    if (port < 1 || port > 65535) throw SocketError("Error #2003: Invalid socket port number specified.");
    if (host.empty()) throw SocketError("Socket: empty host name");
    close();
    host_ = host;
    port_ = port;
    state_ = State::Resolving;
    std::weak_ptr<int> alive = life_;
    poller_ = Runtime::current().addPoller([this, alive] {
        if (!alive.expired()) poll();
    });
}

void Socket::close() {
    ++generation_;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::Closed;
    output_.clear();
    outputSent_ = 0;
    poller_.release();
}

void Socket::fail(const std::string& reason) {
    const std::string text = "Error #2031: Socket Error. URL: " + host_ + " (" + reason + ")";
    Log::line("Socket " + std::to_string(id_) + ": " + text);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::Closed;
    later([this, text] {
        TextEvent e(ev::IO_ERROR, text);
        dispatchEvent(e);
    });
}

void Socket::resolveAndStart() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    const std::string service = std::to_string(port_);
    int rc = getaddrinfo(host_.c_str(), service.c_str(), &hints, &raw);
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    if (rc != 0 || !list) {
        fail(std::string("cannot resolve host: ") + gai_strerror(rc));
        return;
    }
    // The first address family that gives a socket; a refused connect is
    // reported as such rather than retried on other addresses.
    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = fd;
            state_ = State::Connecting;  // completes on the poll below
            return;
        }
        if (errno == EINPROGRESS) {
            fd_ = fd;
            state_ = State::Connecting;
            return;
        }
        const int err = errno;
        ::close(fd);
        if (!a->ai_next) {
            fail(std::strerror(err));
            return;
        }
    }
    fail("no usable address");
}

void Socket::poll() {
    if (state_ == State::Resolving) {
        resolveAndStart();
        if (state_ != State::Connecting) return;
    }
    if (fd_ < 0) return;

    pollfd p{fd_, static_cast<short>(POLLIN | (state_ == State::Connecting || bytesPending() ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 0) <= 0) return;

    if (state_ == State::Connecting) {
        if (!(p.revents & (POLLOUT | POLLERR | POLLHUP))) return;
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            fail(std::strerror(err));
            return;
        }
        state_ = State::Connected;
        later([this] {
            Event e(ev::CONNECT);
            dispatchEvent(e);
        });
        return;  // data waits for the next turn, after the connect event
    }

    if (state_ != State::Connected) return;
    if (bytesPending()) trySend();
    if (fd_ < 0) return;

    bool peerClosed = false;
    int readError = 0;
    std::size_t got = 0;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            compactInput();
            const std::size_t readPos = input_.position();
            input_.setPosition(input_.length());
            input_.writeRaw(buf, static_cast<std::size_t>(n));
            input_.setPosition(readPos);
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            peerClosed = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        // A reset is the peer going away; what it sent before still counts.
        if (errno == ECONNRESET) peerClosed = true;
        else readError = errno;
        break;
    }
    // What arrived is announced once, before the close or the error.
    if (got) {
        later([this, got] {
            ProgressEvent e(ev::SOCKET_DATA, static_cast<double>(got), 0);
            dispatchEvent(e);
        });
    }
    if (readError) {
        fail(std::strerror(readError));
        return;
    }
    if (peerClosed) {
        ::close(fd_);
        fd_ = -1;
        state_ = State::Closed;
        later([this] {
            Event e(ev::CLOSE);
            dispatchEvent(e);
        });
    }
}

void Socket::compactInput() {
    // Drop what has been read once it is worth it.
    if (input_.position() > 65536 && input_.position() * 2 > input_.length()) {
        ByteArray rest;
        input_.readBytes(rest);
        input_ = std::move(rest);
    }
}

void Socket::requireConnected(const char* what) const {
    if (state_ != State::Connected)
        throw SocketError(std::string("Error #2002: Operation attempted on invalid socket. (") + what + ")");
}

void Socket::readBytes(ByteArray& dst, std::size_t offset, std::size_t length) {
    input_.readBytes(dst, offset, length);
}
std::string Socket::readUTFBytes(std::size_t n) { return input_.readUTFBytes(n); }
std::uint8_t Socket::readUnsignedByte() { return input_.readUnsignedByte(); }
std::uint32_t Socket::readUnsignedInt() { return input_.readUnsignedInt(); }

void Socket::writeBytes(const ByteArray& src, std::size_t offset, std::size_t length) {
    requireConnected("writeBytes");
    if (offset >= src.length()) return;
    std::size_t n = src.length() - offset;
    if (length) n = std::min(n, length);
    output_.insert(output_.end(), src.data() + offset, src.data() + offset + n);
}

void Socket::writeUTFBytes(std::string_view text) {
    requireConnected("writeUTFBytes");
    output_.insert(output_.end(), text.begin(), text.end());
}

void Socket::writeByte(int v) {
    requireConnected("writeByte");
    output_.push_back(static_cast<std::uint8_t>(v));
}

void Socket::writeUnsignedInt(std::uint32_t v) {
    requireConnected("writeUnsignedInt");
    for (int s = 24; s >= 0; s -= 8) output_.push_back(static_cast<std::uint8_t>(v >> s));
}

void Socket::flush() {
    requireConnected("flush");
    trySend();
}

void Socket::trySend() {
    while (bytesPending()) {
        ssize_t n = ::send(fd_, output_.data() + outputSent_, bytesPending(), MSG_NOSIGNAL);
        if (n > 0) {
            outputSent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        fail(n < 0 ? std::strerror(errno) : "send failed");
        return;
    }
    if (outputSent_ == output_.size()) {
        output_.clear();
        outputSent_ = 0;
    }
}

}  // namespace rt
