#pragma once
// The socket transport, the only one the game uses: one TCP socket to the
// proxy at a time. On the socket's first connect it has the connection send
// the proxy command and then notifies "connected"; a second connect event
// of the same socket sends one warning line as a raw frame and notifies
// nothing. Events of a socket that connect replaced or disconnect dropped
// change nothing. Failures never throw; they are notifications:
// "Connection failed.", "Write Error", "Not Connected", "Unknown error.",
// "Unknown security error event.", "Unknown progress event.", or the
// platform's own error text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/AnyConnection.h"
#include "net/TransportSocket.h"
#include "platform/core/LifeToken.h"

class OnlineConnection : public AnyConnection {
public:
    using SocketFactory = std::function<std::unique_ptr<TransportSocket>()>;
    // The warning sent when a socket reports its connect a second time.
    static constexpr const char* kRepeatedConnectWarning = "warning: the socket reported its connect twice";

    // Without a factory the platform's TCP socket is used.
    OnlineConnection(SimpleConnection* connection, std::string host, int port, SocketFactory makeSocket = {});
    ~OnlineConnection() override;

    // Closes a socket it replaces (the replaced one is never left open).
    void connect(const std::string& serverName) override;
    void disconnect() override;
    void reconnect(const std::string& serverName) override;
    void sendBuffer(const rt::ByteArray& bytes) override;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    const std::string& serverName() const { return serverName_; }
    bool hasSocket() const { return socket_ != nullptr; }

private:
    void dropSocket();
    void onEvent(TransportSocket* from, rt::Event& e);

    std::string host_;
    int port_;
    SocketFactory makeSocket_;
    std::unique_ptr<TransportSocket> socket_;
    std::vector<rt::Subscription> listeners_;
    std::string serverName_;
    bool connectReported_ = false;
    rt::LifeToken life_;
};
