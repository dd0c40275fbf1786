// A farm string as the game server or an old settings file may hand it
// over: read whole, normalised, given a kept pig, and its trailing record
// cut. Beyond not crashing, the codec's promises must hold for any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "farm/FarmString.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// Reads every record after the head; the list always ends.
size_t recordsOf(const std::string& text) {
    farm::PigCountWeight head;
    std::optional<std::string> rest = farm::getPigCountWeight(text, head);
    farm::PigData pig;
    size_t n = 0;
    while ((rest = farm::nextPigData(rest, pig))) {
        require(pig.clr >= 0 && pig.clr <= 25 && pig.spotset >= 0 && pig.spotset <= 25 && pig.weight >= 0);
        n++;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)recordsOf(text);

    const std::string normal = farm::fixupPigsString(text);
    require(normal.size() >= farm::kFarmHeadLength);
    farm::PigCountWeight head;
    require(farm::getPigCountWeight(normal, head).has_value());  // a normal head always reads

    const std::string kept = farm::appendKeptPig(normal, 3, 1, 45);
    farm::PigCountWeight after;
    require(farm::getPigCountWeight(kept, after).has_value());

    std::string cut = text;
    const bool ends = farm::endsWithRoundRecord(text);
    if (const std::optional<std::string> record = farm::cutTrailingRoundRecord(cut)) {
        require(ends);
        require(cut + *record == text);
        require(cut.size() >= farm::kFarmHeadLength);
        require(record->front() == 'R' && record->back() == 'R');
    } else {
        require(cut == text);
    }
    return 0;
}
