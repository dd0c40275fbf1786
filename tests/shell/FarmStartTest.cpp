// The shell services beside the farm start-up: main-art symbols made by
// name with their fields registered, the player-list art, the keyboard
// scale, the chat pane's player list, the barker timer, the send
// point without a connection and the retry after a lost connection.
#include "../platform/services/Loopback.h"
#include "ShellFixture.h"
#include "mKit/ExternalBridge.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/MovieClip.h"
#include "platform/services/StringTableComponent.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"
#include "tools/reelloader/ReelLoader.h"

namespace shelltest {
namespace {

// Records the calls the application sends over its named channels.
struct RecordingPort : LocalChannelPort {
    std::vector<std::string>* sent;
    explicit RecordingPort(std::vector<std::string>* s) : sent(s) {}
    void connect(const std::string&) override {}
    void close() override {}
    void setClient(std::shared_ptr<rt::LocalChannelClient>) override {}
    void allowDomain(const std::vector<std::string>&) override {}
    void send(const std::string& name, const std::string& method, const rt::ValueList& args) override {
        std::string rec = name + "." + method + "(";
        for (size_t i = 0; i < args.size(); i++) rec += (i ? "," : "") + args[i].debugString();
        sent->push_back(rec + ")");
    }
};

class ChatWatch : public Hogpile {
public:
    std::vector<std::string> sent;

protected:
    std::shared_ptr<LocalChannelPort> makeLocalChannel() override { return std::make_shared<RecordingPort>(&sent); }
};

class FarmStart : public ShellTest {};

// The registrations under a key whose field is the given object.
int registrationsOf(const std::string& key, const std::shared_ptr<rt::DisplayObject>& field) {
    int n = 0;
    for (const auto& r : rt::StringTableComponent::instance().registrations())
        n += r.key == key && r.field.lock().get() == static_cast<void*>(field.get());
    return n;
}

TEST_F(FarmStart, MainArtSymbolsRegisterTheirKeyedFieldsAndKeepTheirTexts) {
    auto a = launchUntilStep("artIsLoaded");
    auto& component = rt::StringTableComponent::instance();
    // The root the loader made registered the five tables.
    EXPECT_EQ(component.defaultLanguage(), "en");
    EXPECT_FALSE(component.automaticReplacement());
    EXPECT_EQ(component.tablePaths().size(), 5u);
    EXPECT_EQ(component.tablePaths().at("nl"), "nl/hogpile_LRG_nl.xml");
    EXPECT_EQ(component.tablePaths().count("ne"), 0u);
    // The art's own text, from an instance nobody registered.
    auto plain = mainart::childAtPath(a->xx_artLoader->movie()->create("text_quit"), "button_txt");
    auto* plainText = dynamic_cast<rt::TextField*>(plain.get());
    ASSERT_TRUE(plainText);

    // Through the shell's lookup, and through the class it gives.
    auto byClip = mainart::childAtPath(a->myGetClip("text_quit"), "button_txt");
    SymbolClass cls = a->myGetClass("text_quit");
    ASSERT_TRUE(cls.newObject);
    auto byClass = mainart::childAtPath(cls.newObject(), "button_txt");
    for (const auto& field : {byClip, byClass}) {
        ASSERT_TRUE(field);
        EXPECT_EQ(registrationsOf("IDS_F2QUIT_MBTN", field), 1);
        auto* text = dynamic_cast<rt::TextField*>(field.get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), plainText->text());
        EXPECT_FALSE(text->text().empty());
    }
    // A name the art lacks gives none, with one trace however often asked.
    EXPECT_FALSE(a->myGetClip("noSuchSymbol"));
    EXPECT_FALSE(a->myGetClip("noSuchSymbol"));
    EXPECT_EQ(log.count("Main art: no symbol \"noSuchSymbol\""), 1);
}

TEST_F(FarmStart, BeforeTheMainArtHasLoadedNothingIsMadeOrRegistered) {
    auto a = launch();
    ASSERT_FALSE(a->xx_artLoader && a->xx_artLoader->movie());
    EXPECT_FALSE(a->myGetClip("text_quit"));
    EXPECT_FALSE(a->myGetClass("text_quit"));
    EXPECT_TRUE(rt::StringTableComponent::instance().registrations().empty());
    EXPECT_TRUE(rt::StringTableComponent::instance().tablePaths().empty());
}

TEST_F(FarmStart, PlayerListArtFirstMatchingRule) {
    auto a = launch();
    struct Case {
        bool mobile, dual, phone;
        const char* asked;
        const char* made;
    };
    const Case cases[] = {
        {true, false, true, "gotaName", "gotaName2PH"},  // not "gotaNamePH"
        {true, false, false, "gotaName", "gotaName2PH"},
        {true, true, true, "gotaName", "gotaNamePH"},
        {false, false, true, "playerListmc", "playerListmcPH"},
        {false, false, true, "confirmDelete", "confirmDeletePH"},
        {false, false, true, "nameEntermc1", "nameEntermc1PH"},
        {false, false, true, "nameEntermc2", "nameEntermc2PH"},
        {false, false, true, "kb", "kb"},
        {false, false, true, "namemBtn", "namemBtn"},
        {false, false, false, "playerListmc", "playerListmc"},
        {false, false, false, "gotaName", "gotaName"},
    };
    for (const Case& c : cases) {
        a->isMobile = c.mobile;
        a->useDualArtwork = c.dual;
        a->isPhone = c.phone;
        EXPECT_EQ(a->artAssetName(c.asked), c.made) << c.asked << " " << c.mobile << c.dual << c.phone;
    }
    // A name the art lacks gives none.
    EXPECT_FALSE(a->getArtAsset("noSuchSymbol"));
}

TEST_F(FarmStart, KeyboardScaleOnlyForA1024By768Device) {
    auto a = launch();
    a->DWIDTH = 1024;
    a->DHEIGHT = 768;
    a->isMobile = true;
    EXPECT_DOUBLE_EQ(a->getKeyboardScale(), 1024.0 / 1152.0);
    a->isMobile = false;
    EXPECT_DOUBLE_EQ(a->getKeyboardScale(), 1);
    a->isMobile = true;
    a->DHEIGHT = 912;
    EXPECT_DOUBLE_EQ(a->getKeyboardScale(), 1);
}

TEST_F(FarmStart, ChatListAddsBeforeAndAfterThePaneAnswers) {
    setParameters({{"chatDestination", "pane"}});
    auto a = launch<ChatWatch>();
    ASSERT_TRUE(pumpUntil([&] { return !a->startupSteps.empty(); }));
    // Before the pane answers: queued, twice, and not entered.
    a->addPlayerToChatList("Al", "", false);
    a->addPlayerToChatList("Al", "", false);
    EXPECT_EQ(a->chatEvents.size(), 2u);
    EXPECT_FALSE(a->chatListPlayers && a->chatListPlayers->count("Al"));
    EXPECT_TRUE(a->sent.empty());
    // Removing all before the pane answers sends and queues nothing.
    a->removePlayerFromChatList(std::nullopt);
    EXPECT_EQ(a->chatEvents.size(), 2u);
    EXPECT_TRUE(a->sent.empty());
    // Removing one is queued.
    a->removePlayerFromChatList(std::string("Al"));
    ASSERT_EQ(a->chatEvents.size(), 3u);
    EXPECT_EQ(a->chatEvents.back().call, "removeByName");

    // Once it answers: sent once per name, always with 1 (the user's own entry too).
    a->chatConnected = true;
    a->addPlayerToChatList("Bo", "http://pics/bo.png", false);
    a->addPlayerToChatList("Bo", "http://pics/bo.png", false);
    a->addPlayerToChatList("Me", "", true);
    ASSERT_EQ(a->sent.size(), 2u);
    EXPECT_EQ(a->sent[0], "pane.addPlayer(\"Bo\",1,\"\",\"http://pics/bo.png\")");
    EXPECT_EQ(a->sent[1], "pane.addPlayer(\"Me\",1,\"\",\"\")");
    // A name not in the list is not removed; one in it is.
    a->removePlayerFromChatList(std::string("Zed"));
    a->removePlayerFromChatList(std::string("Bo"));
    ASSERT_EQ(a->sent.size(), 3u);
    EXPECT_EQ(a->sent[2], "pane.removeByName(\"Bo\")");
    EXPECT_FALSE(a->chatListPlayers->count("Bo"));
    a->removePlayerFromChatList(std::nullopt);
    EXPECT_EQ(a->sent.back(), "pane.removeAllPlayers()");
    EXPECT_FALSE(a->chatListPlayers);
}

TEST_F(FarmStart, WithoutAPaneChannelTheChatListDoesNothing) {
    auto a = launch<ChatWatch>();
    a->addPlayerToChatList("Al", "", false);
    a->removePlayerFromChatList(std::string("Al"));
    EXPECT_TRUE(a->chatEvents.empty());
    EXPECT_TRUE(a->sent.empty());
}

TEST_F(FarmStart, TheBarkerTimerIsArmedOnce) {
    auto a = launch();
    a->startBarkerTimer();
    ASSERT_TRUE(a->barkerTimer);
    const mTimer* first = a->barkerTimer.get();
    runtime->advance(1000);
    a->startBarkerTimer();
    EXPECT_EQ(a->barkerTimer.get(), first);
    const int calls = a->whichBarkerSound;
    runtime->advance(1001);
    EXPECT_NE(a->whichBarkerSound, calls) << "the one-shot timer has run";
    a->killBarkerTimer();
    a->startBarkerTimer();
    EXPECT_TRUE(a->barkerTimer);
}

TEST_F(FarmStart, ASendWithoutAConnectionIsDroppedWithItsKindOnly) {
    auto a = launch();
    ASSERT_FALSE(a->conn);
    a->mySendMessage(nullptr);
    EXPECT_EQ(log.count("not connected; the message"), 1);
}

TEST_F(FarmStart, RetryTakesTheSystemDialogAway) {
    // Retry connects anew: to a peer that listens, so no failure of that
    // connect brings a dialog back inside the call.
    int port = 0;
    const int listening = svctest::listenLoopback(port);
    setParameters({{"proxyServer", "127.0.0.1"}, {"proxyPort", std::to_string(port)}, {"proxyRange", "1"}});
    auto a = launch();
    auto dialog = std::make_shared<rt::MovieClip>();
    a->sysDlgMc = dialog;
    a->myAddChild(dialog);
    a->retryConnect(nullptr);
    EXPECT_FALSE(a->sysDlgMc);
    EXPECT_EQ(dialog->parent(), nullptr);
    ::close(listening);
}

}  // namespace
}  // namespace shelltest
