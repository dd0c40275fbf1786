// The farm art's start-up and the shell services beside it: the string
// table's completion, the farm art's arrival, symbol lookups in both art
// movies, the player-list art, the send point, the chat pane's player list
// and the barker timer.
#include "mKit/mButton.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/services/StringTableComponent.h"
#include "screens/farm/FarmArtFactory.h"
#include "screens/main/MainArtFactory.h"
#include "shell/Hogpile.h"
#include "tools/reelloader/ReelLoader.h"

// Start-up goes on whether or not the strings came: a failure leaves locLoaded as it was, and the
// sound set-up and farm art follow in both cases.
void Hogpile::onLocalizerLoaded(bool ok) {
    startupSteps.push_back("onLocalizerLoaded");
    if (ok) locLoaded = true;
    if (!ok) rt::Log::line("Hogpile: the string file did not load; every text shows its built-in English");
    waitAnimation(false);
    if (!sound) doInit2();
    if (farmArtStarted_) return;
    // Set before the loader is made, so a repeated completion does not start a second load of the
    // farm art.
    farmArtStarted_ = true;
    startupSteps.push_back("loadFarmArt");
    farmLoader = std::make_shared<ReelLoader>(
        this, farmArtFile(), [this](std::shared_ptr<rt::DisplayObject> root) { farmIsLoaded(std::move(root)); },
        nullptr, false, false);
}

void Hogpile::farmIsLoaded(Clip root) {
    startupSteps.push_back("farmIsLoaded");
    try {
        // A null root is accepted: the farm button is then not enabled and the farm music not
        // preloaded, but the sound is still created below.
        farmReel = root;
        // The loader made the farm art's root: its construction registers
        // the farm's string tables.
        if (auto factory = root ? farmArtFactory() : nullptr)
            factory->registerCreated(factory->movie()->rootClass(), root);
        // The farm button leads to the farm art: enabled only when it came.
        if (farmReel && farmButton && !m_userNameLc.empty()) farmButton->enable(true);
        // This stands before the preload so that the sound object has been created by then, even
        // when no earlier step made it.
        if (!sound) createSound();
        if (farmReel) preloadSound("swMmusic", "farmMusic", farmLoader.get());
    } catch (const std::exception& e) {
        rt::Log::line(std::string("Hogpile: the farm art's arrival failed: ") + e.what());
    }
}

namespace {

// A missing loader and a failed lookup both give an empty SymbolClass, so callers test newObject
// instead of catching exceptions.
SymbolClass classIn(ReelLoader* loader, const std::string& name) {
    if (!loader) return {};
    try {
        return loader->getClass(name);
    } catch (const std::exception& e) {
        rt::Log::line(std::string("Hogpile: ") + e.what());
        return {};
    }
}

// Turns an empty class or a throwing constructor into null; only the exception is logged.
Hogpile::Clip instanceOf(const SymbolClass& cls) {
    if (!cls.newObject) return nullptr;
    try {
        return cls.newObject();
    } catch (const std::exception& e) {
        rt::Log::line("Hogpile: making " + cls.name + " failed: " + e.what());
        return nullptr;
    }
}

// The class's instances register their fields too, while the movie that
// gave the class is the one loaded.
SymbolClass registering(SymbolClass cls, const std::shared_ptr<mainart::MainArtFactory>& factory,
                        const std::string& name) {
    // Held weakly, so a class kept by a caller does not keep the factory alive. Once the factory
    // is gone, or if there was none, instances are still made but no longer registered.
    std::weak_ptr<mainart::MainArtFactory> weak = factory;
    cls.newObject = [make = std::move(cls.newObject), weak, name]() {
        Hogpile::Clip made = make();
        if (auto f = weak.lock()) f->registerCreated(name, made);
        return made;
    };
    return cls;
}

}  // namespace

std::shared_ptr<mainart::MainArtFactory> Hogpile::mainArtFactory() {
    std::shared_ptr<rt::ArtMovie> movie = xx_artLoader ? xx_artLoader->movie() : nullptr;
    if (!movie) return nullptr;
    // One factory is kept per loaded movie. When the loader holds a different movie, the factory
    // is replaced, and registrations through classes taken from the old one stop once nothing else
    // holds it.
    if (!mainArt_ || mainArt_->movie() != movie)
        mainArt_ = std::make_shared<mainart::MainArtFactory>(movie, rt::StringTableComponent::instance());
    return mainArt_;
}

SymbolClass Hogpile::myGetClass(const std::string& name) {
    SymbolClass cls = classIn(xx_artLoader.get(), name);
    // An empty maker must stay empty: wrapped, it would pass the callers' test of newObject and
    // then throw when called. The class may still offer bitmap data.
    if (!cls.newObject) return cls;
    return registering(std::move(cls), mainArtFactory(), name);
}

