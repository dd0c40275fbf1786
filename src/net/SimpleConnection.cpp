/*
 * Frames outgoing messages for a transport and cuts incoming bytes back into messages for one
 * callback. Each send method fills the shared buffer out_ between beginFrame and finishFrame,
 * which hands it to the transport. Incoming bytes go through reader_ and readFrames to deliver,
 * which decodes a payload as a typed or a text message. Callbacks run synchronously and may
 * disconnect, connect anew or destroy the object, so readFrames checks life_ and epoch_ after each
 * one. An optional idle timer counts the intervals since data last came.
 */
#include "net/SimpleConnection.h"

#include <cstring>

#include "net/OfflineConnection.h"
#include "net/WireNumber.h"
#include "platform/base/Utf8.h"
#include "platform/core/Log.h"

SimpleConnection::SimpleConnection(std::string host, int port, Callback callback)
    : SimpleConnection(std::move(host), port, std::move(callback), Options{}) {}

SimpleConnection::SimpleConnection(std::string host, int port, Callback callback, Options options)
    : callback_(std::move(callback)),
      typeNameLookup_(std::move(options.typeNameLookup)),
      registry_(options.registry),
      xml_(options.xml) {
    // A given transport wins over pageScript. It was made without this connection, so it is told
    // of it here; host and port matter only to the socket transport.
    if (options.transport) {
        transport_ = std::move(options.transport);
        transport_->setConnection(this);
    } else if (!options.pageScript) {
        transport_ = std::make_unique<OnlineConnection>(this, std::move(host), port, std::move(options.makeSocket));
    } else {
        transport_ = std::make_unique<OfflineConnection>(this);
    }
}

SimpleConnection::~SimpleConnection() {
    // Ended first, so that a watch held by the timer's tick or by a readFrames still on the stack
    // already reads as expired while the members go.
    life_.end();
    idleTimer_.reset();
    // The transport's sockets go with it, without notifications.
    transport_.reset();
}

void SimpleConnection::connect(const std::string& serverName) {
    // A new epoch makes a readFrames loop that is still running under this call stop, since the
    // reader it was working on is emptied below. Without that reset, a half-read frame of the old
    // stream would be joined to the first bytes of the new one.
    ++epoch_;
    serverName_ = serverName;
    lastErrorText_.reset();
    reader_.reset();
    transport_->connect(serverName);
}

void SimpleConnection::disconnect() {
    ++epoch_;
    stopActivityTimer();
    transport_->disconnect();
}

void SimpleConnection::reconnect(const std::string& serverName) {
    serverName_ = serverName;
    // The epoch and the reader stay untouched, since the socket transport goes on with the same
    // stream. The name must be set first because sendProxyServerCmd reads it.
    transport_->reconnect(serverName);
}

// ---- sending: one reused buffer, the length patched in last ----

void SimpleConnection::beginFrame() {
    out_.clear();
    out_.writeUTFBytes(SENTINEL);
    out_.writeUnsignedInt(0);
}

void SimpleConnection::finishFrame() {
    // The length counts the payload alone: for the text "ping" it is 4. It overwrites the zero
    // that beginFrame left behind the four tag bytes.
    const std::size_t length = out_.length() - net::kFrameHeaderSize;
    out_.setPosition(4);
    out_.writeUnsignedInt(static_cast<std::uint32_t>(length));
    out_.setPosition(out_.length());
    // A failed send may notify, and that callback may send again into this same buffer, so a
    // transport must be done with the bytes before it notifies.
    transport_->sendBuffer(out_);
}

void SimpleConnection::sendMessage(const netMsg& msg) {
    encoded_.clear();
    if (xml_) encoded_ = msg.encode(true);
    else msg.encodeTo(encoded_);
    beginFrame();
    out_.writeUTFBytes(encoded_);
    finishFrame();
}

void SimpleConnection::sendMessage(const std::shared_ptr<netMsg>& msg) {
    if (!msg) throw NetEncodeError("SimpleConnection: no message to send");
    sendMessage(*msg);
}

