// The snack vendor: his ten part clips with the labels the vendor plays
// (every part the throw's three, the face its own animations, the dealing
// hand its flick), the holders the code dresses (the head's node_mc, the
// hat's hatNode), the 29 heads and hats, and the deal's card flights with
// the holder the card flies in.
#include <string>

#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& vendorTable() {
    static const ContractTable table = [] {
        ContractTable t;
        const std::vector<std::string> thrown = {"vStrt", "vHand", "vEnd"};
        auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> labels = thrown;
            labels.insert(labels.end(), more.begin(), more.end());
            return labels;
        };
        t.push_back({"venSHIRT", {}, thrown});
        t.push_back({"venAPRON", {}, thrown});
        t.push_back({"venHEAD", {child("node_mc", ChildKind::Holder)}, thrown});
        t.push_back({"venDECK", {}, thrown});
        t.push_back({"venHANDS", {}, thrown});
        t.push_back({"venARMS", {}, thrown});
        t.push_back({"venFACE", {}, with({"vH", "lPiga", "lPige", "lDowna", "lDowne", "vBlinka", "vBlinke"})});
        t.push_back({"venHAT", {child("hatNode", ChildKind::Holder)}, thrown});
        t.push_back({"dealARS", {}, thrown});
        t.push_back({"dealHA", {}, with({"idle", "dA", "dE"})});
        for (int n = 1; n <= 29; ++n) {
            t.push_back({"head_" + std::to_string(n), {}, {}});
            t.push_back({"hat_" + std::to_string(n), {}, {}});
        }
        for (const char* flight : {"cDealt", "cDealtPH"})
            t.push_back({flight, {child("c_mc", ChildKind::Holder)}, {"labA", "labB"}});
        return t;
    }();
    return table;
}

}  // namespace mainart
