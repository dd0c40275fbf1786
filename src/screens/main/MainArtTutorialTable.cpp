// What the tutorial shows moving over the play screen: the pointers (the
// code picks frame 1, up, or 2, pressed) and the key, whose cap holds the
// pile's digit and goes down from "a" to "e". The box the tutorial talks in
// is in the boxes' table.
#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& tutorialTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* pointer : {"cursor2", "cursor", "cursorPH"}) t.push_back({pointer, {}, {}});
        // The code writes the digit; no registration.
        t.push_back({"key", {child("key_mc", ChildKind::Clip), textChild("key_mc.item_txt", "")}, {"a", "e"}});
        return t;
    }();
    return table;
}

}  // namespace mainart