// Asks the factory directly instead of going through myGetClass. No main art and a failed creation
// both give null, so callers need a fallback.
Hogpile::Clip Hogpile::myGetClip(const std::string& name) {
    std::shared_ptr<mainart::MainArtFactory> factory = mainArtFactory();
    if (!factory) return nullptr;
    try {
        return factory->create(name);
    } catch (const std::exception& e) {
        rt::Log::line("Hogpile: making " + name + " failed: " + e.what());
        return nullptr;
    }
}
std::shared_ptr<mainart::MainArtFactory> Hogpile::farmArtFactory() {
    std::shared_ptr<rt::ArtMovie> movie = farmLoader ? farmLoader->movie() : nullptr;
    if (!movie) return nullptr;
    // The same per-movie caching as for the main art, but with the farm art's own space passed to
    // the factory.
    if (!farmArt_ || farmArt_->movie() != movie)
        farmArt_ = std::make_shared<mainart::MainArtFactory>(movie, rt::StringTableComponent::instance(),
                                                             farmart::farmArtSpace());
    return farmArt_;
}

SymbolClass Hogpile::myGetFarmClass(const std::string& name) {
    SymbolClass cls = classIn(farmLoader.get(), name);
    if (!cls.newObject) return cls;
    return registering(std::move(cls), farmArtFactory(), name);
}
// Registration happens inside the class's newObject, which myGetFarmClass has wrapped, so the
// instance is registered before it is returned.
Hogpile::Clip Hogpile::myGetFarmClip(const std::string& name) { return instanceOf(myGetFarmClass(name)); }

std::string Hogpile::artAssetName(const std::string& name) const {
    // The first rule that applies.
    if (name == "gotaName" && isMobile && !useDualArtwork) return "gotaName2PH";
    if (isPhone && (name == "playerListmc" || name == "gotaName" || name == "confirmDelete" ||
                    name == "nameEntermc1" || name == "nameEntermc2"))
        return name + "PH";
    return name;
}

Hogpile::Clip Hogpile::getArtAsset(const std::string& name) { return myGetClip(artAssetName(name)); }

double Hogpile::getKeyboardScale() const {
    // Only a mobile layout of exactly 1024 by 768 is shrunk, to 1024/1152 or about 0.89; other
    // sizes keep 1.0.
    return isMobile && DWIDTH == 1024 && DHEIGHT == 768 ? 1024.0 / 1152.0 : 1.0;
}

void Hogpile::retryConnect(mButton*) {
    if (sysDlgMc) {
        // The buttons are looked up by the dialog's pointer, so they are cleaned up before the
        // dialog is released.
        cleanupButtons(sysDlgMc.get());
        if (auto* parent = sysDlgMc->parent()) parent->removeChild(sysDlgMc.get());
        sysDlgMc.reset();
    }
    startWelcomeScreen();
    connectToServer();
}

void Hogpile::mySendMessage(const std::shared_ptr<netMsg>& message, bool echo) {
    // Nothing is queued here: a message sent before the connection exists is not sent again later.
    if (conn) {
        sendThroughConnection(message, echo);
        return;
    }
    // Dropped; the kind only, never the fields (they may hold a ticket).
    rt::Log::line("Hogpile: not connected; the message " + messageKindOf(message) + " is dropped");
}

// The pane takes 1 for every entry, the user's own included.
void Hogpile::addPlayerToChatList(const std::string& name, const std::string& avatar, bool) {
    const rt::ValueList args{rt::Value(name), rt::Value(1.0), rt::Value(std::string()),
                             rt::Value(avatar)};
    // Connected, the entry goes out at once and repeated names are stopped by chatListPlayers. Not
    // yet connected but with a destination, it is queued without that check; with neither, it is
    // dropped.
    if (chatConnected) {
        if (!chatListPlayers) chatListPlayers.emplace();
        if (!chatListPlayers->insert(name).second) return;  // already in the pane's list
        sendChatEvent({"addPlayer", args});
    } else if (!m_chatDestination.empty()) {
        addChatEvent("addPlayer", args);
    }
}

void Hogpile::removePlayerFromChatList(const std::optional<std::string>& name) {
    if (!name) {
        // Before the connection a request to clear the list does nothing, and events already
        // queued stay queued.
        if (!chatConnected) return;
        sendChatEvent({"removeAllPlayers", {}});
        chatListPlayers.reset();
        return;
    }
    if (chatConnected) {
        // A name the pane was not sent, or that was already removed, produces no event.
        if (!chatListPlayers || chatListPlayers->erase(*name) == 0) return;
        sendChatEvent({"removeByName", {rt::Value(*name)}});
    } else if (!m_chatDestination.empty()) {
        addChatEvent("removeByName", {rt::Value(*name)});
    }
}

// Appending keeps the order of the calls, so a removal queued after an addition stays behind it.
void Hogpile::addChatEvent(const std::string& call, const rt::ValueList& args) { chatEvents.push_back({call, args}); }

void Hogpile::startBarkerTimer() {
    // One timer at a time: a call while one is held neither restarts nor extends it.
    if (barkerTimer) return;
    barkerTimer = std::make_unique<mTimer>(2000.0, false, mTimer::SimpleCallback([this](double t) {
                                               // The barker handler re-arms it when it wants more.
                                               auto done = std::move(barkerTimer);
                                               // The member was emptied first, so the handler can
                                               // call startBarkerTimer without meeting the guard
                                               // above. The local keeps the timer, and with it this
                                               // running callback, alive until the handler returns.
                                               onBarkerTimer(t);
                                           }),
                                           this);
}