void SimpleConnection::sendStringMessage(std::string_view text) {
    beginFrame();
    out_.writeUTFBytes(text);
    finishFrame();
}

void SimpleConnection::sendProxyServerCmd() {
    beginFrame();
    out_.writeUTFBytes(PROXY_COMMAND_SENTINEL);
    out_.writeUTFBytes(PROXY_SERVER_COMMAND);
    out_.writeUTFBytes(serverName_);
    // The zero byte ends the server name and is counted in the frame's length.
    out_.writeByte(0);
    finishFrame();
}

bool SimpleConnection::sendMdlMessage(const MdlMsg& msg) {
    beginFrame();
    out_.writeUTFBytes(MNET_SENTINEL);
    const NetValue* type = msg.get("messageType");
    // A missing or non-numeric type is written as 0 only for the moment: encodeObject then refuses
    // an object without messageType, and the frame is discarded.
    out_.writeInt(type && type->number() ? net::wrapToInt32(*type->number()) : 0);
    bool ok = false;
    try {
        ok = mdl::encodeObject(msg, out_);
    } catch (...) {
        // Nothing has reached the transport yet, as only finishFrame sends, so dropping the
        // partial frame is enough before the error goes on to the caller.
        out_.clear();
        throw;
    }
    if (!ok) {
        out_.clear();
        rt::Log::line("MdlMsg: error: sendMdlMessage: " + msg.dotClassName());
        return false;
    }
    finishFrame();
    return true;
}

// ---- notifications ----

void SimpleConnection::notify(const std::string& kind, const std::optional<std::string>& description) {
    // Kept even when no callback is set. An error without a description clears the earlier text.
    if (kind == NOTIFICATION_IOERROR || kind == NOTIFICATION_SECURITYERROR) lastErrorText_ = description;
    if (!callback_) return;
    auto msg = std::make_shared<netMsg>();
    msg->addStringProperty(NOTIFICATION_SENTINEL, kind);
    if (description) msg->addStringProperty(NOTIFICATION_DESCRIPTION, *description);
    // A copy: the callback may replace the handler or end the connection.
    const Callback callback = callback_;
    callback(msg);
}

// ---- reading ----

void SimpleConnection::receive2(TransportSocket& socket) {
    arrival_.clear();
    socket.readAvailable(arrival_);
    // The size is taken before the buffer is cleared, because readFrames needs it for its limit on
    // unread input.
    const std::size_t size = arrival_.length();
    reader_.append(arrival_.data(), size);
    arrival_.clear();
    readFrames(size);
}

void SimpleConnection::receiveBytes(const std::uint8_t* data, std::size_t size) {
    reader_.append(data, size);
    readFrames(size);
}

void SimpleConnection::receive(const std::string& text) {
    auto msg = netMsg::decode(text);
    // The hook sees the message as decoded, before the notification property is added.
    receiveTraceHook(*msg);
    msg->addStringProperty(NOTIFICATION_SENTINEL, NOTIFICATION_MESSAGE);
    if (callback_) {
        const Callback callback = callback_;
        callback(msg);
    }
}

void SimpleConnection::readFrames(std::size_t arrivalSize) {
    const rt::LifeWatch alive = life_.watch();
    // If a callback disconnects during the second of three frames, epoch_ moves on and the third
    // is not delivered. The loop must then leave the reader alone, as it may already hold a new
    // connection's input.
    const std::uint64_t epoch = epoch_;
    while (true) {
        const net::FrameReader::Step step = reader_.pass();
        if (step.kind == net::FrameReader::Kind::TooLarge) {
            failInput("frame of " + std::to_string(step.length) + " bytes exceeds the limit");
            return;
        }
        if (step.kind == net::FrameReader::Kind::None) break;
        deliver(step.payload);
        if (alive.expired() || epoch != epoch_) return;
    }
    // Garbage that never makes a frame is bounded too: more unread bytes
    // than the largest frame besides what just came cannot be a frame.
    if (reader_.unread() > net::kMaxFrameLength + net::kFrameHeaderSize + arrivalSize) {
        failInput("unread input of " + std::to_string(reader_.unread()) + " bytes exceeds the limit");
        return;
    }
    if (reader_.unread() == 0) reader_.compact();
}

