// The stats dialog, and what both info dialogs share: one open at a time in
// infoDlg, its Back button, closing it.
#include <utility>

#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/text/HtmlText.h"
#include "screens/main/MainArtNaming.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/players/StatsLedger.h"
#include "shell/widgets/FittedName.h"

using shellart::textOf;

// Returns the dialog without adding it to the display, so the caller can fill it first. When the
// art lacks it, null is returned and infoDlg stays empty, the previous dialog being closed
// already.
Hogpile::Clip Hogpile::openInfoDialog(const std::string& family) {
    // The other dialog goes first: one Back button, one dialog.
    closeInfo();
    const std::string symbol = mainart::formName(family, isPhone, lang);
    Clip dialog = myGetClip(symbol);
    if (!dialog) {
        rt::Log::line("Hogpile: no dialog \"" + symbol + "\" in the main art; nothing opens");
        return nullptr;
    }
    infoDlg = dialog;
    return dialog;
}

void Hogpile::makeInfoBackButton(const std::vector<std::string>& names, const std::string& key) {
    // The names are alternative spellings for the same button; the first one found in the art is
    // wired and the rest are not tried.
    for (const std::string& name : names) {
        auto clip = shellart::clipOf(infoDlg, name);
        if (!clip) continue;
        auto back = mButton::create(0, clip, this, [this](mButton* b) { closeInfo(b); });
        localizeButton(back.get(), key);  // missing: the art's own caption stays
        markButton(infoDlg.get(), back);
        return;
    }
    mTrace(kTraceWarning, "info dialog: no Back button; the dialog closes with the game's teardown only");
}

void Hogpile::closeInfo(mButton*) {
    // infoDlg is emptied before anything is torn down, so a nested call finds nothing to close,
    // while the local pointer keeps the dialog alive to the end of this method.
    Clip dialog = std::exchange(infoDlg, nullptr);
    for (auto& tab : leaderboardTabs) tab = nullptr;
    if (!dialog) return;
    cleanupButtons(dialog.get());
    // A dialog that was opened but not yet added has no parent.
    if (auto* parent = dialog->parent()) parent->removeChild(dialog.get());
}

void Hogpile::removeInfoDialog() { closeInfo(); }

void Hogpile::onStats(mButton*) {
    PigCountWeight farm;
    // Counted afresh from the farm string at each opening, so the ledger below shows the current
    // farm.
    getPigCountWeight(pigsString, farm);
    pigCount = farm.pigCount;
    totWeight = farm.totWeight;
    Clip dialog = openInfoDialog("StatsDlg");
    if (!dialog) return;

    if (auto* hdr = textOf(dialog, "statsHdr_txt")) localizeText(hdr, "sdstatsHdr_txt");
    const std::string name = playerName();
    if (auto* sub = textOf(dialog, "sub_txt")) {
        // The callback writes whichever form of the name it is handed. The English fallback is
        // escaped, since a name may hold characters such as "<".
        widgets::writeFittingName(sub, name, [this, sub](const std::string& n) {
            if (!localizeText(sub, "sdsub_txt", {n})) setTextField2(sub, rt::htmlEscape("Stats for " + n));
        });
    }
    // Every line is emptied, then the four of the ledger filled.
    for (int line = 1; line <= players::kStatsLines; ++line) {
        setTextField(textOf(dialog, "listleft" + std::to_string(line) + "_txt"), "");
        setTextField(textOf(dialog, "listright" + std::to_string(line) + "_txt"), "");
    }
    for (const players::StatsLine& l : players::statsLedger(pigCount, totWeight, losses, bestScore)) {
        // The built-in English label is used when the key has no translation.
        if (auto* left = textOf(dialog, "listleft" + std::to_string(l.line) + "_txt"); left && !localizeText(left, l.key))
            setTextField(left, l.english);
        setTextField(textOf(dialog, "listright" + std::to_string(l.line) + "_txt"), l.value);
    }
    makeInfoBackButton({"back_mbtn", "back_mBtn"}, "sdback_mbtn");
    // Added last, once its texts and button are ready.
    myAddChild(dialog);
}
