#pragma once
// What the player-list dialog asks of the application, and all it may ask:
// the dialog never sees the application class. The shell implements it;
// the dialog's tests implement it with a recording double.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
class TextField;
}  // namespace rt
class mButton;

class playerGetterCallbackHandler {
public:
    virtual ~playerGetterCallbackHandler() = default;
    // The name to select when the list opens.
    virtual std::string getPreviousPlayer() = 0;
    // The player names in their order, a fresh list the dialog may change.
    virtual std::vector<std::string> getPlayerList() = 0;
    // The user chose this player; none: the dialog closed without one.
    virtual void playerNameSelected(const std::optional<std::string>& name) = 0;
    // Drops the saved values of a deleted player.
    virtual void removePlayerStats(const std::string& name) = 0;
    // Stores the list after an add or a delete.
    virtual void setPlayerList(const std::vector<std::string>& names) = 0;
    // Renames a player and moves its values.
    virtual void renamePlayer(const std::string& oldName, const std::string& newName) = 0;
    // The rename or first-name box was cancelled.
    virtual void renameCancelled() = 0;
    // A new clip by base name (the shell picks the phone and mobile forms).
    virtual std::shared_ptr<rt::DisplayObject> getArtAsset(const std::string& name) = 0;
    // Text lookups: none or false when the key is missing.
    virtual std::optional<std::string> localizeString(const std::string& key,
                                                      const std::vector<std::string>& args = {}) = 0;
    virtual bool localizeButton(mButton* button, const std::string& key, const std::vector<std::string>& args = {}) = 0;
    virtual bool localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args = {}) = 0;
    // The keyboard art's horizontal scale; 1 leaves it unscaled.
    virtual double getKeyboardScale() = 0;
};
