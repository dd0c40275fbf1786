// The screens between start-up and play: the four fairs' backgrounds.
#include "screens/main/MainArtContract.h"

namespace mainart {

const ContractTable& welcomeTable() {
    static const ContractTable table = [] {
        ContractTable t;
        // The fairs' backgrounds: the strip the play screen scrolls.
        for (const char* form : {"", "PH"})
            for (const char* n : {"1", "2", "3", "4"})
                t.push_back({std::string("Bkgnd") + n + form, {child("bkgnd_wide_mc", ChildKind::Clip)}, {}});
        return t;
    }();
    return table;
}

}  // namespace mainart
