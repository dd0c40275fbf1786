#pragma once
// What the code expects of each main-art symbol, as tables: the children it
// finds by name on frame 1 and their kinds, the registration keys of text
// fields, which fields break lines, the labels in their order, and the
// children that may be missing or must be absent. Each screen adds its own
// table (a function giving a ContractTable) and lists it in mainArtTables().
// The factory registers text fields from these tables; the checker holds a
// built movie against them.
#include <string>
#include <vector>

namespace mainart {

enum class ChildKind { Text, Button, Holder, Clip, Drawing };
const char* kindName(ChildKind k);

enum class Presence { Required, Optional, Forbidden };

struct ChildContract {
    // The instance name, or a path through clips ("winDlg_mc.farm_mBtn").
    std::string path;
    ChildKind kind = ChildKind::Clip;
    // Text fields: the registration key the art carries ("" for none).
    std::string key;
    // Text fields: whether the text breaks lines.
    bool multiline = false;
    Presence presence = Presence::Required;
};

struct SymbolContract {
    std::string name;
    std::vector<ChildContract> children;
    // Labels that the code plays or waits for, in timeline order.
    std::vector<std::string> labels;
};

using ContractTable = std::vector<SymbolContract>;

// Shorthands for the tables.
ChildContract textChild(std::string path, std::string key, bool multiline = false);
ChildContract child(std::string path, ChildKind kind, Presence presence = Presence::Required);

// The caption clips of buttons and the root.
const ContractTable& captionTable();
// The end-of-round and end-of-game dialogs, their nest and their rows.
const ContractTable& dialogsTable();

// The play screen: card table, HUD, stop-early box, straight banner.
const ContractTable& playScreenTable();

// The round interstitial, play-the-dealer and tutorial boxes.
const ContractTable& boxesTable();

// The welcome and menu screens, the language button and menu, the fair
// backgrounds, the wait box and the system message box.
const ContractTable& welcomeTable();

// The winner dialog's nests and the six ribbons.
const ContractTable& winnerTable();

// The pig figure: its root and the layers of every size and spot set.
const ContractTable& pigTable();

// The player profile dialogs: list, rows, name boxes, delete question,
// first-name dialog and keyboard.
const ContractTable& profilesTable();

// The stats dialog, the leaderboard and its rows, the fair map and its
// roads.
const ContractTable& statsTable();

// The snack vendor's parts, heads, hats and card flights.
const ContractTable& vendorTable();

// The tutorial's pointers and key.
const ContractTable& tutorialTable();

// Every table of the main art, joined.
const ContractTable& mainArtTables();

// The contract of a symbol in the joined tables, or null.
const SymbolContract* findContract(const std::string& symbol);

}  // namespace mainart
