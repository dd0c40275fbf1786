#pragma once
// The game's connection to the game server, through a proxy. It opens the
// transport, names the wanted server in the proxy command as soon as the
// socket is up, and then exchanges netMsg texts, one per frame ("VkzR", a
// 32-bit big-endian length, the payload), both ways. Every transport event
// and every received message reaches one callback as a netMsg whose
// "XXnmXXeventXX" holds the kind: "connected", "disconnected", "ioerror"
// and "securityerror" (with "description"), "message", "progress".
//
// The reader delivers the frames of one arrival in order inside it. A
// callback may send, disconnect, connect again or destroy the connection:
// the reader has already consumed the frame and stops when the connection
// is gone or was disconnected or reconnected. An exception from a decoder
// or the callback ends the reading and goes to the caller; the frames
// behind it wait for the next arrival.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/FrameReader.h"
#include "net/MdlMsg.h"
#include "net/OnlineConnection.h"
#include "net/netMsg.h"
#include "platform/core/LifeToken.h"
#include "platform/core/Runtime.h"
#include "platform/services/ByteArray.h"

class SimpleConnection {
public:
    using Callback = std::function<void(const std::shared_ptr<netMsg>&)>;

    static constexpr const char* SENTINEL = "VkzR";
    static constexpr const char* PROXY_COMMAND_SENTINEL = "PcmD";
    static constexpr const char* PROXY_SERVER_COMMAND = "PsrV";
    // Declared by the proxy's protocol; never sent nor recognised here.
    static constexpr const char* PROXY_REDIRECT_COMMAND = "PreD";
    static constexpr const char* PROXY_CONNECT_ACK_COMMAND = "PacK";
    static constexpr const char* MNET_SENTINEL = "tRwN";
    static constexpr const char* NOTIFICATION_SENTINEL = "XXnmXXeventXX";
    static constexpr const char* NOTIFICATION_CONNECTED = "connected";
    static constexpr const char* NOTIFICATION_DISCONNECTED = "disconnected";
    static constexpr const char* NOTIFICATION_IOERROR = "ioerror";
    static constexpr const char* NOTIFICATION_SECURITYERROR = "securityerror";
    static constexpr const char* NOTIFICATION_MESSAGE = "message";
    static constexpr const char* NOTIFICATION_PROGRESS = "progress";
    static constexpr const char* NOTIFICATION_DESCRIPTION = "description";
    static constexpr const char* NOTIFICATION_MDLMSG = "mdlmsg";

    struct Options {
        // Reading typed messages: both are needed, or every frame is text.
        MdlTypeLookup typeNameLookup;
        const MdlRegistry* registry = nullptr;
        // The page-script transport instead of the socket (when no
        // transport is given).
        bool pageScript = false;
        // Send the XML form instead of the text form.
        bool xml = false;
        // A transport of the caller's; it is handed this connection.
        std::unique_ptr<AnyConnection> transport;
        // The socket transport's sockets (tests script them).
        OnlineConnection::SocketFactory makeSocket;
    };

    SimpleConnection(std::string host, int port, Callback callback);
    SimpleConnection(std::string host, int port, Callback callback, Options options);
    virtual ~SimpleConnection();
    SimpleConnection(const SimpleConnection&) = delete;
    SimpleConnection& operator=(const SimpleConnection&) = delete;

    // Stores the server name, empties the input and asks the transport to
    // connect (which closes a socket it replaces).
    void connect(const std::string& serverName);
    // Stops the idle watch and closes the transport; nothing is notified.
    void disconnect();
    void reconnect(const std::string& serverName);

    // Encodes first: a message that cannot be encoded throws NetEncodeError
    // and nothing is written.
    void sendMessage(const netMsg& msg);
    void sendMessage(const std::shared_ptr<netMsg>& msg);
    void sendStringMessage(std::string_view text);
    void sendProxyServerCmd();
    // False (and nothing sent) when the message cannot be encoded.
    bool sendMdlMessage(const MdlMsg& msg);

    void notify(const std::string& kind, const std::optional<std::string>& description = std::nullopt);
    // Reads every available byte of the socket, then the frames.
    void receive2(TransportSocket& socket);
    // The same for bytes handed over directly.
    void receiveBytes(const std::uint8_t* data, std::size_t size);
    // A transport that delivers whole texts: one message each.
    void receive(const std::string& text);
    void setNetEventHandler(Callback callback) { callback_ = std::move(callback); }
    // Given each decoded text message just before its delivery.
    virtual void receiveTraceHook(const netMsg& msg) { (void)msg; }

    // The idle watch: a repeating timer of the interval while a connect is
    // under way, restarted by every arrival; off unless a callback is set.
    void setNoActivityTimeout(double ms, std::function<void(int ticks)> callback);
    void startActivityTimer();
    void stopActivityTimer();
    void resetActivityTimer();

    const std::string& serverName() const { return serverName_; }
    // The description of the last "ioerror" or "securityerror" of this
    // connection's current attempt: unset until one comes, and unset again
    // by connect, so each failure shows its own cause.
    const std::optional<std::string>& lastErrorText() const { return lastErrorText_; }
    AnyConnection& transport() { return *transport_; }
    const net::FrameReader& reader() const { return reader_; }
    // The reused output buffer's memory (one buffer for every frame).
    std::size_t outputCapacity() const { return out_.bytes().capacity(); }

private:
    void beginFrame();
    void finishFrame();
    void readFrames(std::size_t arrivalSize);
    // Delivers one frame's payload; false when the reading must stop.
    void deliver(std::string_view payload);
    void failInput(const std::string& description);

    Callback callback_;
    MdlTypeLookup typeNameLookup_;
    const MdlRegistry* registry_ = nullptr;
    bool xml_ = false;
    std::unique_ptr<AnyConnection> transport_;
    std::string serverName_;
    std::optional<std::string> lastErrorText_;
    net::FrameReader reader_;
    rt::ByteArray out_;
    rt::ByteArray arrival_;
    std::string encoded_;
    // Counts connects and disconnects, so that the reader sees a callback
    // that did either.
    std::uint64_t epoch_ = 0;

    std::function<void(int)> idleCallback_;
    double idleMs_ = 0;
    int idleTicks_ = 0;
    std::unique_ptr<rt::IntervalTimer> idleTimer_;

    rt::LifeToken life_;
};
