#pragma once
// The socket the online transport drives: the platform's TCP socket in the
// game, a scripted one in tests. Its events (connect, close, ioError,
// securityError, socketData) are dispatched on events(), whose dispatcher
// is the event's target, so a handler can tell which socket spoke.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/services/ByteArray.h"

namespace rt {
class Socket;
}

class TransportSocket {
public:
    virtual ~TransportSocket() = default;
    virtual rt::EventDispatcher& events() = 0;
    // May throw when connecting cannot even start (a bad port, no host).
    virtual void connect(const std::string& host, int port) = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;
    virtual std::size_t bytesAvailable() const = 0;
    // Appends every available byte to dst.
    virtual void readAvailable(rt::ByteArray& dst) = 0;
    // Throws when the socket is not connected.
    virtual void writeBytes(const std::uint8_t* data, std::size_t size) = 0;
    virtual void flush() = 0;
};

// The platform's TCP socket behind the interface.
class PlatformSocket : public TransportSocket {
public:
    PlatformSocket();
    ~PlatformSocket() override;
    rt::EventDispatcher& events() override;
    void connect(const std::string& host, int port) override;
    void close() override;
    bool connected() const override;
    std::size_t bytesAvailable() const override;
    void readAvailable(rt::ByteArray& dst) override;
    void writeBytes(const std::uint8_t* data, std::size_t size) override;
    void flush() override;

private:
    std::unique_ptr<rt::Socket> socket_;
};
