// The bird's-eye village: the map with its ground, the pool's 33 places and
// the eleven feature holders; each feature with its built form (standing-pig
// places, the burst holder, the spark holder with its emitter) and its
// construction site; the flattened form's own sites and overlay; the 48
// walker paths with the moving "obj" and its holder "nObj"; the sixteen walk
// cycles; and the three farm pig classes.
#include "screens/farm/FarmArtContract.h"

namespace farmart {

using mainart::child;
using mainart::textChild;

namespace {

void addSiteTexts(std::vector<ChildContract>& c, const std::string& prefix) {
    c.push_back(child(prefix + "constr_mc", ChildKind::Clip));
    for (const char* f : {"soon_txt", "name1_txt", "name2_txt"}) c.push_back(textChild(prefix + "constr_mc." + f, ""));
    c.push_back(textChild(prefix + "constr_mc.needs_txt", "", true));
}

}  // namespace

const ContractTable& villageTable() {
    static const ContractTable t = [] {
        ContractTable v;
        std::vector<ChildContract> map = {child("ground_mc", ChildKind::Clip), child("base_mc", ChildKind::Clip)};
        for (int p = 1; p <= kPoolPlaces; ++p) {
            map.push_back(child("base_mc.p" + std::to_string(p), ChildKind::Clip));
            map.push_back(child("base_mc.p" + std::to_string(p) + ".pig_mc", ChildKind::Clip));
        }
        for (int n = 1; n <= kFeatureCount; ++n) map.push_back(child("n" + std::to_string(n) + "_mc", ChildKind::Holder));
        v.push_back({"birdseye", map, {}});

        std::vector<ChildContract> overlay;
        for (int n = 1; n <= kFeatureCount; ++n) {
            overlay.push_back(child("n" + std::to_string(n) + "_mc", ChildKind::Clip));
            overlay.push_back(child("n" + std::to_string(n) + "_mc.a_mc", ChildKind::Holder));
        }
        v.push_back({"birdseyeN", overlay, {}});

        for (int n = 1; n <= kFeatureCount; ++n) {
            std::vector<ChildContract> f = {child("a_mc", ChildKind::Clip), child("a_mc.anim_mc", ChildKind::Holder),
                                            child("a_mc.prts_mc", ChildKind::Clip),
                                            child("a_mc.prts_mc.emitter_mc", ChildKind::Clip),
                                            child("uc_mc", ChildKind::Clip)};
            for (int p = 1; p <= kStandingPigs[n - 1]; ++p) {
                f.push_back(child("a_mc.p" + std::to_string(p), ChildKind::Clip));
                f.push_back(child("a_mc.p" + std::to_string(p) + ".pig_mc", ChildKind::Clip));
            }
            addSiteTexts(f, "uc_mc.");
            v.push_back({"farm_f" + std::to_string(n), f, {}});

            std::vector<ChildContract> site;
            addSiteTexts(site, "");
            v.push_back({"const_f" + std::to_string(n), site, {}});
        }

        for (int place = 0; place <= kFeatureCount; ++place)
            for (int k = 1; k <= 4; ++k)
                v.push_back({"w" + std::to_string(place) + "_" + std::to_string(k),
                             {child("obj", ChildKind::Clip), child("obj.nObj", ChildKind::Holder)},
                             {"a", "e"}});
        for (const char* sprite : kWalkSprites) v.push_back({sprite, {}, {}});
        for (const char* pig : {"ps28", "ps29", "ps30"}) v.push_back({pig, {child("pig_mc", ChildKind::Clip)}, {}});
        return v;
    }();
    return t;
}

}  // namespace farmart
