/*
 * Runs a TCP client connection without blocking, as a state machine stepped from the runtime's
 * loop. connect() starts the lookup and registers a poller; poll() then takes the socket from
 * Resolving through Connecting to Connected, and after that sends pending output and reads input.
 * Events are posted through later() and tagged with generation_, which close() raises, so events
 * still queued from an earlier connection are dropped. fail() is the common way out for errors: it
 * frees the lookup, addresses and descriptor, then queues the ioError.
 */
#include "platform/services/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace rt {

// The request points into the struct's own strings and hints, and list points at the request, so a
// Lookup must stay at one address while the resolver works. It is therefore held by unique_ptr and
// handed over by moving that pointer.
struct Socket::Lookup {
    std::string host, service;
    addrinfo hints{};
    gaicb request{};
    gaicb* list[1] = {&request};
};

void Socket::AddrInfoFree::operator()(addrinfo* a) const { freeaddrinfo(a); }

namespace {
std::uint64_t nextSocketId = 1;

// Lookups given up while the resolver still works on them. The resolver
// writes into them until it is done, so they wait here and are freed once
// it has finished; any still running when the process ends are left to it.
struct AbandonedLookups {
    std::vector<std::unique_ptr<Socket::Lookup>> items;
    void collect() {
        std::erase_if(items, [](const std::unique_ptr<Socket::Lookup>& l) {
            if (gai_error(&l->request) == EAI_INPROGRESS) return false;
            if (l->request.ar_result) freeaddrinfo(l->request.ar_result);
            return true;
        });
    }
    ~AbandonedLookups() {
        collect();
        // Letting go without deleting is deliberate: the resolver may still write into these when
        // the static is destroyed.
        for (auto& l : items) (void)l.release();
    }
};

AbandonedLookups& abandoned() {
    static AbandonedLookups a;
    return a;
}
}  // namespace

Socket::Socket() : id_(nextSocketId++) {}

Socket::~Socket() {
    // Ended first, so that callbacks still queued in the runtime find the token expired and return
    // without reading a member of the dead socket.
    life_.end();
    close();
}

void Socket::later(std::function<void()> fire) {
    LifeWatch alive = life_.watch();
    const std::uint64_t gen = generation_;
    Runtime::current().post([this, alive, gen, fire = std::move(fire)] {
        // The order matters: generation_ may be read only once the socket is known to be alive.
        if (alive.expired() || gen != generation_) return;
        fire();
    });
}

void Socket::connect(const std::string& host, int port) {
    // Both arguments are checked before close(), so a bad call leaves the present connection as it
    // was.
    if (port < 1 || port > 65535) throw SocketError("Error #2003: Invalid socket port number specified.");
    if (host.empty()) throw SocketError("Socket: empty host name");
    close();
    host_ = host;
    port_ = port;
    // Set before startLookup(), because a lookup that fails at once sets Closed, which must not be
    // overwritten.
    state_ = State::Resolving;
    startLookup();
    LifeWatch alive = life_.watch();
    poller_ = Runtime::current().addPoller([this, alive] {
        if (!alive.expired()) poll();
    });
}

// Gives up the lookup, the addresses and the connection.
void Socket::disconnect() {
    dropLookup();
    addresses_.reset();
    nextAddress_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = State::Closed;
}

void Socket::close() {
    // Silences the events already queued. fail() goes through disconnect() alone, so its own
    // ioError and any data event queued before it still arrive.
    ++generation_;
    disconnect();
    output_.clear();
    outputSent_ = 0;
    poller_.release();
}

void Socket::fail(const std::string& reason) {
    const std::string text = "Error #2031: Socket Error. URL: " + host_ + " (" + reason + ")";
    Log::line("Socket " + std::to_string(id_) + ": " + text);
    // The poller stays registered until close(); with no descriptor and the state Closed, its
    // later calls return at once.
    disconnect();
    later([this, text] {
        TextEvent e(ev::IO_ERROR, text);
        dispatchEvent(e);
    });
}

void Socket::startLookup() {
    abandoned().collect();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port_);
    // A numeric address needs no resolver: taken at once.
    addrinfo numeric = hints;
    numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* raw = nullptr;
    if (getaddrinfo(host_.c_str(), service.c_str(), &numeric, &raw) == 0 && raw) {
        addresses_.reset(raw);
        return;
    }
    if (raw) freeaddrinfo(raw);
    auto l = std::make_unique<Lookup>();
    l->host = host_;
    l->service = service;
    l->hints = hints;
    l->request.ar_name = l->host.c_str();
    l->request.ar_service = l->service.c_str();
    l->request.ar_request = &l->hints;
    // A nonzero code means the request was not queued, so the Lookup can be freed on return.
    const int rc = getaddrinfo_a(GAI_NOWAIT, l->list, 1, nullptr);
    if (rc != 0) {
        fail(std::string("cannot resolve host: ") + gai_strerror(rc));
        return;
    }
    lookup_ = std::move(l);
}

void Socket::dropLookup() {
    if (!lookup_) return;
    // A request that cannot be cancelled is still being written to, so it is parked until a later
    // collect() finds it finished.
    if (gai_cancel(&lookup_->request) == EAI_NOTCANCELED) {
        abandoned().items.push_back(std::move(lookup_));
        return;
    }
    // The lookup may have finished without poll() having fetched its result yet.
    if (lookup_->request.ar_result) freeaddrinfo(lookup_->request.ar_result);
    lookup_.reset();
}

