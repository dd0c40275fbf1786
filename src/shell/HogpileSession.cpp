// The online session: one connection to the game server at a time, the
// login, the notifications, the server messages the shell reads so far,
// and the lost-connection and system dialogs.
#include <algorithm>

#include "mKit/mButton.h"
#include "net/SimpleConnection.h"
#include "net/WireNumber.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {

using shellart::childOf;

// The message without its null values (a received token the decoder did
// not know), which could not be written; how many went, in `dropped`.
std::shared_ptr<netMsg> withoutNulls(const netMsg& m, int& dropped);

// Callers test for null first, so v itself is never null here. Messages and lists are rebuilt
// level by level, and dropped is added to, not reset. The list [1, null, {a: null, b: 2}] becomes
// [1, {b: 2}] with 2 added; later items move up a place, and a list left with nothing stays as an
// empty list.
NetValue valueWithoutNulls(const NetValue& v, int& dropped) {
    if (v.isMessage()) return NetValue(withoutNulls(*v.message(), dropped));
    if (const NetValue::List* items = v.list()) {
        NetValue::List kept;
        for (const NetValue& item : *items) {
            if (item.isNull()) ++dropped;
            else kept.push_back(valueWithoutNulls(item, dropped));
        }
        return NetValue(std::move(kept));
    }
    return v;
}

// Builds a new message and leaves the received one untouched. It and valueWithoutNulls call each
// other, so nulls nested at any depth are found. The caller sets the count to zero beforehand.
std::shared_ptr<netMsg> withoutNulls(const netMsg& m, int& dropped) {
    auto out = std::make_shared<netMsg>();
    for (const auto& [name, value] : m.properties()) {
        if (value.isNull()) ++dropped;
        else out->set(name, valueWithoutNulls(value, dropped));
    }
    return out;
}

}  // namespace

// ---- the connection ----

void Hogpile::connectToServer() {
    // The one it replaces is closed first: no second socket, no second
    // dialog from it, no stale player info.
    closeConnection();
    lastErrorText.reset();
    // A range of 0 or less counts as 1, which gives offset 0 and the base port itself.
    const int range = std::max(m_proxyRange, 1);
    // Spreads the connections over the ports: with a range of 3, a draw of 0.7 gives 2.1, cut to
    // 2, so the port is m_proxyPort + 2. The min keeps the offset at range - 1 even if the draw
    // were 1.0.
    const int offset = range > 1 ? std::min(range - 1, static_cast<int>(rt::Context::current().random().nextUnit() * range)) : 0;
    lastProxyPort = m_proxyPort + offset;
    // The callback holds a bare this, so the session has to outlive the connection's
    // notifications. conn is set before connect runs, so a message sent from a notification during
    // connect already finds the new connection.
    conn = std::make_shared<SimpleConnection>(m_proxyServer, lastProxyPort,
                                              [this](const std::shared_ptr<netMsg>& m) { onNetEvent(m); });
    // Kept until connect returns: a failure notified inside it may replace conn.
    const std::shared_ptr<SimpleConnection> starting = conn;
    starting->connect(m_serverName);
}

// Empties conn before disconnecting, so anything called back from disconnect finds no connection
// and a nested call returns at once. The local pointer keeps the object alive until disconnect has
// returned.
void Hogpile::closeConnection() {
    if (!conn) return;
    const std::shared_ptr<SimpleConnection> closing = std::move(conn);
    conn.reset();
    closing->disconnect();
}

// Without a connection the message is dropped silently; nothing is queued for a later one. A
// message that cannot be encoded is logged by its kind and given up, while the connection stays in
// place. Only NetEncodeError is caught; any other exception reaches the caller.
void Hogpile::sendThroughConnection(const std::shared_ptr<netMsg>& message, bool echo) {
    if (!message || !conn) return;
    if (echo) message->dump();
    try {
        conn->sendMessage(*message);
    } catch (const NetEncodeError& e) {
        rt::Log::line("Hogpile: the message " + messageKindOf(message) + " cannot be sent (" + e.what() + ")");
    }
}

