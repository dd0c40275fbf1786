// The chat pane channel: the poll, the held and dropped pane calls, the
// pane's requests to the server, the server messages that reach the pane,
// and the timed system-message overlay.
#include <algorithm>

#include "mKit/mFont.h"
#include "mKit/mTimer.h"
#include "net/netMsg.h"
#include "platform/core/Log.h"
#include "shell/Hogpile.h"
#include "shell/chat/chatHandler.h"
#include "shell/widgets/txtSpr.h"

namespace {

// The fields of a ":"-separated text, empty ones kept.
std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(':', from);
        fields.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return fields;
        from = at + 1;
    }
}

rt::Value text(const std::string& s) { return rt::Value(s); }

}  // namespace

// ---- the channels ----

void Hogpile::createChatHandler() {
    chatter = std::make_shared<chatHandler>(this);
    if (m_chatSource.empty()) return;
    // A port of its own rather than listenExternal's: that one also admits
    // the application's extra sender domains, and the pane is a program of
    // this machine's own domain only.
    chatSourcePort = makeLocalChannel();
    chatSourcePort->setClient(chatter);
    try {
        chatSourcePort->connect(m_chatSource);
    } catch (const std::exception& e) {
        rt::Log::line("Hogpile: the chat source channel \"" + m_chatSource + "\" does not open (" + e.what() +
                      "); the pane cannot call in");
    }
}

void Hogpile::closeChatChannels() {
    chatPollTimer.reset();
    if (chatter) chatter->prent = nullptr;
    for (auto* port : {chatSourcePort.get(), chatPollPort.get()}) {
        if (!port) continue;
        port->onStatus = nullptr;
        port->onSecurityError = nullptr;
        try {
            port->close();
        } catch (...) {
        }
    }
    chatSourcePort.reset();
    chatPollPort.reset();
    chatPollInFlight = false;
    for (auto& overlay : sysMsgOverlays) overlay.timer.reset();
    sysMsgOverlays.clear();
}

// The pane function, over the pane's named channel.
void Hogpile::sendChatEvent(const ChatEvent& event) { callExternal(m_chatDestination, event.call, event.args); }

void Hogpile::callChatPane(const std::string& call, const rt::ValueList& args, bool holds) {
    if (chatConnected) {
        sendChatEvent({call, args});
    } else if (!m_chatDestination.empty() && holds) {
        addChatEvent(call, args);
    }
}

void Hogpile::processChatEvents() {
    // Taken first: a replayed call that holds again (it cannot while
    // connected) would not grow the list being walked.
    const std::vector<ChatEvent> held = std::move(chatEvents);
    chatEvents.clear();
    for (const ChatEvent& event : held) sendChatEvent(event);
}

// ---- the poll ----

void Hogpile::pollChat(double) {
    if (m_chatDestination.empty()) return;
    // The poll under way answers for this one too.
    if (chatPollInFlight) return;
    chatPollTimer.reset();
    ++chatPolls;
    const rt::ValueList args{text(m_chatSource)};
    if (m_chatDestination == "JavaScript") {
        // The page's functions answer inside the call.
        onChatPollOutcome(callExternal(m_chatDestination, "setChatDestination", args), "the page has no such function");
        return;
    }
    if (!chatPollPort) {
        chatPollPort = makeLocalChannel();
        chatPollPort->onStatus = [this](const std::string& level, const std::string& code) {
            onChatPollOutcome(level == "status" && code == "delivered", level + " " + code);
        };
        chatPollPort->onSecurityError = [this](const std::string& why) { onChatPollOutcome(false, why); };
    }
    try {
        chatPollInFlight = true;
        chatPollPort->send(m_chatDestination, "setChatDestination", args);
    } catch (const std::exception& e) {
        chatPollInFlight = false;
        onChatPollOutcome(false, e.what());
    }
}

void Hogpile::onChatPollOutcome(bool delivered, const std::string& why) {
    chatPollInFlight = false;
    if (!delivered) {
        mTrace(kTraceVerbose, "pollChat: the pane on \"" + m_chatDestination + "\" did not answer (" + why +
                                  "); polling again in 1 s");
        chatPollTimer = std::make_unique<mTimer>(kChatPollRetryMs, false, mTimer::SimpleCallback([this](double t) {
                                                     auto done = std::move(chatPollTimer);
                                                     pollChat(t);
                                                 }),
                                                 this);
        return;
    }
    sendChatEvent({"enableChat", {}});
    chatConnected = true;
    processChatEvents();
}

// ---- what the pane asks ----

namespace {

// A request of the pane's as a server message; mySendMessage sends it only
// while a connection object exists (offline it is dropped, with a log line).
void sendPaneRequest(Hogpile& h, const char* kind, std::initializer_list<std::pair<const char*, std::string>> fields) {
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", kind);
    for (const auto& [name, value] : fields) m->addStringProperty(name, value);
    h.mySendMessage(m);
}

}  // namespace

void Hogpile::sendChat(const std::string&, const std::string& chat) {
    sendPaneRequest(*this, "MSG_STD_CHAT", {{"name", m_userName}, {"chat", chat}});
}

