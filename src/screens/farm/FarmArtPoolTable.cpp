// The farm pool screen: its four forms (the dual-screen language forms are
// made from the same contract), the 27 pig places with a body to tint and
// three spot layers, and the movie's root.
#include "screens/farm/FarmArtContract.h"

namespace farmart {

using mainart::child;
using mainart::textChild;

SymbolContract poolScreenContract(const std::string& name, bool phone) {
    std::vector<ChildContract> c = {
        textChild("pop_txt", "IDS_POOLPOP_TXT"),
        textChild("popNum_txt", ""),
        textChild("next_txt", "IDS_POOLNEXT_TXT"),
        textChild("nextName_txt", "IDS_FEATURENAME10"),
        textChild("need_txt", "IDS_POOLNEED_TXT"),
        textChild("needNum_txt", ""),
        textChild("body_txt", "IDS_POOLBODY_TXT", true),
        child("exPigs_mc", ChildKind::Clip),
        child("background_mc", ChildKind::Clip, phone ? Presence::Forbidden : Presence::Required),
    };
    for (int p = 1; p <= 27; ++p) {
        const std::string place = "p" + std::to_string(p);
        c.push_back(child(place, ChildKind::Clip));
        c.push_back(child(place + ".pig_mc", ChildKind::Clip));
        for (int s = 1; s <= 3; ++s) c.push_back(child(place + ".sp_" + std::to_string(s), ChildKind::Clip));
    }
    return {name, c, {}};
}

const ContractTable& poolTable() {
    static const ContractTable t = {
        poolScreenContract("farm", false),
        poolScreenContract("farmPH", true),
        poolScreenContract("farmLOC", false),
        poolScreenContract("farmLOCPH", true),
        {"FarmArtRoot", {}, {}},
    };
    return t;
}

}  // namespace farmart
