/*
 * Adapts the platform's TCP socket to the transport interface, forwarding calls to one owned
 * socket that is also the dispatcher of its events.
 */
#include "net/TransportSocket.h"

#include "platform/services/Socket.h"

PlatformSocket::PlatformSocket() : socket_(std::make_unique<rt::Socket>()) {}
PlatformSocket::~PlatformSocket() = default;

rt::EventDispatcher& PlatformSocket::events() { return *socket_; }
void PlatformSocket::connect(const std::string& host, int port) { socket_->connect(host, port); }
void PlatformSocket::close() { socket_->close(); }
bool PlatformSocket::connected() const { return socket_->connected(); }
std::size_t PlatformSocket::bytesAvailable() const { return socket_->bytesAvailable(); }

void PlatformSocket::readAvailable(rt::ByteArray& dst) {
    if (socket_->bytesAvailable() == 0) return;
    // The offset dst.length() puts new bytes behind those dst already holds; an offset of 0 would
    // overwrite them.
    socket_->readBytes(dst, dst.length(), 0);
}

void PlatformSocket::writeBytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const rt::ByteArray bytes(data, size);
    socket_->writeBytes(bytes);
}

void PlatformSocket::flush() { socket_->flush(); }