void SimpleConnection::deliver(std::string_view payload) {
    // The typed form needs both a lookup and a registry, and at least 8 bytes for tag and type
    // number. A type the lookup does not know falls through and is read as text.
    if (typeNameLookup_ && registry_ && payload.size() >= 8 && std::memcmp(payload.data(), MNET_SENTINEL, 4) == 0) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(payload.data());
        // Big-endian: the bytes 00 00 01 2C give 300, and FF FF FF FE give -2.
        const std::int32_t type = static_cast<std::int32_t>((std::uint32_t{p[4]} << 24) | (std::uint32_t{p[5]} << 16) |
                                                            (std::uint32_t{p[6]} << 8) | std::uint32_t{p[7]});
        if (typeNameLookup_(type)) {
            std::shared_ptr<MdlMsg> typed = mdl::decodeMsgType(type, p + 8, payload.size() - 8, typeNameLookup_, *registry_);
            auto msg = std::make_shared<netMsg>();
            msg->addStringProperty(NOTIFICATION_SENTINEL, NOTIFICATION_MESSAGE);
            // A typed message that fails to decode is still announced, with a null value in this
            // property.
            msg->set(NOTIFICATION_MDLMSG, typed ? NetValue(NetValue::Message(typed)) : NetValue());
            if (callback_) {
                const Callback callback = callback_;
                callback(msg);
            }
            return;
        }
    }
    // The payload read as UTF-8: a broken byte reads as U+FFFD.
    bool ascii = true;
    // Pure ASCII is already valid UTF-8, so the repairing copy is made only for other payloads.
    for (char c : payload) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    auto msg = ascii ? netMsg::decode(payload) : netMsg::decode(rt::utf8::repaired(payload));
    receiveTraceHook(*msg);
    msg->addStringProperty(NOTIFICATION_SENTINEL, NOTIFICATION_MESSAGE);
    if (callback_) {
        const Callback callback = callback_;
        callback(msg);
    }
}

// A protocol breach of the peer: the socket closes and one "ioerror" says why.
void SimpleConnection::failInput(const std::string& description) {
    rt::Log::line("SimpleConnection: " + description + "; closing the connection");
    // Stops an outer readFrames loop as disconnect does. The notification comes last because its
    // callback may connect anew, which needs the reader already emptied, or destroy this object.
    ++epoch_;
    stopActivityTimer();
    transport_->disconnect();
    reader_.reset();
    notify(NOTIFICATION_IOERROR, description);
}

// ---- the idle watch ----

void SimpleConnection::setNoActivityTimeout(double ms, std::function<void(int)> callback) {
    // A running timer keeps its old interval until startActivityTimer makes a new one, but its
    // next tick already calls the new callback.
    idleMs_ = ms;
    idleCallback_ = std::move(callback);
}

void SimpleConnection::startActivityTimer() {
    if (!idleCallback_ || idleMs_ <= 0) return;
    // The callback gets the number of intervals without data. With 5000 ms it is passed 1 after 5
    // seconds and 2 after 10; data arriving then makes the next call pass 1 again.
    idleTicks_ = 0;
    idleTimer_ = std::make_unique<rt::IntervalTimer>(idleMs_);
    const rt::LifeWatch alive = life_.watch();
    idleTimer_->onTick = [this, alive] {
        if (alive.expired()) return;
        ++idleTicks_;
        if (idleCallback_) {
            const auto callback = idleCallback_;
            callback(idleTicks_);
        }
    };
    idleTimer_->start();
}

void SimpleConnection::stopActivityTimer() {
    // The timer is stopped but not destroyed, so an idle callback may disconnect from within the
    // timer's own tick.
    if (idleTimer_) idleTimer_->stop();
}

void SimpleConnection::resetActivityTimer() {
    idleTicks_ = 0;
    // Only a running timer is started again; late data does not revive a stopped one.
    if (idleTimer_ && idleTimer_->running()) {
        idleTimer_->reset();
        idleTimer_->start();
    }
}