// True once the addresses are known (or the lookup failed, which is reported).
bool Socket::lookupDone() {
    if (!lookup_) return true;
    const int rc = gai_error(&lookup_->request);
    if (rc == EAI_INPROGRESS) return false;
    addresses_.reset(lookup_->request.ar_result);
    lookup_->request.ar_result = nullptr;
    // Dropped before fail(), whose disconnect() would otherwise try to cancel a finished lookup.
    // The function returns true after a failure too, so the caller must look at state_ again.
    lookup_.reset();
    if (rc != 0 || !addresses_) fail(std::string("cannot resolve host: ") + gai_strerror(rc ? rc : EAI_NONAME));
    return true;
}

// Starts connecting to the next address that gives a socket; when none is
// left, reports the last failure.
void Socket::connectNext(int lastError) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    while (nextAddress_) {
        const addrinfo* a = nextAddress_;
        // Advanced before the attempt, so a failure now or on a later poll goes on with the
        // following address.
        nextAddress_ = a->ai_next;
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int one = 1;
        // Sends small writes at once instead of letting the kernel gather them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            fd_ = fd;
            state_ = State::Connecting;  // completes on a later poll
            return;
        }
        // Saved before ::close(), which may change errno.
        lastError = errno;
        ::close(fd);
    }
    fail(lastError ? std::strerror(lastError) : "no usable address");
}

void Socket::poll() {
    if (state_ == State::Resolving) {
        if (!lookupDone() || state_ != State::Resolving) return;
        nextAddress_ = addresses_.get();
        connectNext(0);
        if (state_ != State::Connecting) return;
    }
    if (fd_ < 0) return;

    // Writability is asked for only while it matters; an idle connected socket is nearly always
    // writable and would look ready on every turn. The zero timeout keeps the loop from waiting.
    pollfd p{fd_, static_cast<short>(POLLIN | (state_ == State::Connecting || bytesPending() ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 0) <= 0) return;

    if (state_ == State::Connecting) {
        if (!(p.revents & (POLLOUT | POLLERR | POLLHUP))) return;
        int err = 0;
        socklen_t len = sizeof err;
        // Being writable only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            connectNext(err);  // the host's other addresses, if it has more
            return;
        }
        state_ = State::Connected;
        addresses_.reset();
        nextAddress_ = nullptr;
        later([this] {
            Event e(ev::CONNECT);
            dispatchEvent(e);
        });
        return;  // data waits for the next turn, after the connect event
    }

    if (state_ != State::Connected) return;
    if (bytesPending()) trySend();
    // trySend() may have failed and closed the descriptor.
    if (fd_ < 0) return;

    bool peerClosed = false;
    int readError = 0;
    std::size_t got = 0;
    std::uint8_t buf[65536];
    // What this turn may read: within the budget, and never past the cap of
    // unread input (the peer waits in the connection until the owner reads).
    const std::size_t unread = bytesAvailable();
    // With the defaults and 3.5 MiB unread, room is min(1 MiB, 0.5 MiB) = 0.5 MiB. The comparison
    // keeps the unsigned subtraction from wrapping when the cap was lowered below what is waiting.
    std::size_t room = unread < maxUnread_ ? std::min(readBudget_, maxUnread_ - unread) : 0;
    while (room > 0) {
        // room is above zero here, so a result of 0 can only mean that the peer closed, not that
        // nothing was asked for.
        ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, room), 0);
        if (n > 0) {
            compactInput();
            // Appends at the end and puts the reader's position back. It is taken after
            // compactInput(), which may change it.
            const std::size_t readPos = input_.position();
            input_.setPosition(input_.length());
            input_.writeRaw(buf, static_cast<std::size_t>(n));
            input_.setPosition(readPos);
            got += static_cast<std::size_t>(n);
            room -= static_cast<std::size_t>(n);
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
    // Reading does not ask for a connection, so bytes that came before the peer closed can still
    // be fetched.
    input_.readBytes(dst, offset, length);
}
std::string Socket::readUTFBytes(std::size_t n) { return input_.readUTFBytes(n); }
std::uint8_t Socket::readUnsignedByte() { return input_.readUnsignedByte(); }
std::uint32_t Socket::readUnsignedInt() { return input_.readUnsignedInt(); }

void Socket::writeBytes(const ByteArray& src, std::size_t offset, std::size_t length) {
    requireConnected("writeBytes");
    if (offset >= src.length()) return;
    std::size_t n = src.length() - offset;
    // A length past the end is cut: offset 8 and length 5 on 10 bytes append 2.
    if (length) n = std::min(n, length);
    output_.insert(output_.end(), src.data() + offset, src.data() + offset + n);
}

void Socket::writeUTFBytes(std::string_view text) {
    requireConnected("writeUTFBytes");
    output_.insert(output_.end(), text.begin(), text.end());
}

void Socket::writeByte(int v) {
    requireConnected("writeByte");
    // Keeps the low eight bits: 300 is written as 44, -1 as 255.
    output_.push_back(static_cast<std::uint8_t>(v));
}

void Socket::writeUnsignedInt(std::uint32_t v) {
    requireConnected("writeUnsignedInt");
    // Highest byte first, so 0x01020304 goes out as 01 02 03 04.
    for (int s = 24; s >= 0; s -= 8) output_.push_back(static_cast<std::uint8_t>(v >> s));
}

void Socket::flush() {
    requireConnected("flush");
    trySend();
}

void Socket::trySend() {
    while (bytesPending()) {
        // MSG_NOSIGNAL turns a write to a broken connection into an error code; without it SIGPIPE
        // would end the process by default.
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
    // After a partial send the buffer stays and outputSent_ marks the front: 600 of 1000 bytes
    // taken leaves 400 pending.
    if (outputSent_ == output_.size()) {
        output_.clear();
        outputSent_ = 0;
    }
}

}  // namespace rt
