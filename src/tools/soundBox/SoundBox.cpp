/*
 * Registers sounds by name and plays numbered instances of them, each on the platform's sound
 * channels or on an attached back end, whichever can play the sound when the instance starts.
 * Registering a URL starts a download on one side; play then makes an instance that starts at once
 * or from a one-shot timer and leaves the map when it completes, is stopped or is unloaded. A
 * change of the back end's connection restarts loading on the side now in use and ends the
 * instances that ran on the back end. Callbacks into the player carry a life watch, so they do
 * nothing once it is gone, and the query answers made here go out through a timer, after the
 * asking call has returned.
 */
#include "tools/soundBox/SoundBox.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <exception>

#include "assetLoader/loader/NimbrelLoader.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {
void say(const std::string& line) { rt::Log::line(line); }
}  // namespace

// One registered sound (or the unregistered sound of a playReel, named "").
struct SoundBox::LoadData {
    LoadData(std::shared_ptr<rt::Sound> s, std::string n, std::optional<std::string> fl = std::nullopt,
             std::optional<std::string> vv = std::nullopt, LoadFn fn = nullptr)
        : sound(std::move(s)), name(std::move(n)), flUrl(std::move(fl)), vvUrl(std::move(vv)), loadUrlFn(std::move(fn)) {}

    // Null while only the back end holds the sound. It may be set before all the data has arrived,
    // so flHasData, not this pointer, tells whether the platform's copy is complete.
    std::shared_ptr<rt::Sound> sound;
    std::string name;
    std::optional<std::string> flUrl;
    std::optional<std::string> vvUrl;
    LoadFn loadUrlFn;
    // The fl flags follow the platform's copy and the vv flags the back end's. They are separate
    // because one sound can be loaded on both sides.
    bool flDownloading = false;
    bool vvDownloading = false;
    bool flHasData = false;
    bool vvHasData = false;
    // Bars the back end for this sound, see backEndCanPlay, until a new connection clears it.
    bool vvHadError = false;
    // Lets the sound start while it is still downloading. Set for sounds registered by URL; a
    // sound handed over as an object has its data already.
    bool allowStreaming = false;
    // Keeps a new connection from deriving a back end URL from flUrl. It has no effect when vvUrl
    // was given.
    bool nomce = false;
    // The id of the request in the application's file loader; abandonDownload needs it to close
    // that request.
    std::string remoteID;
    // The platform's own download (no application): its listeners.
    rt::Subscription completeListener;
    rt::Subscription ioErrorListener;
};

// One play instance. soundRef tells its state: the delay marker while it
// waits, its channel while it plays on the platform, its id while it plays
// on the back end, nothing once paused after playing or finished.
struct SoundBox::PlayData {
    // An empty type of its own, so that an instance waiting for its timer differs from one holding
    // nothing. resume depends on this: it restarts the latter and leaves the former to its timer.
    struct DelayMarker {};
    using SoundRef = std::variant<std::monostate, DelayMarker, std::shared_ptr<rt::SoundChannel>, int>;

    // One counter for all players, starting at 1, so ids differ between players and from the -1
    // that a failed play returns.
    static int curVoxbindId;
    static int getNextId() { return curVoxbindId++; }

    SoundRef soundRef;
    int id = 0;
    LoadPtr loadData;
    CompletionFn completionFn;
    rt::SoundTransform soundTf;
    // The number of plays, 0 for endless. resume lowers it to the plays that are left.
    int loopCt = 1;
    double startMs = 0;
    // The channel position taken by pause, in milliseconds; getPosition answers it while there is
    // no channel.
    double lastPos = 0;
    // Kept apart from soundRef, because a paused instance may still hold its delay marker or its
    // back end id.
    bool paused = false;
    rt::Subscription channelListener;  // on the channel while it plays

    // Null in every state except playing on the platform, so callers also use it as the test for
    // that state.
    std::shared_ptr<rt::SoundChannel> channel() const {
        auto* c = std::get_if<std::shared_ptr<rt::SoundChannel>>(&soundRef);
        return c ? *c : nullptr;
    }
    bool waiting() const { return std::holds_alternative<DelayMarker>(soundRef); }
    bool onBackEnd() const { return std::holds_alternative<int>(soundRef); }
};

int SoundBox::PlayData::curVoxbindId = 1;
int SoundBox::uniqueID = 0;

// A platform timer that fires once and then forgets itself.
class SoundBox::OneShot {
public:
    OneShot(double ms) : timer(ms, 1) {}
    rt::IntervalTimer timer;
};

// ------------------------------------------------------------------ life

SoundBox::SoundBox(mApp* app) : mapp(app) {}

SoundBox::~SoundBox() {
    if (Voxbind && connHandler_) Voxbind->removeConnStatusListener(connHandler_);
    // Our channels stop with us and nothing of ours is called afterwards.
    for (auto& [id, pd] : playMap) endInstance(*pd);
    playMap.clear();
    // Only a direct download is closed here. A request in the application's file loader runs on,
    // and its completion does nothing because the life watch has expired.
    for (auto& [name, ld] : loadMap)
        if (!mapp && ld->flDownloading) abandonDownload(*ld);
    timers_.clear();
}

