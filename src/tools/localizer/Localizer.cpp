/*
 * Fills one table of keyed strings from text files and answers lookups from it. A load runs
 * through requestText, which hands the text to onGlobalsLoaded or onMainLoaded; both parse it into
 * the same table with parseTextFile and store. When globals are wanted they load first, and their
 * handler then starts the main file. m_isReady is false while a load runs, and loadFile refuses to
 * start until it is true again.
 */
#include "tools/localizer/Localizer.h"

#include "mKit/mApp.h"
#include "platform/core/Log.h"
#include "platform/base/Utf8.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/localizer/StringFileParser.h"

namespace {
std::string& supportAddress() {
    static std::string address;
    return address;
}
}  // namespace

void Localizer::setSupportEmail(std::string address) { supportAddress() = std::move(address); }
const std::string& Localizer::supportEmail() { return supportAddress(); }

std::vector<std::string> Localizer::knownServerTexts() {
    // The line is built on each call, so a support address set later is still matched.
    const std::string lastLine =
        "If you think this is incorrect, please send a message to " + supportEmail() + ".";
    // The order is part of the contract: translateServerMessage derives the key from the position,
    // so the fifth text belongs to "ServerMessage5". Inserting a text in the middle would shift
    // the keys of all that follow.
    return {
        "Unable to send abuse report. Your abuse reporting privileges have been revoked.",
        "Unable to send abuse report. You have sent too many abuse reports this session.",
        "Unable to send abuse report. You did not provide an email address.",
        "Unable to send abuse report. Apparently no chat messages have been stored.",
        "Your abuse report has been logged along with recent chat messages and will be investigated.",
        "Unable to send abuse report. Unable to find chat backlog.",
        "You have been kicked off of this system.\nYou will be disconnected in five seconds.\n" + lastLine,
        "You have been squelched, which means that you will no longer be able to chat.\n" + lastLine,
        "You have been un-squelched, which means that you will again be able to chat.",
        "Error: You can't leave a group because you aren't a member of a group.",
    };
}

Localizer::Localizer(std::optional<std::string> path, std::optional<std::string> file, Callback callback, mApp* app,
                     bool quotedForm, std::string lang, bool loadGlobalsFirst, int version,
                     std::optional<std::string> cacheId, Vars vars, bool useDictionary)
    : m_javaFmt(quotedForm), m_app(app), m_version(version), mVars(std::move(vars)) {
    // Whether mData exists decides for good which of the two tables store and lookup use.
    if (useDictionary) mData.emplace();
    // Giving a cache id both names the request and turns the disk cache on; otherwise the file
    // name serves as the id and nothing is cached.
    if (cacheId) {
        mUniqueId = *cacheId;
        mCache = true;
    } else {
        mUniqueId = file.value_or("");
        mCache = false;
    }
    // The path must end in a slash before the file name is appended: "text/en" and "main.txt" give
    // "text/en/main.txt".
    if (path && (path->empty() || path->back() != '/')) *path += '/';
    if (file) m_nextFile = path ? *path + *file : *file;
    m_callback = std::move(callback);

    // m_nextFile and m_callback are set before this point because onGlobalsLoaded reads them to go
    // on with the main file.
    if (path && loadGlobalsFirst) loadGlobals(*path, lang);
    else if (m_nextFile) startLoad(*m_nextFile, m_callback);
}

Localizer::~Localizer() = default;

void Localizer::trace(const std::string& text) {
    if (m_app) m_app->mTrace(mApp::kTraceVerbose, text);
}

void Localizer::guarded(const std::function<void()>& fn) {
    if (m_app) m_app->runGuarded(fn);
    else fn();
}

// ------------------------------------------------------------------ loads

void Localizer::loadFile(const std::string& path, Callback callback) {
    // A call during a running load is refused, and its callback is dropped without being called.
    if (!m_isReady) {
        trace("Failed to wait for previous file to load");
        return;
    }
    startLoad(path, std::move(callback));
}

// Skips the readiness check of loadFile, so the constructor can start the first load with it.
// Every main file is requested under the same mUniqueId.
void Localizer::startLoad(const std::string& file, Callback callback) {
    m_filename = file;
    m_callback = std::move(callback);
    m_isReady = false;
    requestText(mUniqueId, file, mVars, mCache, &Localizer::onMainLoaded);
}

void Localizer::requestText(const std::string& id, const std::string& file, Vars vars, bool useCache,
                            void (Localizer::*onLoaded)(const std::string*)) {
    if (!m_app) return;
    auto loader = RemoteFileLoader::of(m_app);
    if (!loader) {
        rt::Log::line("Localizer: no file loader for " + file);
        return;
    }
    auto item = loader->createItem(id, file, std::move(vars));
    // The type must be set before getItemNow, which throws for an item of type 0.
    item->setFileType(RemoteFileLoader::kFileTypeText);
    item->setUseCache(useCache);
    // The load can outlast this object, so the answer tests the watch before it touches any
    // member.
    rt::LifeWatch alive = life_.watch();
    loader->getItemNow(item, [this, alive, onLoaded](const std::string&, const Asset& value) {
        if (!alive.expired()) (this->*onLoaded)(value.asText());
    });
}