// Serves both the log lines and the choice of handler in onNetEvent, so it always returns some
// text: "(none)" for no message at all, "(no kind)" for one without a messageType.
std::string Hogpile::messageKindOf(const std::shared_ptr<netMsg>& message) const {
    if (!message) return "(none)";
    return message->retrieveStringProperty("messageType").value_or("(no kind)");
}

void Hogpile::sendSoundMessage(bool enabled) {
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", "MSG_GLINTGAMES_SOUND");
    m->addStringProperty("enabled", enabled ? "1" : "0");
    mySendMessage(m);
}

// ---- notifications and messages ----

void Hogpile::sendLogin() {
    Hogpile& h = *this;
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", "MSG_GLINT_USER");
    m->addStringProperty("name", h.m_userName);
    m->addStringProperty("guidName", h.m_userNameLc);
    m->addStringProperty("authTicket", h.m_ticket);
    // An empty room name is sent as TEST_ROOM, so owningLobby never goes out empty.
    m->addStringProperty("owningLobby", h.m_Room.empty() ? "TEST_ROOM" : h.m_Room);
    m->addStringProperty("gameName", "hogpile");
    m->addIntProperty("clientVers", 0);
    m->addIntProperty("observer", 0);
    m->addIntProperty("privateGroup", 0);
    m->addStringProperty("groupName", h.m_groupName);
    m->addStringProperty("reservation", h.m_reservation);
    m->addStringProperty("requestSeat", "");
    m->addStringProperty("portalToken", h.m_gameTrustLoginKey);
    // The icon is offered only while no avatar is known. onPlayerInfo fills myAvatarString from
    // the server's answer, so a later login in the same run leaves the icon out once the server
    // has named an avatar.
    const auto icon = h.m_userIcons.find("pic_square");
    if (h.myAvatarString.empty() && icon != h.m_userIcons.end() && !icon->second.empty())
        m->addStringProperty("avatar", icon->second);
    h.mySendMessage(m);
}

// Sorts in two steps: first by the connection's own notification, then, for a server message, by
// its messageType. The login goes out only on the connected notification, not straight after
// connect.
void Hogpile::onNetEvent(const std::shared_ptr<netMsg>& message) {
    if (!message) return;
    const std::string event = message->retrieveStringProperty(SimpleConnection::NOTIFICATION_SENTINEL).value_or("");
    if (event == SimpleConnection::NOTIFICATION_CONNECTED) {
        sendLogin();
    } else if (event == SimpleConnection::NOTIFICATION_DISCONNECTED || event == SimpleConnection::NOTIFICATION_IOERROR) {
        // The first reason wins. If onServerError has already stored the server's text, the
        // disconnect that follows does not replace it with its own description, and the dialog
        // shows the server's words.
        if (!lastErrorText) lastErrorText = message->retrieveStringProperty("description").value_or("");
        showDiscoMsg();
    } else if (event == SimpleConnection::NOTIFICATION_MESSAGE) {
        const std::string kind = messageKindOf(message);
        if (kind == "MSG_STD_PING") {
            int dropped = 0;
            // The answer to a ping is the ping itself with its other fields unchanged, less the
            // nulls, which would make it impossible to write.
            auto echo = withoutNulls(*message, dropped);
            if (dropped) rt::Log::line("Hogpile: WARNING: the ping's echo leaves out " + std::to_string(dropped) + " null fields");
            mySendMessage(echo);
        } else if (kind == "MSG_GLINTGAMES_YOURINFO") {
            onPlayerInfo(*message);
        } else if (kind == "MSG_STD_ERROR_2") {
            onServerError(*message);
        } else if (kind == "MSG_STD_NAMEUPDATED") {
            if (auto name = message->retrieveStringProperty("newname")) m_userName = *name;
        } else if (kind == "MSG_GLINTGAMES_HIGHSCORELISTS") {
            onHighScoreLists(*message);
        } else if (kind == "MSG_GLINTGAMES_HIGHSCORELIST" || kind == "MSG_GLINTGAMES_MADEHIGHSCORELIST") {
            onHighScoreList(*message, kind == "MSG_GLINTGAMES_MADEHIGHSCORELIST");
        } else if (onChatServerMessage(kind, *message)) {
            // the chat pane's (HogpileChat.cpp)
        } else {
            mTrace(kTraceInfo, "onNetEvent: " + kind + " is not handled yet");
        }
    } else {
        mTrace(kTraceInfo, "onNetEvent: " + event);
    }
}

