// The pig figure: the root with the holder its layers go into, and the
// layer clips of the seven sizes (body, head and face, and the body and
// head spots of the three spot sets) with the labels the pig's animations
// play between, in timeline order; and what comes with the pig: the doggy
// bags, the thrown snacks with their masks, the bag snacks and the dust
// clouds. The flights' own labels are on their sMove_mc (checked beside
// this table, in the pig art test).
#include <string>

#include "screens/main/MainArtContract.h"

namespace mainart {
namespace {

// Every layer carries these: the whole pig's animations.
const std::vector<std::string>& sharedPigLabels() {
    static const std::vector<std::string> labels = {"Idle",    "rTumA",  "rTumE",  "mPointA", "mPointE", "yawnA",
                                                    "yawnE",   "enterA", "enterE", "exitA",   "exitE"};
    return labels;
}

std::vector<std::string> withLabels(std::vector<std::string> more) {
    std::vector<std::string> labels = sharedPigLabels();
    labels.insert(labels.end(), more.begin(), more.end());
    return labels;
}

// The body and its spots: the bag arm and the toss.
std::vector<std::string> bodyLabels() {
    return withLabels({"bArmA", "bArm", "bArmB", "tossA", "tossObj", "tossR", "tossB"});
}

// The head, its spots and the face: mouth, chew, glances, blink, hiccup,
// the look up and the oink.
std::vector<std::string> headLabels() {
    return withLabels({"mOpenA", "mOpenH", "mOpenB", "chewA", "chewE", "leftGA", "shiftyA", "shiftyE", "blinkA",
                       "blinkE", "hiccupA", "hiccupE", "sUp", "oinkA", "oinkE"});
}

// A flight: the moving clip with the holder of the snack pictures, and, for
// the thrown ones, the holder of the mask the code puts in.
std::vector<ChildContract> flight(bool thrown) {
    std::vector<ChildContract> children = {child("sMove_mc", ChildKind::Clip),
                                           child("sMove_mc.snackObj_mc", ChildKind::Holder)};
    if (thrown) children.push_back(child("mask_mc", ChildKind::Holder));
    return children;
}

}  // namespace

const ContractTable& pigTable() {
    static const ContractTable table = [] {
        ContractTable t;
        t.push_back({"pig", {child("posPig_mc", ChildKind::Holder)}, {"idle", "hitA", "hitE"}});
        std::vector<std::string> face = headLabels();
        face.insert(face.end(), {"upBlinkA", "upBlinkE"});
        for (int s = 1; s <= 7; ++s) {
            const std::string n = std::to_string(s);
            t.push_back({"b" + n, {}, bodyLabels()});
            t.push_back({"h" + n, {}, headLabels()});
            t.push_back({"f" + n, {}, face});
            for (int k = 1; k <= 3; ++k) {
                const std::string spots = n + "_" + std::to_string(k);
                t.push_back({"sb" + spots, {}, bodyLabels()});
                t.push_back({"sh" + spots, {}, headLabels()});
            }
            t.push_back({"bagFr" + n,
                         {child("bag_mc", ChildKind::Clip)},
                         {"catchA", "tossA", "tossObj", "tossR", "tossB", "bagFa", "bagFb", "bagFx"}});
            t.push_back({"bagBh" + n, {}, {"bArmA", "bArmB"}});
            for (const char* form : {"", "PH"}) t.push_back({"plusSnack" + n + form, flight(true), {}});
            t.push_back({"sMask" + n, {}, {}});
            t.push_back({"ebMask" + n, {}, {}});
            t.push_back({"exSnack" + n, flight(false), {}});
            auto down = flight(false);
            down.push_back(child("maskS_mc", ChildKind::Clip));
            t.push_back({"exSnkDWN" + n, down, {}});
        }
        // The desktop's throw and stand point, and the phones' ("PH").
        for (const char* form : {"", "PH"}) {
            t.push_back({std::string("norSnack") + form, flight(true), {}});
            t.push_back({std::string("pigStand") + form,
                         {child("stand_mc", ChildKind::Holder), child("hand_mc", ChildKind::Holder)},
                         {}});
        }
        t.push_back({"cloudEn", {}, {"enterA"}});
        t.push_back({"cloudEx", {}, {"exitA"}});
        return t;
    }();
    return table;
}

}  // namespace mainart
