#pragma once
// The page-script transport: hands frames to the host page's script through
// the page bridge ("connect", "disconnect", "sendMessage"). The page has no
// way to deliver frames back. The game never makes one.
#include <string>

#include "net/AnyConnection.h"
#include "platform/core/LifeToken.h"

namespace rt {
class Value;
}

class OfflineConnection : public AnyConnection {
public:
    explicit OfflineConnection(SimpleConnection* connection);

    void connect(const std::string& serverName) override;
    void disconnect() override;
    void reconnect(const std::string& serverName) override { connect(serverName); }
    // The frame as text: the tag, the payload's length in text characters
    // as 8 lowercase hexadecimal digits, the payload read as UTF-8.
    void sendBuffer(const rt::ByteArray& bytes) override;

    static std::string frameAsText(const rt::ByteArray& bytes);

private:
    rt::LifeToken life_;
};