void SoundBox::dispose() {
    // Cleared first, so that delayed answers already waiting are dropped when their timers fire.
    // The sounds are unloaded before the back end is let go of, so that a connected one is still
    // told.
    callbacks = false;
    unloadAllSounds({});
    setVuzod(nullptr);
}

void SoundBox::setVuzod(std::shared_ptr<SoundBackEnd> backEnd) {
    // A back end attached before is let go of first, and the player falls
    // back to the platform, so that a new back end loads every sound afresh
    // and the old one cannot report to a player that no longer listens.
    if (Voxbind) {
        if (connHandler_) Voxbind->removeConnStatusListener(connHandler_);
        Voxbind.reset();
    }
    if (!backEnd) {
        onConnStatus(false);
        return;
    }
    onConnStatus(false);
    Voxbind = std::move(backEnd);
    // Made once and reused, because the back end recognises the listener by this shared pointer; a
    // new one each time could not be removed again.
    if (!connHandler_) {
        rt::LifeWatch alive = life_.watch();
        connHandler_ = std::make_shared<SoundBackEnd::ConnFn>([this, alive](bool connected) {
            if (!alive.expired()) wrap([this, connected] { onConnStatus(connected); });
        });
    }
    // The local pointer keeps the back end alive through these calls, even if a callback run
    // inside them replaces or drops the member.
    auto keep = Voxbind;
    keep->addConnStatusListener(connHandler_);
    // The listener hears only changes, so the present state is asked for as well. If it was
    // reported already, onConnStatus ignores the repeat.
    onConnStatus(keep->isConnected());
}

// ------------------------------------------------------------------ back end

SoundBox::UrlParts SoundBox::splitUrl(const std::string& url) {
    UrlParts parts;
    std::string rest = url;
    // The query starts at the last question mark. "a/snd.mp3?v=2" gives the base "a/snd", the
    // extension ".mp3" and the query "?v=2".
    if (const size_t q = rest.rfind('?'); q != std::string::npos) {
        parts.query = rest.substr(q);
        rest.erase(q);
    }
    // Walks back over the trailing letters, digits and underscores; they are an extension only if
    // a dot stands right before them. "a.b/snd" stops at the slash and has none, and neither has
    // "snd.", where nothing follows the dot.
    size_t i = rest.size();
    auto word = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
    while (i > 0 && word(static_cast<unsigned char>(rest[i - 1]))) --i;
    if (i > 0 && i < rest.size() && rest[i - 1] == '.') {
        parts.extension = rest.substr(i - 1);
        rest.erase(i - 1);
    }
    parts.base = rest;
    return parts;
}

// "a/snd.mp3?v=2" becomes "a/snd.mce?v=2". A URL without an extension gives nothing, and the sound
// then stays with the platform.
std::optional<std::string> SoundBox::backEndUrlFor(const std::string& url) {
    const UrlParts p = splitUrl(url);
    if (p.extension.empty()) return std::nullopt;
    return p.base + ".mce" + p.query;
}

// Compares the record and not just the name, because the name may have been unloaded and
// registered again with another record since.
bool SoundBox::isRegistered(const LoadData* ld) const {
    auto it = ld ? loadMap.find(ld->name) : loadMap.end();
    return it != loadMap.end() && it->second.get() == ld;
}

// Marks the record as loading and returns the matching completion. That holds the record weakly
// and ignores the name and the tag, so an answer for a record that is gone changes nothing, even
// if its name is in use again.
SoundBackEnd::LoadFn SoundBox::backEndDownloadFor(const LoadPtr& ld) {
    ld->vvDownloading = true;
    std::weak_ptr<LoadData> weak = ld;
    rt::LifeWatch alive = life_.watch();
    return [this, alive, weak](const std::string&, bool ok, const void*) {
        if (!alive.expired()) wrap([this, weak, ok] { onVoxbindDownload(weak, ok); });
    };
}

void SoundBox::backEndLoad(const LoadPtr& ld) {
    auto keep = Voxbind;
    keep->startLoad(ld->name, ld->sound, backEndDownloadFor(ld), ld.get());
}

void SoundBox::backEndLoadUrl(const LoadPtr& ld) {
    auto keep = Voxbind;
    keep->startLoadUrl(ld->name, ld->vvUrl.value_or(""), backEndDownloadFor(ld), ld.get());
}

