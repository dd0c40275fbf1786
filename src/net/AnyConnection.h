#pragma once
// A transport: carries the connection's frames as bytes and reports what
// happens to them back to that connection (notify, receive2, the proxy
// command, the idle watch). Every operation does nothing here.
#include <string>

namespace rt {
class ByteArray;
}
class SimpleConnection;

class AnyConnection {
public:
    virtual ~AnyConnection() = default;
    virtual void connect(const std::string& serverName) { (void)serverName; }
    virtual void disconnect() {}
    virtual void reconnect(const std::string& serverName) { (void)serverName; }
    virtual void sendBuffer(const rt::ByteArray& bytes) { (void)bytes; }
    virtual void receive(const std::string& text) { (void)text; }
    virtual void setConnection(SimpleConnection* connection) { connection_ = connection; }

protected:
    SimpleConnection* connection_ = nullptr;
};
