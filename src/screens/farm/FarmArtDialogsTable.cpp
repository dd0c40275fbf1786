// The feature-completed dialogs: the frame "fdN" that plays in with the
// holder for a form, the 44 forms (the ninth feature's "LOC" and "PH" forms
// register the feature name's key on their header, as the art always has),
// and the ten nests of the first-pig messages with their box.
#include "screens/farm/FarmArtContract.h"

namespace farmart {

using mainart::child;
using mainart::textChild;

namespace {

SymbolContract featureForm(int n, const std::string& form) {
    const int i = n - 1;
    const bool nameKey = n == 9 && !form.empty();
    std::vector<ChildContract> c = {
        textChild("hdr_txt", (nameKey ? "IDS_FEATURENAME" : "IDS_FEATURECOMP") + std::to_string(i)),
        textChild("body_txt", "IDS_FEATURETEXT" + std::to_string(i), true),
        child("action_mBtn", ChildKind::Button),
    };
    // The language forms' button carries the caption clip with its key.
    if (form.rfind("LOC", 0) == 0)
        for (const char* state : kButtonStates)
            c.push_back(textChild(std::string("action_mBtn.") + state + ".caption_mc.button_txt", "IDS_FEATUREBUTTON1"));
    return {"fd" + std::to_string(n) + form, c, {}};
}

SymbolContract nest(const std::string& name) {
    return {name,
            {child("poolMsg_mc", ChildKind::Clip), textChild("poolMsg_mc.body_txt", "IDS_POOLMSG2", true),
             child("poolMsg_mc.continue_mBtn", ChildKind::Button), child("poolMsg_mc.poolBack_mc", ChildKind::Clip)},
            {"labA", "labE"}};
}

}  // namespace

const ContractTable& dialogsTable() {
    static const ContractTable t = [] {
        ContractTable d;
        d.push_back({"fdN", {child("fdNull_mc", ChildKind::Holder)}, {"labA", "labE"}});
        for (int n = 1; n <= kFeatureCount; ++n)
            for (const char* form : {"", "PH", "LOC", "LOCPH"}) d.push_back(featureForm(n, form));
        for (const char* lang : {"", "de", "es", "fr", "ne"}) {
            d.push_back(nest(std::string("poolMsgNest") + lang));
            d.push_back(nest(std::string("poolMsgNest") + lang + "PH"));
        }
        return d;
    }();
    return t;
}

}  // namespace farmart