void SoundBox::onConnStatus(bool connected) {
    // Repeats end here, so setVuzod may report a disconnection without checking the state first.
    if (connected == VoxbindConnected) return;
    // Set before the work below, because backEndCanPlay and any callback run from here must see
    // the new state.
    VoxbindConnected = connected;
    // A snapshot: the back end may answer, and callbacks may unload, while
    // the sounds are visited.
    std::vector<LoadPtr> sounds;
    for (auto& [name, ld] : loadMap) sounds.push_back(ld);

    if (connected) {
        for (const LoadPtr& ld : sounds) {
            if (!VoxbindConnected || !Voxbind) return;  // dropped again meanwhile
            if (!isRegistered(ld.get())) continue;
            // Nothing is carried over from an earlier connection: every registered sound the back
            // end can take is loaded again.
            ld->vvDownloading = ld->vvHasData = ld->vvHadError = false;
            // Without any URL the sound came as an object, so the object itself is handed over.
            if (!ld->vvUrl && !ld->flUrl) {
                backEndLoad(ld);
                continue;
            }
            // A given back end URL wins; otherwise one is derived from the platform URL, unless
            // nomce forbids it or there is no extension to replace. Sounds skipped here go on
            // playing on the platform.
            if (!ld->vvUrl && ld->nomce) continue;
            if (!ld->vvUrl) ld->vvUrl = backEndUrlFor(*ld->flUrl);
            if (!ld->vvUrl) continue;
            backEndLoadUrl(ld);
        }
        // The platform's mixer holds the global volume, so a newly connected back end has to be
        // brought level with it.
        if (VoxbindConnected && Voxbind) Voxbind->setGlobalVolume(getVolGlobal());
        return;
    }

    for (const LoadPtr& ld : sounds) {
        if (!isRegistered(ld.get())) continue;
        const bool wasLoading = ld->vvDownloading;
        ld->vvDownloading = false;
        ld->vvHasData = false;
        // A load cut off by the disconnection counts as failed.
        if (wasLoading) ld->vvHadError = true;
        // A sound that only the back end had now needs the platform's copy. One that already has a
        // sound object, or is downloading, is left as it is.
        if (!ld->sound && ld->flUrl && !ld->flDownloading) startPlatformDownload(ld);
        if (wasLoading && ld->loadUrlFn) {
            auto fn = ld->loadUrlFn;
            const std::string name = ld->name;
            // The third argument tells the side, true for the back end. The load function can
            // therefore be called twice for one sound: first with false and true for the lost back
            // end load, then with false as the third argument when the platform's download ends.
            after(1, true, [fn, name] { fn(name, false, true); });
        }
    }
    // Instances on the back end do not move to the platform; they end. They leave the map first
    // and their completions follow by timer, so no completion runs inside this loop.
    std::vector<PlayPtr> ended;
    for (auto it = playMap.begin(); it != playMap.end();) {
        if (it->second->onBackEnd()) {
            it->second->soundRef = std::monostate{};
            ended.push_back(it->second);
            it = playMap.erase(it);
        } else {
            ++it;
        }
    }
    for (const PlayPtr& pd : ended) reportCompletion(pd);
}

void SoundBox::onVoxbindDownload(const std::weak_ptr<LoadData>& weak, bool ok) {
    // Only a load still under way counts: a disconnection, an unload or a
    // new connection may have ended it already.
    LoadPtr ld = weak.lock();
    if (!ld || !isRegistered(ld.get()) || !ld->vvDownloading) return;
    ld->vvDownloading = false;
    ld->vvHadError = !ok;
    ld->vvHasData = ok;
    if (ok && ld->flHasData && ld->flUrl) say("NOTE: downloaded twice for: " + ld->name);
    // A failed back end load falls back to the platform when there is a URL for it and neither a
    // sound nor a download yet.
    if (!ok && !ld->sound && ld->flUrl && !ld->flDownloading) startPlatformDownload(ld);
    if (ld->loadUrlFn) ld->loadUrlFn(ld->name, ok, true);
}

void SoundBox::playOnBackEnd(PlayData& pd) {
    // The play id doubles as the reference, since the back end knows the instance by it. The
    // completion brings back just that id, so an instance stopped meanwhile is simply not found.
    pd.soundRef = pd.id;
    rt::LifeWatch alive = life_.watch();
    auto keep = Voxbind;
    keep->playSound(
        pd.loadData->name, pd.id, pd.loopCt,
        [this, alive](int id) {
            if (!alive.expired()) wrap([this, id] { soundCompleteHandlerVoxbind(id); });
        },
        pd.startMs, std::max(pd.soundTf.volume, 0.0), pd.soundTf.pan);
}

// Switching off stops everything, and play and playReel answer -1 until it is switched on again.
// Switching on restarts nothing, and loading goes on either way.
void SoundBox::setEnabled(bool on) {
    enabled = on;
    if (!on) stopAll();
}

// Only creates the sound, or answers null; registering or playing it is up to the caller.
std::shared_ptr<rt::Sound> SoundBox::loadSoundReel(const std::string& exportName, const rt::ArtMovie* classDomain) {
    std::shared_ptr<rt::Sound> sound = classDomain ? classDomain->createSound(exportName) : nullptr;
    if (!sound) say("loadSoundReel: bad exportname: " + exportName);
    return sound;
}

// ------------------------------------------------------------------ helpers

void SoundBox::wrap(const std::function<void()>& fn) {
    // With an application, errors thrown by fn end up in its handling; without one they pass on to
    // whoever called.
    if (mapp) mapp->runGuarded(fn);
    else fn();
}

void SoundBox::after(double ms, bool onlyWithCallbacks, std::function<void()> fn) {
    timers_.push_back(std::make_unique<OneShot>(ms));
    // The callback keeps this iterator to erase its own entry, so the container must keep
    // iterators valid while other timers are added and erased.
    auto it = std::prev(timers_.end());
    rt::LifeWatch alive = life_.watch();
    (*it)->timer.onTick = [this, alive, it, onlyWithCallbacks, fn = std::move(fn)] {
        if (alive.expired()) return;
        timers_.erase(it);  // the runtime holds its own copy of this function
        // Read when the timer fires, not when it is set, so that dispose also silences answers
        // that are already waiting.
        if (onlyWithCallbacks && !callbacks) return;
        wrap(fn);
    };
    (*it)->timer.start();
}

