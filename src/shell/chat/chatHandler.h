#pragma once
// chatHandler: the game's client object on the chat source channel. The
// chat pane calls its three operations by name; each becomes the shell's
// server message (Hogpile::sendChat, setChatLevel, sendAbuseReport).
//
// A call whose arguments are missing or are not texts is refused with a
// line in the log and reaches nothing: the pane is another program, and what it sends
// is not trusted to have the right shape.
#include <string>

#include "platform/services/LocalChannel.h"

class Hogpile;

class chatHandler : public rt::LocalChannelClient {
public:
    explicit chatHandler(Hogpile* app) : prent(app) {}

    bool offers(const std::string& method) const override;
    void call(const std::string& method, const rt::ValueList& args) override;

    // The application the calls go to; none once it is gone.
    Hogpile* prent;
};