void Hogpile::setChatLevel(const std::string& level) {
    sendPaneRequest(*this, "MSG_STD_SETCHATLEVEL", {{"level", level}});
}

void Hogpile::sendAbuseReport(const std::string& email, const std::string& comment) {
    sendPaneRequest(*this, "MSG_STD_REPORTABUSE", {{"email", email}, {"comment", comment}});
}

// ---- the server's messages for the pane ----

bool Hogpile::onChatServerMessage(const std::string& kind, const netMsg& message) {
    const auto field = [&](const char* name) { return message.retrieveStringProperty(name).value_or(""); };
    if (kind == "string") {
        const std::string line = field("string");
        if (line.rfind("~!$", 0) == 0) callChatPane("receiveChat", {text("SYSTEM"), text(line)}, false);
    } else if (kind == "MSG_GLINTGAMES_READY") {
        if (message.retrieveIntProperty("ready") != 1) return true;
        pollChat();
        const std::vector<std::string> room = fieldsOf(m_Room);
        callChatPane("setRoomName", {text(room[0])});
        if (room.size() >= 4)
            callChatPane("setRoomDesc", {text(room[3] + " Room")});
        else
            rt::Log::line("Hogpile: the room \"" + m_Room + "\" has no description field; the pane gets none");
    } else if (kind == "MSG_STD_JOINGROUP") {
        callChatPane("setTableDesc", {text(field("name"))});
    } else if (kind == "MSG_GLINTGAMES_NEWPLAYER") {
        if (!message.has("name")) {
            rt::Log::line("Hogpile: WARNING: a new player without a name is not listed");
            return true;
        }
        removePlayerFromChatList(field("name"));
        addPlayerToChatList(field("name"), field("avatar"), false);
    } else if (kind == "MSG_GLINTGAMES_TABLEINFO") {
        const NetValue* players = message.get("players");
        const NetValue::List* list = players ? players->list() : nullptr;
        if (!list) {
            if (players && !players->isNull()) rt::Log::line("Hogpile: WARNING: the table's players are not a list; nobody is listed");
            return true;
        }
        for (const NetValue& item : *list) {
            const std::shared_ptr<netMsg> player = item.isMessage() ? item.message() : nullptr;
            if (!player || !player->has("name")) {
                rt::Log::line("Hogpile: WARNING: a table entry that is not a player with a name is skipped");
                continue;
            }
            addPlayerToChatList(player->retrieveStringProperty("name").value_or(""),
                                player->retrieveStringProperty("avatar").value_or(""), false);
        }
    } else if (kind == "MSG_STD_LEAVEGROUP") {
        const std::string name = field("name");
        if (!message.has("name") || (name != m_userName && name != m_userNameLc)) return true;
        removePlayerFromChatList(std::nullopt);
        const auto icon = m_userIcons.find("pic_square");
        const bool useIcon = myAvatarString.empty() && icon != m_userIcons.end() && !icon->second.empty();
        addPlayerToChatList(m_userName, useIcon ? icon->second : myAvatarString, true);
    } else if (kind == "MSG_STD_USERLEFT") {
        if (message.has("name")) removePlayerFromChatList(field("name"));
    } else if (kind == "MSG_STD_CHAT") {
        const std::string chat = field("chat");
        callChatPane("receiveChat", {text(field("name")), text(chat)}, false);
        if (message.retrieveIntProperty("type") == 3) showSystemMessageOverlay("System Message: " + chat);
    } else {
        return false;
    }
    return true;
}

// ---- the overlay ----

void Hogpile::showSystemMessageOverlay(const std::string& message, double ms) {
    // txtSpr shows its text as written: server text never becomes markup.
    auto box = mSprite::make<txtSpr>(message, 0, mFont::create(20), this, 0xFFFFFFFFu, 0xFF800000u);
    box->setName("sysMsgOverlay");  // scripts find it by name
    box->setX((DWIDTH - box->tswidth) / 2.0);
    box->setY((DHEIGHT - box->tsheight) / 2.0);
    myAddChild(box);  // which adds the layout's offset
    auto timer = std::make_unique<mTimer>(ms, false, mTimer::SimpleCallback([this, weak = std::weak_ptr<txtSpr>(box)](double t) {
                                              if (auto shown = weak.lock()) hideSysMsg(t, shown);
                                          }),
                                          this);
    sysMsgOverlays.push_back({box, std::move(timer)});
}

void Hogpile::hideSysMsg(double, const std::shared_ptr<txtSpr>& overlay) {
    if (!overlay) return;
    if (auto* parent = overlay->parent()) parent->removeChild(overlay.get());
    // The timer that called this is kept alive until it has returned.
    auto it = std::find_if(sysMsgOverlays.begin(), sysMsgOverlays.end(),
                           [&](const SysMsgOverlay& o) { return o.box == overlay; });
    if (it == sysMsgOverlays.end()) return;
    std::unique_ptr<mTimer> firing = std::move(it->timer);
    sysMsgOverlays.erase(it);
}
