/*
 * Carries the connection's frames to functions of the host page's script and turns the answers
 * into notifications. connect, disconnect and sendBuffer reach the page through callPage, which
 * folds a missing bridge or a throw into null. A notification runs the owner's callback, which may
 * destroy this object, so connect goes on afterwards only while its LifeWatch holds.
 */
#include "net/OfflineConnection.h"

#include <cstdio>

#include "net/SimpleConnection.h"
#include "platform/base/Utf8.h"
#include "platform/services/ByteArray.h"
#include "platform/services/PageBridge.h"

namespace {

// The page function's answer; null without the bridge or when the call throws.
rt::Value callPage(const std::string& name, const rt::ValueList& args) {
    rt::PageBridge& page = rt::PageBridge::current();
    if (!page.available()) return rt::Value();
    try {
        return page.call(name, args);
    } catch (...) {
        return rt::Value();
    }
}

bool isSuccess(const rt::Value& answer) { return answer.isString() && answer.asString() == "success"; }

}  // namespace

OfflineConnection::OfflineConnection(SimpleConnection* connection) { connection_ = connection; }

void OfflineConnection::connect(const std::string& serverName) {
    const rt::LifeWatch alive = life_.watch();
    if (isSuccess(callPage("connect", {rt::Value(serverName)}))) {
        connection_->notify(SimpleConnection::NOTIFICATION_CONNECTED);
        if (!alive.expired()) connection_->startActivityTimer();
        return;
    }
    // SimpleConnection::disconnect comes back into disconnect() below, so a failed connect
    // notifies "disconnected" first and "ioerror" second, unless the first callback destroyed this
    // object.
    connection_->disconnect();
    if (!alive.expired()) connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, std::string("Connection failed."));
}

void OfflineConnection::disconnect() {
    callPage("disconnect", {});
    connection_->notify(SimpleConnection::NOTIFICATION_DISCONNECTED);
}

std::string OfflineConnection::frameAsText(const rt::ByteArray& bytes) {
    const std::size_t header = bytes.length() < 8 ? bytes.length() : 8;
    std::string tag(reinterpret_cast<const char*>(bytes.data()), header < 4 ? header : 4);
    const std::string payload(reinterpret_cast<const char*>(bytes.data()) + header, bytes.length() - header);
    // The length in text characters: UTF-16 units, as the page counts them.
    std::size_t units = 0;
    // Code points above U+FFFF take two units: a payload of "a" and U+1F600 is 5 bytes but 3
    // units, written as 00000003.
    for (char32_t c : rt::utf8::decode(payload)) units += c > 0xFFFF ? 2 : 1;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08zx", units);
    return tag + hex + rt::utf8::repaired(payload);
}

void OfflineConnection::sendBuffer(const rt::ByteArray& bytes) {
    const rt::Value answer = callPage("sendMessage", {rt::Value(frameAsText(bytes))});
    if (isSuccess(answer)) return;
    // Null means no bridge or a throw; another answer is passed on as the error text.
    connection_->notify(SimpleConnection::NOTIFICATION_IOERROR, answer.isNull() ? std::string("Write Error") : answer.toText());
}
