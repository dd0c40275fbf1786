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
        // The desktop's form and the phones' ("PH"), with the same children and labels.
        for (const char* form : {"", "PH"}) {
            t.push_back({std::string("venSHIRT") + form, {}, thrown});
            t.push_back({std::string("venAPRON") + form, {}, thrown});
            t.push_back({std::string("venHEAD") + form, {child("node_mc", ChildKind::Holder)}, thrown});
            t.push_back({std::string("venDECK") + form, {}, thrown});
            t.push_back({std::string("venHANDS") + form, {}, thrown});
            t.push_back({std::string("venARMS") + form, {}, thrown});
            t.push_back({std::string("venFACE") + form, {}, with({"vH", "lPiga", "lPige", "lDowna", "lDowne", "vBlinka", "vBlinke"})});
            t.push_back({std::string("venHAT") + form, {child("hatNode", ChildKind::Holder)}, thrown});
            t.push_back({std::string("dealARS") + form, {}, thrown});
            t.push_back({std::string("dealHA") + form, {}, with({"idle", "dA", "dE"})});
        }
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