SoundBox::PlayPtr SoundBox::findPlay(int id) const {
    auto it = playMap.find(id);
    return it == playMap.end() ? nullptr : it->second;
}

// A sound object alone is not enough: its data must be complete, or still arriving with streaming
// allowed. After a failed download neither holds.
bool SoundBox::platformPlayable(const LoadData& ld) const {
    return ld.sound && (ld.flHasData || (ld.flDownloading && ld.allowStreaming));
}

// True implies a connection, which is why callers then use Voxbind without a further check.
bool SoundBox::backEndCanPlay(const LoadData& ld) const {
    return VoxbindConnected && !ld.vvHadError && (ld.vvHasData || (ld.vvDownloading && ld.allowStreaming));
}

std::shared_ptr<rt::SoundChannel> SoundBox::startChannel(PlayData& pd, double fromMs, int loops, bool swallowErrors) {
    // The platform takes a number of plays, so endless (0) is passed as INT_MAX.
    const int plays = loops == 0 ? INT_MAX : loops;
    if (!swallowErrors) return pd.loadData->sound->play(fromMs, plays, &pd.soundTf);
    try {
        return pd.loadData->sound->play(fromMs, plays, &pd.soundTf);
    } catch (...) {
        // A thrown error becomes null, so callers treat it like a refused channel. playReel does
        // not ask for this, and its errors reach the caller.
        return nullptr;
    }
}

void SoundBox::listen(PlayData& pd) {
    auto ch = pd.channel();
    if (!ch) return;
    rt::LifeWatch alive = life_.watch();
    // Only compared, to find the instance again; the handler does not own the channel.
    rt::SoundChannel* raw = ch.get();
    pd.channelListener = ch->listen(rt::ev::SOUND_COMPLETE, [this, alive, raw](rt::Event& e) {
        if (alive.expired()) return;
        if (mapp) mapp->handleEvent(e, [this, raw](rt::Event&) { soundCompleteHandlerGlint(raw); });
        else soundCompleteHandlerGlint(raw);
    });
}

void SoundBox::unlisten(PlayData& pd) { pd.channelListener.release(); }

// The listener goes before the stop, so that stopping cannot be taken for the sound's own end. A
// back end instance only loses its reference here; stop tells the back end beforehand.
void SoundBox::endInstance(PlayData& pd) {
    if (auto ch = pd.channel()) {
        unlisten(pd);
        ch->stop();
    }
    pd.soundRef = std::monostate{};
}

void SoundBox::reportCompletion(const PlayPtr& pd) {
    if (!pd->completionFn) return;
    // The function and the id are copied, because the instance may be gone when the timer fires.
    auto fn = pd->completionFn;
    const int id = pd->id;
    after(1, true, [fn, id] { fn(id); });
}

// ------------------------------------------------------------------ playing

void SoundBox::startPlayTimer(const PlayPtr& pd, double delayMs) {
    // Held weakly, so that an instance stopped during the delay is freed and its timer finds
    // nothing to start.
    std::weak_ptr<PlayData> weak = pd;
    after(delayMs, false, [this, weak] {
        if (auto p = weak.lock()) onPlayTimer(p);
    });
}

int SoundBox::play(const std::string& name, double delayMs, CompletionFn completion, double volume, double pan,
                   int loops, double startMs) {
    // -1 stands for no instance: switched off, an unknown name, no data on either side, or no
    // channel. The completion is not called in these cases.
    if (!enabled) return -1;
    auto it = loadMap.find(name);
    if (it == loadMap.end()) {
        say("play: no such name");
        return -1;
    }
    auto pd = std::make_shared<PlayData>();
    pd->id = PlayData::getNextId();
    // The instance shares the record, so the record outlives its removal from the registry for as
    // long as the instance needs it.
    pd->loadData = it->second;
    pd->completionFn = std::move(completion);
    pd->soundTf = rt::SoundTransform{std::max(volume, 0.0), pan};
    pd->loopCt = loops;
    pd->startMs = startMs;

    // The back end comes first; the platform is used only when the back end cannot play this sound
    // now.
    if (backEndCanPlay(*pd->loadData)) {
        playMap[pd->id] = pd;
        // Unlike on the platform, a delay of 0 starts at once.
        if (delayMs > 0) {
            pd->soundRef = PlayData::DelayMarker{};
            startPlayTimer(pd, delayMs);
        } else {
            playOnBackEnd(*pd);
        }
        return pd->id;
    }
    if (platformPlayable(*pd->loadData)) {
        // On the platform only a negative delay starts inside this call. A delay of 0 becomes a
        // timer of 1 ms, so the caller has the id before the sound starts.
        if (delayMs >= 0) {
            pd->soundRef = PlayData::DelayMarker{};
            playMap[pd->id] = pd;
            startPlayTimer(pd, delayMs == 0 ? 1 : delayMs);
            return pd->id;
        }
        auto ch = startChannel(*pd, pd->startMs, pd->loopCt, true);
        // The instance is not in the map yet, so there is nothing to take back.
        if (!ch) {
            say("play: no SoundChannel: " + name);
            return -1;
        }
        pd->soundRef = ch;
        playMap[pd->id] = pd;
        listen(*pd);
        return pd->id;
    }
    say("no sound data: " + name);
    return -1;
}

