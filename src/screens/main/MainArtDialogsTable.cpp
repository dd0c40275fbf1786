// The end-of-round and end-of-game dialogs: the nest, the four families in
// every form the naming rule gives (and the phone forms of the language
// forms, which nothing asks for but which carry the same children), the two
// row forms, the animated row holders and their inner rows.
#include "screens/main/MainArtContract.h"

namespace mainart {

namespace {

// The states of a kit button, in each of which its caption clip stands.
const char* const kButtonStates[] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};

// A row clip's three fields; `prefix` is its path in the dialog ("" for the
// row symbol itself).
void addRowFields(std::vector<ChildContract>& out, const std::string& prefix, const std::string& labelKey,
                  bool hasSnacks) {
    out.push_back(textChild(prefix + "row_txt", labelKey));
    out.push_back(hasSnacks ? textChild(prefix + "snackNum_txt", "")
                            : child(prefix + "snackNum_txt", ChildKind::Text, Presence::Forbidden));
    out.push_back(textChild(prefix + "pointsNum_txt", ""));
}

// Which rows a family shows: the golden "row" form (round passed, keeper)
// or the "sRow" form (consolation, ran away).
struct RowForm {
    const char* rowKey;    // the plain rows' label
    const char* totalKey;  // the total row's label
};
constexpr RowForm kRowForm{"IDS_EORCMPN", "IDS_EORTOT"};
constexpr RowForm kSRowForm{"IDS_EORPIB", "IDS_EORTOTAL"};

struct Family {
    const char* name;
    const char* forms[4];
    RowForm rows;
    const char* hdrKey;
    const char* subKey;  // null: the round passed's plaques instead
    bool farmButton;
    const char* okCaptionKey;  // the caption clip's key in every state of ok_mBtn, or null
};

const Family kFamilies[] = {
    {"eorW", {"", "PH", nullptr, nullptr}, kRowForm, "IDS_EORWHDR_TXT", nullptr, false, nullptr},
    {"eorC", {"", "LOC", "PH", "LOCPH"}, kSRowForm, "IDS_EORCHDR_TXT", "IDS_EORCSUB_TXT", false, nullptr},
    {"eorK2", {"", "LOC", "PH", "LOCPH"}, kRowForm, "IDS_EORKHDR_TXT", "IDS_EORKSUB_TXT", false, "IDS_EORKOK_MBTN"},
    {"eorL", {"", "LOC", "PH", "LOCPH"}, kSRowForm, "IDS_EORLHDR_TXT", "IDS_EORLSUB_TXT", true, nullptr},
};

SymbolContract dialogContract(const Family& f, const std::string& form) {
    const std::string name = std::string(f.name) + form;
    // The keeper's language form alone registers nothing on its two
    // column captions.
    const bool captionKeys = name != "eorK2LOC";
    std::vector<ChildContract> c;
    c.push_back(textChild("hdr_txt", f.hdrKey));
    if (f.subKey) {
        c.push_back(textChild("sub_txt", f.subKey, true));
    } else {
        c.push_back(textChild("needed_txt", "IDS_EORWNEEDED_TXT"));
        c.push_back(textChild("neededNum_txt", ""));
        c.push_back(textChild("doggieBag_txt", "IDS_EORWDOGGIEBAG_TXT"));
        c.push_back(textChild("doggieBagNum_txt", ""));
    }
    c.push_back(textChild("snacks_txt", captionKeys ? "IDS_EORSNACKS_TXT" : ""));
    c.push_back(textChild("points_txt", captionKeys ? "IDS_EORPOINTS_TXT" : ""));
    c.push_back(textChild("pigWeight_txt", "IDS_EORPIGWEIGHT_TXT"));
    c.push_back(textChild("pigWeightNum_txt", ""));
    c.push_back(textChild("gameScore_txt", "IDS_EORGAMESCORE_TXT"));
    c.push_back(textChild("gameScoreNum_txt", ""));
    for (int i = 1; i <= 6; ++i) {
        const std::string row = "row_mc" + std::to_string(i);
        c.push_back(child(row, ChildKind::Clip));
        addRowFields(c, row + ".", f.rows.rowKey, true);
    }
    c.push_back(child("rowTime_mc", ChildKind::Clip));
    c.push_back(child("rowTime_mc.rowTime_mc", ChildKind::Clip));
    addRowFields(c, "rowTime_mc.rowTime_mc.", "IDS_EORTIMEBONUS", false);
    c.push_back(child("rowTotal_mc", ChildKind::Clip));
    c.push_back(child("rowTotal_mc.rowTotal_mc", ChildKind::Clip));
    addRowFields(c, "rowTotal_mc.rowTotal_mc.", f.rows.totalKey, true);
    c.push_back(child("ok_mBtn", ChildKind::Button));
    if (f.okCaptionKey)
        for (const char* state : kButtonStates)
            c.push_back(textChild(std::string("ok_mBtn.") + state + ".caption_mc.button_txt", f.okCaptionKey));
    c.push_back(child("farm_mBtn", ChildKind::Button, f.farmButton ? Presence::Required : Presence::Forbidden));
    return {name, c, {}};
}

SymbolContract rowContract(const std::string& name, const std::string& key, bool hasSnacks) {
    std::vector<ChildContract> c;
    addRowFields(c, "", key, hasSnacks);
    return {name, c, {}};
}

SymbolContract holderContract(const std::string& name, const std::string& inner, const std::string& key,
                              bool hasSnacks) {
    std::vector<ChildContract> c{child(inner, ChildKind::Clip)};
    addRowFields(c, inner + ".", key, hasSnacks);
    return {name, c, {"labA", "labE"}};
}

}  // namespace

const ContractTable& dialogsTable() {
    static const ContractTable table = [] {
        ContractTable t;
        for (const char* nest : {"eorNest", "eorNestPH"})
            t.push_back({nest, {child("node_mc", ChildKind::Holder)}, {"labA", "labE"}});
        for (const Family& f : kFamilies)
            for (const char* form : f.forms)
                if (form) t.push_back(dialogContract(f, form));
        t.push_back(rowContract("row", kRowForm.rowKey, true));
        t.push_back(rowContract("sRow", kSRowForm.rowKey, true));
        t.push_back(rowContract("rowTimeInside", "IDS_EORTIMEBONUS", false));
        t.push_back(rowContract("sRowTimeInside", "IDS_EORTIMEBONUS", false));
        t.push_back(rowContract("rowTotalInside", kRowForm.totalKey, true));
        t.push_back(rowContract("sRowTotalInside", kSRowForm.totalKey, true));
        t.push_back(holderContract("rowTime", "rowTime_mc", "IDS_EORTIMEBONUS", false));
        t.push_back(holderContract("sRowTime", "rowTime_mc", "IDS_EORTIMEBONUS", false));
        t.push_back(holderContract("rowTotal", "rowTotal_mc", kRowForm.totalKey, true));
        t.push_back(holderContract("sRowTotal", "rowTotal_mc", kSRowForm.totalKey, true));
        return t;
    }();
    return table;
}

}  // namespace mainart
