#pragma once
// Localizer: the table of the game's visible texts. It loads one string file
// (see StringFileParser.h for the format) through the application's remote
// file loader, keeps its texts by key and answers lookups, filling the
// placeholders "{0}", "{1}", ... from the arguments.
//
//   Localizer strings("", "hp.en.txt?ver=3", [](bool ok) { ... }, app, true);
//   auto title = strings.get("IDS_TITLE");                // nullopt when missing
//   auto line = strings.get("IDS_SCORE", name, points);   // "{0} has {1}"
//
// The load completes in a later event of the runtime. A failed main load
// calls back with false once and leaves the localizer busy for good: later
// loadFile calls are refused. A missing key gives nullopt and a verbose
// trace (unless missingStringOK is set); callers fall back to their own
// texts.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/LifeToken.h"
#include "platform/services/Value.h"
#include "tools/miscutil/StringUtil.h"

class mApp;

class Localizer {
public:
    using Callback = std::function<void(bool ok)>;
    using Text = std::optional<std::string>;
    // Query variables of the main file's request: an object of name to text.
    using Vars = std::optional<rt::Value>;

    // --- server error codes (keys for getError) ---
    enum ServerError : int {
        AUTHENTICATION_FAILED = 0, CANNOT_JOIN_BOOTED_TABLE, DISPLAY_NAME_MISMATCH, DUPLICATE_SIGNIN,
        NO_USER_CONNECTION_MESSAGE, USER_INFO_DATABASE_ERROR, GUEST_ACCESS_FORBIDDEN, GUEST_ONLY_TABLE,
        TABLE_DOES_NOT_EXIST, INVALID_PASSWORD, USER_BOOTED, UNABLE_TO_ADD_GUEST, UNABLE_TO_ADD_TO_USER_QUEUE,
        UNABLE_TO_CONNECT, INVALID_GAME_NAME, BAD_CLIENT_VERSION
    };
    // --- system string ids (integer keys for get) ---
    enum SystemString : int {
        FATAL_ERROR = 5000, ERROR_FROM_SERVER, NETWORK_ERROR, CONNECTION_CLOSED, USER_NOT_AUTHORIZED,
        SYSTEM_MESSAGE, NETWORK_ERROR_S, N_PERSON_IN_LOBBY, N_PEOPLE_IN_LOBBY, NO_ROOM_NAME,
        NO_ROOM_DESCRIPTION, S_ROOM, COULD_NOT_CONNECT_RETRYING, CONNECTING_TO_SERVER, NO_ROOM_KEY,
        PRESS_OK_TO_RECONNECT, LOADING_THEME_N_PERCENT, TIME_ELAPSED, NUMBER_OF_PLAYERS, BEST_PLAYER_SCORE,
        AVERAGE_PLAYER_SCORE, YOUR_SCORE, TIME_REMAINING_1, TIME_REMAINING_N, NEW_THEME_AVAILABLE,
        ENABLE_SOUND, DISABLE_SOUND, GAME_WILL_EXIT, THEME_BUBBLE_TITLE, THEME_BUBBLE_TEXT, ROOM_NAME,
        JOIN_ROOM, LEFT_ROOM, YES, NO, CANCEL, OK
    };
    static constexpr int SYSTEM_STRING_START = 5000;
    static constexpr int MAX_SYSTEM_STRINGS = 200;
    static constexpr const char* SERVER_ERROR = "ServerError";
    // The marker before a server text that translateServerMessage translates.
    static constexpr const char* kServerTextMarker = "~!$";

    // The maker's support address at the end of server texts 7 and 8. It must
    // equal what the game server sends for those texts to be recognised.
    static void setSupportEmail(std::string address);
    static const std::string& supportEmail();
    // The known server texts, in order; text i (from 1) is translated by the
    // key "ServerMessage" followed by i.
    static std::vector<std::string> knownServerTexts();

    // Starts loading at once: the globals file first when there is a path and
    // loadGlobals is set, else the main file (path + file, or the file alone
    // without a path). Without a cacheId the request id is the file and the
    // cache is not asked for; with one, the request id is the cacheId and the
    // cache is asked for. With neither path nor file nothing loads and the
    // callback is never called. The application may be null for a table that
    // is only filled by parseTextFile.
    Localizer(std::optional<std::string> path, std::optional<std::string> file, Callback callback, mApp* app,
              bool quotedForm = false, std::string lang = "en", bool loadGlobals = false, int version = 3,
              std::optional<std::string> cacheId = std::nullopt, Vars vars = std::nullopt,
              bool useDictionary = false);
    ~Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    // Loads another file into the same table with the constructor's request
    // id, variables and cache choice. Refused (only a trace, no callback)
    // while a load runs and after a failed main load.
    void loadFile(const std::string& path, Callback callback);

    // The text of the key with its placeholders filled, or nullopt. An
    // integer key n stands for the key "String" followed by n.
    template <class... A>
    Text get(const std::string& key, const A&... args) {
        return lookup(key, key, {StringUtil::toText(args)...});
    }
    template <class... A>
    Text get(const char* key, const A&... args) {
        return get(std::string(key ? key : "null"), args...);
    }
    template <class... A>
    Text get(int key, const A&... args) {
        return lookup("String" + std::to_string(key), std::to_string(key), {StringUtil::toText(args)...});
    }
    Text getWithArgs(const std::string& key, const std::vector<std::string>& args) { return lookup(key, key, args); }

    // get of "ServerError" followed by the code.
    Text getError(int code);
    // The translation of a known server text (one that begins with the
    // marker), or nullopt.
    Text translateServerMessage(const std::string& text);

    // Parses a text in this localizer's form into its table.
    void parseTextFile(const std::string& text);
    // fn(key) for each key of the dictionary; nothing outside dictionary mode.
    void iterateAll(const std::function<void(const std::string&)>& fn) const;
    // Switches the trace for missing keys off (true) or on.
    void missingStringOK(bool ok) { m_missingStringOK = ok; }
    // The stored text, without placeholders filled and without a trace;
    // nothing in dictionary mode.
    Text operator[](const std::string& key) const;

    // No load under way and the last main load did not fail.
    bool isReady() const { return m_isReady; }
    // The file of the latest load.
    const std::string& filename() const { return m_filename; }

private:
    Text lookup(const std::string& key, const std::string& asPassed, const std::vector<std::string>& args);
    void store(const std::string& key, const std::string& value);
    void startLoad(const std::string& file, Callback callback);
    void loadGlobals(const std::string& path, const std::string& lang);
    // Asks the application's file loader for a text file; the answer goes
    // to onLoaded unless this localizer is gone by then.
    void requestText(const std::string& id, const std::string& file, Vars vars, bool useCache,
                     void (Localizer::*onLoaded)(const std::string*));
    void onMainLoaded(const std::string* text);
    void onGlobalsLoaded(const std::string* text);
    void trace(const std::string& text);
    void guarded(const std::function<void()>& fn);

    Callback m_callback;
    std::optional<std::string> m_nextFile;
    std::string m_filename;
    bool m_isReady = false;
    bool m_javaFmt = false;
    mApp* m_app = nullptr;
    int m_version = 3;
    bool m_missingStringOK = false;
    std::string mUniqueId;
    bool mCache = false;
    std::optional<std::unordered_map<std::string, std::string>> mData;
    Vars mVars;

    // The table outside dictionary mode.
    std::unordered_map<std::string, std::string> table_;
    // Loader answers after this localizer is gone are dropped.
    rt::LifeToken life_;  // watched by callbacks that may come after this is gone
};