int SoundBox::playReel(std::shared_ptr<rt::Sound> sound, double delayMs, CompletionFn completion, double volume,
                       double pan, int loops, double startMs) {
    if (!enabled || !sound) return -1;
    // This record never enters the registry and lives as long as its instance. Its vv flags stay
    // false, so backEndCanPlay refuses it and it plays on the platform even while a back end is
    // connected.
    auto ld = std::make_shared<LoadData>(std::move(sound), "");
    ld->flHasData = true;
    auto pd = std::make_shared<PlayData>();
    pd->id = PlayData::getNextId();
    pd->loadData = ld;
    pd->completionFn = std::move(completion);
    pd->soundTf = rt::SoundTransform{volume, pan};
    pd->loopCt = loops;
    pd->startMs = startMs;
    if (delayMs >= 0) {
        pd->soundRef = PlayData::DelayMarker{};
        playMap[pd->id] = pd;
        startPlayTimer(pd, delayMs == 0 ? 1 : delayMs);
    } else {
        auto ch = startChannel(*pd, pd->startMs, pd->loopCt, false);
        if (!ch) {
            say("playNow: no SoundChannel");
            return -1;
        }
        pd->soundRef = ch;
        playMap[pd->id] = pd;
        listen(*pd);
    }
    say("playReel: freeid:" + std::to_string(pd->id));
    return pd->id;
}

void SoundBox::onPlayTimer(const PlayPtr& pd) {
    if (!pd->waiting()) return;  // stopped, or unloaded, meanwhile
    if (pd->paused) {
        // A later resume starts it.
        pd->soundRef = std::monostate{};
        return;
    }
    // The side is chosen anew, because the connection or the loading may have changed during the
    // delay.
    if (backEndCanPlay(*pd->loadData)) {
        playOnBackEnd(*pd);
        return;
    }
    if (!platformPlayable(*pd->loadData)) return;  // stays registered until stopped or unloaded
    auto ch = startChannel(*pd, pd->startMs, pd->loopCt, true);
    if (!ch) {
        say("onPlayTimer: no SoundChannel: " + pd->loadData->name);
        pd->soundRef = std::monostate{};
        // Removed before the completion runs, so the id is already free of its instance there.
        // Unlike a failure inside play, the caller holds an id by now and must hear that it ended.
        playMap.erase(pd->id);
        if (pd->completionFn) pd->completionFn(pd->id);
        return;
    }
    pd->soundRef = ch;
    listen(*pd);
}

void SoundBox::soundCompleteHandlerGlint(rt::SoundChannel* channel) {
    // This shared pointer keeps the instance alive after it is erased from the map, while its
    // completion is called.
    PlayPtr found;
    for (auto& [id, pd] : playMap)
        if (auto ch = pd->channel(); ch && ch.get() == channel) {
            found = pd;
            break;
        }
    if (!found) {
        say("soundCompleteHandlerGlint: no PlayData");
        return;
    }
    // The instance is fully taken down before its completion runs, so the completion may start or
    // stop sounds, and so change the map.
    unlisten(*found);
    found->soundRef = std::monostate{};
    playMap.erase(found->id);
    if (found->completionFn) found->completionFn(found->id);
}

void SoundBox::soundCompleteHandlerVoxbind(int id) {
    auto pd = findPlay(id);
    if (!pd) {
        say("soundCompleteHandlerVoxbind: no PlayData");
        return;
    }
    // As on the platform, the map entry goes before the completion is called.
    pd->soundRef = std::monostate{};
    playMap.erase(id);
    if (pd->completionFn) pd->completionFn(id);
}

// ------------------------------------------------------------------ stopping

void SoundBox::stop(int id) {
    auto pd = findPlay(id);
    if (!pd) {
        say("stop: no such id: " + std::to_string(id));
        return;
    }
    // Must come before endInstance, which clears the reference that tells where the instance
    // plays. A stopped instance does not report a completion.
    if (pd->onBackEnd() && VoxbindConnected) Voxbind->stopSound(id);
    endInstance(*pd);
    playMap.erase(id);
}

void SoundBox::stopAll() {
    if (VoxbindConnected) Voxbind->stopAllSounds();
    for (auto& [id, pd] : playMap) {
        // The channels are only let go of here, and the mixer stops them at the end. With the
        // listeners released first, none of them reports a completion.
        unlisten(*pd);
        pd->soundRef = std::monostate{};
    }
    playMap.clear();
    rt::SoundMixer::stopAll();
}

void SoundBox::pause(int id) {
    auto pd = findPlay(id);
    if (!pd) {
        say("pause: no such id: " + std::to_string(id));
        return;
    }
    if (pd->paused) return;
    pd->paused = true;
    if (pd->onBackEnd()) {
        // It keeps its id as its reference.
        if (VoxbindConnected) Voxbind->pauseSound(id);
        return;
    }
    if (auto ch = pd->channel()) {
        // The platform side pauses by remembering the position and ending the channel; resume
        // starts a new one. The position must be read before the stop.
        pd->lastPos = ch->position();
        unlisten(*pd);
        ch->stop();
        pd->soundRef = std::monostate{};
    }
    // A waiting instance only keeps the mark.
}