void Hogpile::onPlayerInfo(const netMsg& info) {
    // A farm string shorter than 17 characters is ignored and the present farm stays. The limit
    // also keeps n - 17 below from wrapping round, as sizes are unsigned.
    if (auto farm = info.retrieveStringProperty("dataStr"); farm && farm->size() >= 17) {
        pigsString = *farm;
        findCurrentLocation();
        if (hasRoundRecovery()) {
            const std::size_t n = pigsString.size();
            // With round recovery, a record starting with 'R' may follow the farm, 17 or 23
            // characters long. The short form is tried first. For n = 60, an 'R' at index 43 cuts
            // the farm to 43 characters; otherwise an 'R' at index 37 cuts it to 37. With neither,
            // the string stays whole.
            if (pigsString[n - 17] == 'R') {
                pigsString.resize(n - 17);
            } else if (n > 23 && pigsString[n - 23] == 'R') {
                // Copied before the cut, which removes these characters from pigsString. The two
                // numbers lie at offsets 16 to 18 and 19 to 21 of the record.
                const std::string record = pigsString.substr(n - 23);
                pigsString.resize(n - 23);
                takeRecordLooks(net::wireInt(record.substr(16, 3)), net::wireInt(record.substr(19, 3)));
            }
        }
    }
    if (info.has("sound")) {
        // Applied directly and not through onAudio, which would send the server's own setting back
        // to it or save it as an offline one.
        soundEnabled = info.retrieveBooleanProperty("sound");
        if (sound) sound->enable(soundEnabled);
        if (welcomeScreenSoundButton) welcomeScreenSoundButton->setPushed(soundEnabled);
    } else {
        soundEnabled = true;
    }
    // A second player info (after Retry) starts no second loop.
    if (sound && !introLoopStarted) {
        // The flag is set only when the sound facade exists, so a player info that comes before it
        // leaves the start of the loop to a later one.
        introLoopStarted = true;
        sound->loop("IntroGAME_LOOP");
        startBarkerTimer();
    }
    // A missing chat level falls back to 1, whereas missing wins, losses or best score leave the
    // values already held.
    chatLevel = info.has("chatlevel") ? info.retrieveIntProperty("chatlevel") : 1;
    if (info.has("wins")) wins = info.retrieveIntProperty("wins");
    if (info.has("losses")) losses = info.retrieveIntProperty("losses");
    if (info.has("data1")) bestScore = info.retrieveIntProperty("data1");
    callChatPane("setChatLevel", {rt::Value(static_cast<double>(chatLevel))});
    // A missing avatar clears the old one. This comes before the chat list entry, which is made
    // with the new value.
    myAvatarString = info.retrieveStringProperty("avatar").value_or("");
    addPlayerToChatList(m_userName, myAvatarString, true);
    fixWelcomeScreenButtons();
}

void Hogpile::onServerError(const netMsg& error) {
    std::string text = error.retrieveStringProperty("text").value_or("");
    // Searched for anywhere in the text, so words around the sentence do not matter, though the
    // translation then replaces the whole text.
    if (text.find("Error: You have signed in using another client.") != std::string::npos) {
        const std::string cancel = localizeString("pw_cancel").value_or("");
        // The language is told by the localized Cancel label; with any other label the server's
        // English text stays. The French literal is split after \xa9 because a hex escape takes
        // every hex digit that follows, and the "c" of the next word is one.
        if (cancel == "Cancelar")
            text = "Error: te has registrado con otro cliente. La desconexi\xc3\xb3n se llevar\xc3\xa1 a cabo en algunos segundos.";
        else if (cancel == "Annuler")
            text = "Erreur : vous vous \xc3\xaates connect\xc3\xa9 avec un autre client. Vous serez d\xc3\xa9" "connect\xc3\xa9 dans quelques secondes.";
        else if (cancel == "Abbrechen")
            text = "Fehler: Du hast dich mit einem anderen Client angemeldet. Die Verbindung wird in einigen Sekunden unterbrochen.";
    }
    // Stored unescaped, because showDiscoMsg escapes it itself; stored escaped, an "&" would be
    // escaped twice. The dialog here needs its own escaping, as doSysMsg takes HTML.
    lastErrorText = text;
    doSysMsg(rt::htmlEscape(text));
}

