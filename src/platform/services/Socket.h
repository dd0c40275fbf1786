#pragma once
// A TCP client socket: non-blocking POSIX socket polled from the runtime's
// loop. Events (all from the loop, never inside the call that asked):
//   connect      the connection is up
//   socketData   ProgressEvent; bytesLoaded = bytes that arrived this time
//   close        the peer closed the connection (data that came before it
//                is delivered first)
//   ioError      TextEvent, "Error #2031: Socket Error. URL: <host>" plus the reason
// Every socket has its own id, and every event's target is the socket, so
// that a handler can tell the events of a replaced socket apart.
//
// Input is read at most readBudget() bytes a loop turn, so a fast peer
// cannot hold up a frame, and not at all while maxUnreadBytes() or more
// are waiting to be read: the peer is held back by the connection itself
// until the owner reads, and the rest arrives on later turns (a close
// comes after the last of it).
//
// Numeric addresses are taken as they are. Host names go to the C
// library's asynchronous resolver (getaddrinfo_a), whose answer the loop
// polls like the socket itself, so a slow name server never holds up a
// frame. When a host has several addresses, each is tried in turn until
// one connects.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Runtime.h"
#include "platform/services/ByteArray.h"

struct addrinfo;

namespace rt {

// Thrown by operations on a socket that is not connected, and for a port
// outside 1..65535.
class SocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Socket : public EventDispatcher {
public:
    Socket();
    ~Socket() override;

    std::uint64_t id() const { return id_; }

    // Starts connecting (closing a previous connection without events).
    // Throws SocketError for a port outside 1..65535 or an empty host.
    void connect(const std::string& host, int port);
    // Closes without events; pending output is dropped.
    void close();
    bool connected() const { return state_ == State::Connected; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Received bytes not read yet.
    std::size_t bytesAvailable() const { return input_.bytesAvailable(); }

    static constexpr std::size_t kDefaultReadBudget = 1u << 20;      // a loop turn
    static constexpr std::size_t kDefaultMaxUnreadBytes = 4u << 20;
    // The most bytes one loop turn reads (0 restores the default, 1 MiB).
    void setReadBudget(std::size_t bytesPerTurn) { readBudget_ = bytesPerTurn ? bytesPerTurn : kDefaultReadBudget; }
    std::size_t readBudget() const { return readBudget_; }
    // Reading pauses while this many bytes wait unread (0 restores the
    // default, 4 MiB).
    void setMaxUnreadBytes(std::size_t bytes) { maxUnread_ = bytes ? bytes : kDefaultMaxUnreadBytes; }
    std::size_t maxUnreadBytes() const { return maxUnread_; }
    // Moves length bytes (0: all) into dst at offset (see ByteArray::readBytes).
    void readBytes(ByteArray& dst, std::size_t offset = 0, std::size_t length = 0);
    std::string readUTFBytes(std::size_t n);
    std::uint8_t readUnsignedByte();
    std::uint32_t readUnsignedInt();

    // Output is buffered until flush(); each throws SocketError when not connected.
    void writeBytes(const ByteArray& src, std::size_t offset = 0, std::size_t length = 0);
    void writeUTFBytes(std::string_view text);
    void writeByte(int v);
    void writeUnsignedInt(std::uint32_t v);
    // Sends what is buffered; what the kernel does not take at once goes
    // out on the following loop turns.
    void flush();
    // Bytes written but not yet handed to the kernel.
    std::size_t bytesPending() const { return output_.size() - outputSent_; }

    struct Lookup;  // a host name being resolved

private:
    enum class State { Idle, Resolving, Connecting, Connected, Closed };
    struct AddrInfoFree {
        void operator()(::addrinfo* a) const;
    };
    void poll();
    void startLookup();
    void dropLookup();
    bool lookupDone();
    void connectNext(int lastError);
    void disconnect();
    void fail(const std::string& reason);
    void trySend();
    void requireConnected(const char* what) const;
    void compactInput();
    void later(std::function<void()> fire);

    std::uint64_t id_;
    State state_ = State::Idle;
    int fd_ = -1;
    std::unique_ptr<Lookup> lookup_;
    std::unique_ptr<::addrinfo, AddrInfoFree> addresses_;
    const ::addrinfo* nextAddress_ = nullptr;  // the next one to try
    std::string host_;
    int port_ = 0;
    ByteArray input_;
    std::size_t readBudget_ = kDefaultReadBudget;
    std::size_t maxUnread_ = kDefaultMaxUnreadBytes;
    std::vector<std::uint8_t> output_;
    std::size_t outputSent_ = 0;
    Registration poller_;
    LifeToken life_;
    std::uint64_t generation_ = 0;
};

}  // namespace rt