void SoundBox::resume(int id) {
    auto pd = findPlay(id);
    if (!pd || !pd->paused) return;
    pd->paused = false;
    if (pd->onBackEnd()) {
        if (VoxbindConnected) Voxbind->resumeSound(id);
        return;
    }
    if (!std::holds_alternative<std::monostate>(pd->soundRef)) return;  // still waiting: its timer starts it

    // With endless loops (0) the sound starts over from startMs; only a single play goes on from
    // where it was paused.
    int loops = pd->loopCt;
    double from = pd->startMs;
    if (pd->loopCt == 1) {
        from = pd->lastPos;
    } else if (pd->loopCt > 1) {
        const double length = pd->loadData->sound ? pd->loadData->sound->length() : 0;
        // Plays already begun count as used up. With a length of 1000, 3 plays and a pause at
        // 1500, ceil(1.5) is 2, so 1 play is left and starts from startMs. Paused at 2500, 3 are
        // used and the instance ends. Without a known length none counts as used.
        const double begun = length > 0 ? std::ceil(pd->lastPos / length) : 0;
        const double left = pd->loopCt - begun;
        if (left < 1) {
            playMap.erase(id);
            reportCompletion(pd);
            return;
        }
        // Stored, so that a second pause counts from the plays the new channel was given.
        pd->loopCt = static_cast<int>(left);
        loops = pd->loopCt;
    }
    auto ch = pd->loadData->sound ? startChannel(*pd, from, loops, true) : nullptr;
    // Without a sound or a channel the instance cannot go on: it leaves the map and its completion
    // follows by timer.
    if (!ch) {
        say("resume: no SoundChannel on id: " + std::to_string(id));
        playMap.erase(id);
        reportCompletion(pd);
        return;
    }
    pd->soundRef = ch;
    listen(*pd);
}

// ------------------------------------------------------------------ registry

bool SoundBox::isLoaded(const std::string& name) const { return loadMap.count(name) > 0; }

void SoundBox::loadSound(const std::string& name, std::shared_ptr<rt::Sound> sound, const std::string&) {
    auto it = loadMap.find(name);
    // Registering the same sound again does nothing; a different one under a taken name is refused
    // with a trace, and the first stays.
    if (it != loadMap.end()) {
        if (sound != it->second->sound) say("loadSound: must unload sound first:" + name);
        return;
    }
    if (!sound) return;
    auto ld = std::make_shared<LoadData>(std::move(sound), name);
    ld->flHasData = true;
    loadMap[name] = ld;
    // Without a connection this waits: onConnStatus hands the sound over when one comes.
    if (VoxbindConnected) backEndLoad(ld);
}

void SoundBox::loadSoundUrl(const std::string& name, const std::string& url, const std::string& backEndUrl,
                            LoadFn loadFn, bool noBackEndCopy) {
    // A taken name is left alone, even if its download is still running or has failed; it must be
    // unloaded before it can be loaded again.
    if (loadMap.count(name)) return;
    std::optional<std::string> fl, vv;
    if (!url.empty()) fl = url;
    if (!backEndUrl.empty()) vv = backEndUrl;
    if (VoxbindConnected && (vv || (fl && !noBackEndCopy))) {
        // With "a/snd.mp3" and no back end URL this tries "a/snd.mce". If nothing can be derived,
        // the platform download below is used instead.
        if (!vv) vv = backEndUrlFor(*fl);
        if (vv) {
            // The back end alone loads it; the platform downloads it only if
            // the back end fails or goes away.
            auto ld = std::make_shared<LoadData>(nullptr, name, fl, vv, std::move(loadFn));
            ld->allowStreaming = true;
            ld->nomce = noBackEndCopy;
            // Registered before the load starts, because onVoxbindDownload accepts answers only
            // for a registered record.
            loadMap[name] = ld;
            backEndLoadUrl(ld);
            return;
        }
    }
    // A back end URL alone, without a connection, registers nothing: there is no side that could
    // load it.
    if (!fl) return;
    auto ld = std::make_shared<LoadData>(nullptr, name, fl, vv, std::move(loadFn));
    ld->allowStreaming = true;
    ld->nomce = noBackEndCopy;
    loadMap[name] = ld;
    startPlatformDownload(ld);
}