void Localizer::onMainLoaded(const std::string* text) {
    // An empty file counts as a failed load, just like a null text.
    if (text && !text->empty()) {
        rt::Log::line("RemoteFileLoader Localizer.loadFileCB successful");
        const std::string copy = *text;
        guarded([&] {
            parseTextFile(copy);
            // Ready is set before the callback runs, so that the callback may itself call
            // loadFile.
            m_isReady = true;
            if (m_callback) {
                auto cb = m_callback;  // the callback may load again and replace it
                cb(true);
            }
        });
        return;
    }
    rt::Log::line("RemoteFileLoader Localizer.loadFileCB failed");
    trace("ERROR: Failed to load localized string data.");
    // The member is cleared before the call, not after it, so a callback stored by a new load from
    // inside is not wiped.
    Callback cb = std::move(m_callback);
    m_callback = nullptr;
    if (cb) guarded([&] { cb(false); });
}

void Localizer::loadGlobals(const std::string& path, const std::string& lang) {
    const std::u32string chars = rt::utf8::decode(path);
    // The search starts at the second-last character to step over the closing slash and find the
    // parent folder. "text/en/" has 8 characters, so it starts at 6 and finds the slash at 4; with
    // the language "en" the file is "text/globals.en.txt". For "en/" no slash is found and the
    // folder stays empty. Positions count characters, not bytes, which is why the path is decoded
    // first.
    const int cut = StringUtil::reverseIndexOf(path, "/", static_cast<int>(chars.size()) - 2);
    const std::string folder = cut < 0 ? std::string() : rt::utf8::encode(chars.substr(0, cut + 1));
    const std::string file = folder + "globals." + lang + ".txt";
    m_isReady = false;
    rt::Value vars = rt::Value::object();
    vars["ver"] = m_version;
    // The globals have a fixed id of their own and bypass the disk cache; the version travels as
    // the "ver" variable.
    requestText("Localizer.loadGlobals", file, std::move(vars), false, &Localizer::onGlobalsLoaded);
}

void Localizer::onGlobalsLoaded(const std::string* text) {
    const bool ok = text && !text->empty();
    const std::string copy = ok ? *text : std::string();
    guarded([&] {
        if (ok) {
            rt::Log::line("RemoteFileLoader Localizer.loadGlobalsCB successful");
            parseTextFile(copy);
        } else {
            rt::Log::line("RemoteFileLoader Localizer.loadGlobalsCB failed");
            trace("ERROR: Failed to load global localized string data.");
        }
        // Main entries replace globals of the same key, and a failed globals
        // file only loses its own entries.
        m_isReady = true;
        // loadFile would refuse if m_isReady were not set just before. The callback is passed on
        // as a copy and is called when the main file is done.
        if (m_nextFile) loadFile(*m_nextFile, m_callback);
    });
}

// ------------------------------------------------------------------ table

void Localizer::store(const std::string& key, const std::string& value) {
    // A key stored twice keeps the later value, within one file as well as across files.
    if (mData) (*mData)[key] = value;
    else table_[key] = value;
}

void Localizer::parseTextFile(const std::string& text) {
    StringFileParser::parse(text, m_javaFmt, [this](const std::string& k, const std::string& v) { store(k, v); });
}

// Gives the stored text as it is, without filling in parameters or tracing a missing key. In
// dictionary mode it finds nothing, whatever the key.
Localizer::Text Localizer::operator[](const std::string& key) const {
    if (mData) return std::nullopt;
    auto it = table_.find(key);
    if (it == table_.end()) return std::nullopt;
    return it->second;
}

void Localizer::iterateAll(const std::function<void(const std::string&)>& fn) const {
    if (!mData || !fn) return;
    // The keys are copied first, so fn may add entries to the table without disturbing the walk.
    std::vector<std::string> keys;
    keys.reserve(mData->size());
    for (auto& [k, v] : *mData) keys.push_back(k);
    for (auto& k : keys) fn(k);
}

// The search uses key, while asPassed only appears in the trace, so the message shows the caller's
// own spelling.
Localizer::Text Localizer::lookup(const std::string& key, const std::string& asPassed,
                                  const std::vector<std::string>& args) {
    const auto& map = mData ? *mData : table_;
    auto it = map.find(key);
    if (it == map.end()) {
        if (!m_missingStringOK) trace("Error: Could not localize string " + asPassed);
        return std::nullopt;
    }
    return StringUtil::replaceParams(it->second, args);
}

Localizer::Text Localizer::getError(int code) { return get(std::string(SERVER_ERROR) + std::to_string(code)); }

Localizer::Text Localizer::translateServerMessage(const std::string& text) {
    const std::string marker = kServerTextMarker;
    if (!text.starts_with(marker)) return std::nullopt;
    const std::string_view rest = std::string_view(text).substr(marker.size());
    const auto known = knownServerTexts();
    for (size_t i = 0; i < known.size(); ++i) {
        // Only the beginning has to match, so a message with more text behind a known sentence is
        // still recognised; the translation then replaces the whole message.
        if (!rest.starts_with(known[i])) continue;
        // A missing or empty translation does not end the search; if no other text matches, the
        // caller gets nothing.
        if (auto t = get("ServerMessage" + std::to_string(i + 1)); t && !t->empty()) return t;
    }
    return std::nullopt;
}
