/*
 * Runs one socket at a time for a SimpleConnection and translates its events into notifications
 * and reads. connect makes a new socket and listens to it, onEvent handles what it reports, and
 * dropSocket lets it go, whether for a new connect, a disconnect, a close event or destruction.
 * Notifications run outside code that may destroy this object or replace the socket, so a step
 * after one must first check life_ and, where it matters, socket_.
 */
#include "net/OnlineConnection.h"

#include "net/SimpleConnection.h"
#include "platform/core/Log.h"

OnlineConnection::OnlineConnection(SimpleConnection* connection, std::string host, int port, SocketFactory makeSocket)
    : host_(std::move(host)), port_(port), makeSocket_(std::move(makeSocket)) {
    connection_ = connection;
    if (!makeSocket_) makeSocket_ = [] { return std::make_unique<PlatformSocket>(); };
}

OnlineConnection::~OnlineConnection() {
    life_.end();
    dropSocket();
}

void OnlineConnection::dropSocket() {
    // Listeners go first, so closing raises no event here, and socket_ is emptied before close()
    // runs, so hasSocket() is already false during it.
    listeners_.clear();
    if (!socket_) return;
    std::unique_ptr<TransportSocket> gone = std::move(socket_);
    try {
        gone->close();
    } catch (...) {
        // A socket that cannot close is dropped all the same.
    }
}

void OnlineConnection::connect(const std::string& serverName) {
    serverName_ = serverName;
    dropSocket();
    socket_ = makeSocket_();
    connectReported_ = false;
    // The raw pointer marks which socket an event came from; onEvent compares it with socket_
    // before using it.
    TransportSocket* s = socket_.get();
    rt::EventDispatcher& events = s->events();
    for (const char* type : {rt::ev::CONNECT, rt::ev::CLOSE, rt::ev::IO_ERROR, rt::ev::SOCKET_DATA, rt::ev::SECURITY_ERROR})
        listeners_.push_back(events.listen(type, [this, s](rt::Event& e) { onEvent(s, e); }));
    try {
        s->connect(host_, port_);
    } catch (const std::exception& e) {
        rt::Log::line(std::string("OnlineConnection: connecting failed: ") + e.what());
        const rt::LifeWatch alive = life_.watch();
        connection_->disconnect();
        if (!alive.expired()) connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, std::string("Connection failed."));
        return;
    }
    // The idle watch starts with the attempt, not with its success, so a connect that stays
    // unanswered can also produce idle ticks.
    connection_->startActivityTimer();
}

void OnlineConnection::disconnect() { dropSocket(); }

void OnlineConnection::reconnect(const std::string& serverName) {
    serverName_ = serverName;
    // The socket stays as it is; only the proxy command goes out again. The name in it is
    // SimpleConnection's own, which its reconnect sets before calling here.
    connection_->sendProxyServerCmd();
}

void OnlineConnection::sendBuffer(const rt::ByteArray& bytes) {
    if (!socket_ || !socket_->connected()) {
        connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, std::string("Not Connected"));
        return;
    }
    try {
        socket_->writeBytes(bytes.data(), bytes.length());
        socket_->flush();
    } catch (const std::exception& e) {
        rt::Log::line(std::string("OnlineConnection: write failed: ") + e.what());
        connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, std::string("Write Error"));
    }
}

void OnlineConnection::onEvent(TransportSocket* from, rt::Event& e) {
    if (from != socket_.get()) {
        rt::Log::line("OnlineConnection: an event (" + e.type() + ") of a replaced socket is ignored");
        return;
    }
    const rt::LifeWatch alive = life_.watch();
    const std::string& type = e.type();
    if (type == rt::ev::CONNECT) {
        if (connectReported_) {
            connection_->sendStringMessage(kRepeatedConnectWarning);
            return;
        }
        connectReported_ = true;
        // The proxy command precedes the notification, so messages the callback sends on
        // "connected" follow it on the wire.
        connection_->sendProxyServerCmd();
        // Sending may have failed and its notification ended or replaced us.
        if (alive.expired() || from != socket_.get()) return;
        connection_->notify(SimpleConnection::NOTIFICATION_CONNECTED);
    } else if (type == rt::ev::CLOSE) {
        connection_->stopActivityTimer();
        // Forgotten before the notification, which may connect anew.
        dropSocket();
        connection_->notify(SimpleConnection::NOTIFICATION_DISCONNECTED);
    } else if (type == rt::ev::IO_ERROR) {
        const auto* text = dynamic_cast<const rt::TextEvent*>(&e);
        connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, text ? text->text : std::string("Unknown error."));
    } else if (type == rt::ev::SECURITY_ERROR) {
        const auto* text = dynamic_cast<const rt::TextEvent*>(&e);
        connection_->notify(SimpleConnection::NOTIFICATION_SECURITYERROR,
                            text ? text->text : std::string("Unknown security error event."));
    } else if (type == rt::ev::SOCKET_DATA) {
        if (!dynamic_cast<const rt::ProgressEvent*>(&e)) {
            connection_->notify(SimpleConnection::NOTIFICATION_PROGRESS, std::string("Unknown progress event."));
            return;
        }
        // The timer is reset first because receive2 runs callbacks that may destroy this object;
        // no member may be touched after it.
        connection_->resetActivityTimer();
        connection_->receive2(*from);
    }
}