void SoundBox::startPlatformDownload(const LoadPtr& ld) {
    ld->flDownloading = true;
    const std::string url = ld->flUrl.value_or("");
    if (mapp) {
        // The counter makes each request's id its own, even for the same URL: "snd.mp3" with the
        // counter at 7 gives "snd.mp37". Closing one request then does not name another.
        ld->remoteID = url + std::to_string(uniqueID++);
        auto loader = RemoteFileLoader::of(mapp);
        if (!loader) {
            say("loadSoundUrl: no file loader for " + url);
            ld->flDownloading = false;
            return;
        }
        auto item = loader->createItem(ld->remoteID, url, std::nullopt);
        item->setPriority(true);
        item->setFileType(RemoteFileLoader::kFileTypeSound);
        rt::LifeWatch alive = life_.watch();
        std::weak_ptr<LoadData> weak = ld;
        auto loading = loader->getItemNow(item, [this, alive, weak](const std::string&, const Asset& value) {
            auto record = weak.lock();
            if (alive.expired() || !record) return;
            onRemoteDownload(record, value.asSound());
        });
        // The object the download fills can play while it streams. It is the
        // request's loading object, which is its single-file loader's.
        if (!loading && item->getNimbrelLoader()) loading = item->getNimbrelLoader()->getLoader();
        if (auto sound = std::dynamic_pointer_cast<rt::Sound>(loading)) {
            // A sound already in the record is kept, since instances may be playing from it.
            if (!ld->sound) ld->sound = sound;
        }
        return;
    }
    auto sound = rt::Sound::create();
    // Stored before the load starts, because onPlatformLoadEnd finds the record by this very
    // object.
    ld->sound = sound;
    rt::LifeWatch alive = life_.watch();
    ld->completeListener = sound->listen(rt::ev::COMPLETE, [this, alive](rt::Event& e) {
        if (!alive.expired()) onPlatformLoadEnd(e.currentTarget(), true);
    });
    ld->ioErrorListener = sound->listen(rt::ev::IO_ERROR, [this, alive](rt::Event& e) {
        if (!alive.expired()) onPlatformLoadEnd(e.currentTarget(), false);
    });
    try {
        sound->load(url);
    } catch (const std::exception& e) {
        say(std::string("loadSoundUrl: ") + e.what());
        // The attempt ends here: the listeners go and the flag is cleared, while the record stays
        // registered under its name.
        removeLoadListeners(*ld);
        ld->flDownloading = false;
    }
}

void SoundBox::onRemoteDownload(const LoadPtr& ld, const std::shared_ptr<rt::Sound>& sound) {
    ld->flDownloading = false;
    if (sound) {
        // The object that was filled while streaming stays in place; the delivered one is taken
        // only if there was none.
        if (!ld->sound) ld->sound = sound;
        ld->flHasData = true;
        if (ld->vvHasData) say("NOTE: downloaded twice for: " + ld->name);
        if (ld->loadUrlFn) ld->loadUrlFn(ld->name, true, false);
    } else if (ld->loadUrlFn) {
        ld->loadUrlFn(ld->name, false, false);
    }
}

void SoundBox::onPlatformLoadEnd(rt::EventDispatcher* target, bool ok) {
    LoadPtr ld;
    // The event names only its sound object, so the record is searched by identity. A sound
    // unloaded meanwhile has no record, and its event is ignored.
    for (auto& [name, record] : loadMap)
        if (record->sound && static_cast<rt::EventDispatcher*>(record->sound.get()) == target) {
            ld = record;
            break;
        }
    if (!ld) return;
    removeLoadListeners(*ld);
    if (ok) {
        onRemoteDownload(ld, ld->sound);
        return;
    }
    say("glintDownload: ioerror");
    ld->flDownloading = false;
    if (ld->loadUrlFn) ld->loadUrlFn(ld->name, false, false);
}

void SoundBox::removeLoadListeners(LoadData& ld) {
    ld.completeListener.release();
    ld.ioErrorListener.release();
}

void SoundBox::abandonDownload(LoadData& ld) {
    // Does nothing unless a platform download is running, so it can be called for any record being
    // dropped.
    if (!ld.flDownloading) return;
    ld.flDownloading = false;
    if (mapp) {
        if (auto loader = mapp->m_fileLoader()) loader->close(ld.remoteID);
        return;
    }
    removeLoadListeners(ld);
    if (ld.sound) {
        try {
            // An error from close is swallowed, so that the unloading that led here is carried
            // through.
            ld.sound->close();
        } catch (...) {
        }
    }
}

void SoundBox::unload(const std::string& name) {
    auto it = loadMap.find(name);
    if (it == loadMap.end()) {
        say("unload: not found: " + name);
        return;
    }
    // Keeps the record alive after it leaves the registry, for the steps below. Instances are
    // matched by this pointer.
    LoadPtr ld = it->second;
    for (auto p = playMap.begin(); p != playMap.end();) {
        if (p->second->loadData == ld) {
            endInstance(*p->second);
            p = playMap.erase(p);
        } else {
            ++p;
        }
    }
    loadMap.erase(it);
    if (backEndCanPlay(*ld)) Voxbind->unloadSound(name);
    else abandonDownload(*ld);
}

void SoundBox::unloadAllSounds(const std::vector<std::string>& keep) {
    auto kept = [&](const std::string& n) { return std::find(keep.begin(), keep.end(), n) != keep.end(); };
    for (auto p = playMap.begin(); p != playMap.end();) {
        // Instances go by their sound's name. Those of playReel have an empty name, so they end
        // too unless the list contains an empty string.
        if (!kept(p->second->loadData->name)) {
            endInstance(*p->second);
            p = playMap.erase(p);
        } else {
            ++p;
        }
    }
    bool removed = false;
    for (auto it = loadMap.begin(); it != loadMap.end();) {
        if (!kept(it->first)) {
            LoadPtr ld = it->second;
            it = loadMap.erase(it);
            abandonDownload(*ld);
            removed = true;
        } else {
            ++it;
        }
    }
    // The back end gets one call with the names to keep instead of one call per sound, and none if
    // nothing was removed.
    if (removed && VoxbindConnected) Voxbind->unloadAllSounds(keep);
}

