/*
 * Lets connection code run without a network and leaves a record of what it did. At the socket
 * level a test pushes in bytes or a change of state, and the fields are updated before the event
 * is dispatched, so listeners already see the new state. One level up, a transport turns calls
 * into log entries, and a callback gathers the delivered messages. The counters and logs of the
 * two doubles are shared with the test, so they can still be read after the double is destroyed.
 */
#pragma once
// Doubles for the connection tests: a socket the test drives by hand
// (events, bytes, failures), a transport that records every frame, and a
// notification log.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/AnyConnection.h"
#include "net/SimpleConnection.h"
#include "net/TransportSocket.h"
#include "platform/core/Event.h"
#include "platform/services/ByteArray.h"

namespace nettest {

// The bytes of one frame: tag, big-endian length, payload.
inline std::string frame(const std::string& payload) {
    std::string f = "VkzR";
    const auto n = static_cast<std::uint32_t>(payload.size());
    // The highest byte goes first: a payload of 10 bytes gives 00 00 00 0a.
    for (int shift : {24, 16, 8, 0}) f += static_cast<char>((n >> shift) & 0xff);
    return f + payload;
}

inline std::string bytesOf(const rt::ByteArray& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.length());
}

class ScriptedSocket : public TransportSocket {
public:
    // made counts constructions and does not go down. alive holds plain pointers in order of
    // construction; the destructor takes its own out, while close() leaves it in.
    struct Shared {
        int made = 0;
        int closes = 0;
        std::vector<ScriptedSocket*> alive;
    };
    explicit ScriptedSocket(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {
        ++shared_->made;
        shared_->alive.push_back(this);
    }
    ~ScriptedSocket() override { std::erase(shared_->alive, this); }

    rt::EventDispatcher& events() override { return *events_; }
    // The socket's dispatcher, which a test may keep after the socket is gone.
    std::shared_ptr<rt::EventDispatcher> dispatcher() const { return events_; }
    void connect(const std::string& host, int port) override {
        if (throwOnConnect) throw std::runtime_error("no route");
        this->host = host;
        this->port = port;
    }
    // Every call is counted, repeated ones too, and no event is fired. fireClose() is the
    // opposite: it fires the event without counting a close.
    void close() override {
        ++shared_->closes;
        isConnected = false;
    }
    bool connected() const override { return isConnected; }
    std::size_t bytesAvailable() const override { return incoming.size(); }
    void readAvailable(rt::ByteArray& dst) override {
        // Writing starts at the end so that new bytes land behind those already in dst and not
        // over them. The old position is not restored here.
        dst.setPosition(dst.length());
        dst.writeUTFBytes(incoming);
        incoming.clear();
    }
    void writeBytes(const std::uint8_t* data, std::size_t size) override {
        if (throwOnWrite) throw std::runtime_error("broken pipe");
        written.append(reinterpret_cast<const char*>(data), size);
    }
    void flush() override {}

    // --- the test's side ---
    // The dispatcher is held for the dispatch: a listener may drop the socket.
    void fire(rt::Event& e) {
        const std::shared_ptr<rt::EventDispatcher> keep = events_;
        keep->dispatchEvent(e);
    }
    void fireConnect() {
        isConnected = true;
        rt::Event e(rt::ev::CONNECT);
        fire(e);
    }
    void fireData(const std::string& bytes) {
        // Bytes left unread from an earlier call stay in front, while the event reports just the
        // size of the new ones.
        incoming += bytes;
        rt::ProgressEvent e(rt::ev::SOCKET_DATA, static_cast<double>(bytes.size()), 0);
        fire(e);
    }
    void fireClose() {
        isConnected = false;
        rt::Event e(rt::ev::CLOSE);
        fire(e);
    }

    std::string host;
    int port = 0;
    bool isConnected = false;
    bool throwOnConnect = false;
    bool throwOnWrite = false;
    std::string incoming;
    std::string written;

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<rt::EventDispatcher> events_ = std::make_shared<rt::EventDispatcher>();
};

// A transport that keeps every frame it is handed.
class RecordingTransport : public AnyConnection {
public:
    struct Log {
        std::vector<std::string> frames;
        std::vector<std::string> calls;
    };
    explicit RecordingTransport(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void connect(const std::string& serverName) override { log_->calls.push_back("connect " + serverName); }
    void disconnect() override { log_->calls.push_back("disconnect"); }
    void reconnect(const std::string& serverName) override { log_->calls.push_back("reconnect " + serverName); }
    void sendBuffer(const rt::ByteArray& bytes) override { log_->frames.push_back(bytesOf(bytes)); }

private:
    std::shared_ptr<Log> log_;
};

// Every notification, in order.
struct Notes {
    std::vector<std::shared_ptr<netMsg>> all;
    // The callback holds a pointer to this object, so the object must stay in place and outlive
    // the connection that calls it.
    SimpleConnection::Callback callback() {
        return [this](const std::shared_ptr<netMsg>& m) { all.push_back(m); };
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        // A message without the property gives "?", which keeps the indexes here in step with
        // those of all.
        for (auto& m : all) k.push_back(m->retrieveStringProperty("XXnmXXeventXX").value_or("?"));
        return k;
    }
    std::string description(std::size_t i) const {
        return all.at(i)->retrieveStringProperty("description").value_or("(none)");
    }
};

}  // namespace nettest