// ---- dialogs ----

namespace {

// Cleans up the dialog's buttons while sysDlgMc still points to it, then takes it off its parent
// and lets it go. Does nothing when no dialog is up, so callers need not check.
void removeSysDlg(Hogpile& h) {
    if (!h.sysDlgMc) return;
    h.cleanupButtons(h.sysDlgMc.get());
    if (auto* parent = h.sysDlgMc->parent()) parent->removeChild(h.sysDlgMc.get());
    h.sysDlgMc.reset();
}

}  // namespace

void Hogpile::showDiscoMsg() {
    removeSysDlg(*this);
    rt::Log::line("Hogpile: lost the connection to the game server" +
                  (lastErrorText && !lastErrorText->empty() ? " (" + *lastErrorText + ")" : std::string()));
    const std::string text = localizeString("discomsg").value_or("Lost connection to the game server.");
    std::string body = "<p align=\"center\">" + text + "<br/>";
    // Only the reason is escaped; the localized sentence goes in as it is. A reason "timeout" adds
    // "(timeout)" on a second line, and an empty one adds nothing.
    if (lastErrorText && !lastErrorText->empty()) body += "(" + rt::htmlEscape(*lastErrorText) + ")";
    body += "</p>";
    Clip dlg = myGetClip(isPhone ? "sysMsgPH" : "sysMsg");
    // Without the art there is no Retry button either: the loss is only logged, and the cleanup
    // runs as it does after a shown dialog.
    if (!dlg) {
        rt::Log::line("Hogpile: no system dialog in the main art; lost connection: " + lastErrorText.value_or(""));
        fullCleanup();
        return;
    }
    sysDlgMc = dlg;
    if (auto* t = dynamic_cast<rt::TextField*>(childOf(dlg, "bdy2_txt").get())) localizeText(t, "smbdy2_txt");
    if (auto* t = dynamic_cast<rt::TextField*>(childOf(dlg, "bdy1_txt").get())) setTextField2(t, body);
    // A child that is missing or of another type gives a null pointer and is skipped, so the
    // dialog still appears with whatever parts its art has.
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(childOf(dlg, "ok_mBtn"))) {
        auto button = mButton::create(0, clip, this, [this](mButton* b) { retryConnect(b); });
        markButton(dlg.get(), button);
        if (!localizeButton(button.get(), "smok_mBtn2")) button->setButtonText("Retry");
    }
    myAddChild(dlg);
    fullCleanup();
}

void Hogpile::doSysMsg(const std::string& html, const std::optional<std::string>& buttonText,
                       std::function<void()> callback) {
    // Fetched before the old dialog is removed: if the art is missing, the dialog already up
    // stays.
    Clip dlg = myGetClip(isPhone ? "sysMsgPH" : "sysMsg");
    if (!dlg) return;
    removeSysDlg(*this);
    sysDlgMc = dlg;
    if (auto* t = dynamic_cast<rt::TextField*>(childOf(dlg, "bdy2_txt").get())) localizeText(t, "smbdy2_txt");
    if (auto* t = dynamic_cast<rt::TextField*>(childOf(dlg, "bdy1_txt").get())) setTextField2(t, html);
    if (auto ok = childOf(dlg, "ok_mBtn")) {
        // With no button text the button is hidden and the callback is not kept. The dialog then
        // stays until another one replaces it or other code removes it.
        if (!buttonText) {
            ok->setVisible(false);
        } else if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(ok)) {
            sysCallBk = std::move(callback);
            auto button = mButton::create(0, clip, this, [this](mButton* b) { genCallB(b); });
            markButton(dlg.get(), button);
            button->setButtonText(*buttonText);
        }
    }
    myAddChild(dlg);
}

void Hogpile::genCallB(mButton*) {
    // The callback is taken out and the dialog removed before the call, so the callback may open a
    // new dialog with its own callback without either being wiped here. The explicit null is
    // needed because a moved-from std::function has no defined content.
    auto callback = std::move(sysCallBk);
    sysCallBk = nullptr;
    removeSysDlg(*this);
    if (callback) callback();
}