// ------------------------------------------------------------------ volumes

void SoundBox::setVol(int id, double volume) {
    auto pd = findPlay(id);
    if (!pd) return;
    volume = std::max(volume, 0.0);
    if (volume == pd->soundTf.volume) return;
    // Stored in every state, so an instance that is waiting or paused starts with the new volume
    // later.
    pd->soundTf.volume = volume;
    if (auto ch = pd->channel()) ch->setSoundTransform(pd->soundTf);
    else if (pd->onBackEnd() && VoxbindConnected) Voxbind->setSoundVolume(id, volume);
}

// An unknown id answers 0, the same as a silent instance.
double SoundBox::getVol(int id) const {
    auto pd = findPlay(id);
    return pd ? pd->soundTf.volume : 0;
}

void SoundBox::setPan(int id, double pan) {
    auto pd = findPlay(id);
    if (!pd || pan == pd->soundTf.pan) return;
    // Stored as given: unlike the volume, the pan is not limited here.
    pd->soundTf.pan = pan;
    if (auto ch = pd->channel()) ch->setSoundTransform(pd->soundTf);
    else if (pd->onBackEnd() && VoxbindConnected) Voxbind->setSoundPanning(id, pan);
}

// The platform's mixer is the one place where the global volume is kept; the player has no copy.
double SoundBox::getVolGlobal() const { return rt::SoundMixer::soundTransform().volume; }

void SoundBox::setVolGlobal(double volume) {
    volume = std::clamp(volume, 0.0, 1.0);
    // The whole transform is read and written back with only its volume changed, so the global pan
    // survives. Global volume is held to 0 to 1, while setVol has no upper limit.
    rt::SoundTransform global = rt::SoundMixer::soundTransform();
    if (volume == global.volume) return;
    global.volume = volume;
    rt::SoundMixer::setSoundTransform(global);
    if (VoxbindConnected) Voxbind->setGlobalVolume(volume);
}

// ------------------------------------------------------------------ queries

void SoundBox::getLength(const std::string& name, NameValueFn fn) {
    auto it = loadMap.find(name);
    if (it != loadMap.end() && backEndCanPlay(*it->second)) {
        // The back end's 0 means no length.
        // The answer may come after this player is gone: it holds nothing of it.
        Voxbind->getSoundLength(name, [app = mapp, fn = std::move(fn)](const std::string& n, double ms) {
            if (!fn) return;
            try {
                // 0 is passed on as -1, the value the platform path also gives when it has no
                // data; 1500 stays 1500.
                fn(n, ms == 0 ? -1 : ms);
            } catch (...) {
                // Without an application the error goes back to the back end that called.
                if (!app) throw;
                app->handleError(std::current_exception());
            }
        });
        return;
    }
    double value = -1;
    if (it != loadMap.end() && it->second->sound && (it->second->flHasData || it->second->flDownloading))
        value = it->second->sound->length();
    else say("getLength: no data: " + name);
    // Sent by timer, so the answer never comes inside the asking call, just as with the back end.
    after(1, true, [fn = std::move(fn), name, value] {
        if (fn) fn(name, value);
    });
}

void SoundBox::getLoaded(const std::string& name, NameValueFn fn) {
    auto it = loadMap.find(name);
    if (it != loadMap.end() && backEndCanPlay(*it->second)) {
        Voxbind->getSoundLoaded(name, std::move(fn));
        return;
    }
    double value = -1;
    if (it != loadMap.end() && it->second->sound && (it->second->flHasData || it->second->flDownloading)) {
        const double total = it->second->sound->bytesTotal();
        // A fraction from 0 to 1: 30000 of 120000 bytes gives 0.25. While the total is unknown (0)
        // the answer is 0, which avoids a division by zero.
        value = total > 0 ? it->second->sound->bytesLoaded() / total : 0;
    } else {
        say("getLoaded: no data: " + name);
    }
    after(1, true, [fn = std::move(fn), name, value] {
        if (fn) fn(name, value);
    });
}

void SoundBox::getPosition(int id, PositionFn fn) {
    double value = -1;
    if (auto pd = findPlay(id)) {
        if (pd->onBackEnd() && VoxbindConnected) {
            Voxbind->getSoundPosition(id, std::move(fn));
            return;
        }
        // A playing channel answers its live position, and a waiting or paused instance the last
        // one kept, 0 if it never played. An unknown id gives -1, as does a back end instance
        // without a connection.
        if (auto ch = pd->channel()) value = ch->position();
        else if (pd->onBackEnd()) value = -1;
        else value = pd->lastPos;
    }
    after(1, true, [fn = std::move(fn), id, value] {
        if (fn) fn(id, value);
    });
}

void SoundBox::getLatency(LatencyFn fn) {
    if (VoxbindConnected) {
        Voxbind->getPlaybackLatency(std::move(fn));
        return;
    }
    // Without a back end nothing is measured; the answer is a fixed number of milliseconds.
    after(1, true, [fn = std::move(fn)] {
        if (fn) fn(kGlintAudioLatencyMS);
    });
}
