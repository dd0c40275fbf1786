/*
 * Finds the feature a pig count falls in by adding up featureList until the running total passes
 * the count, and prefers the caller's lookup to the built-in texts.
 */
#include "farm/FeatureTable.h"

namespace farm {
namespace {
std::string localised(const TextLookup& lookup, const std::string& key, const char* builtIn) {
    if (lookup)
        if (auto text = lookup(key)) return *text;
    return builtIn;
}
}  // namespace

int completeAt(int index) {
    if (index < 0 || index >= kFeatureCount) return 0;
    int total = 0;
    for (int i = 0; i <= index; ++i) total += featureList[i].pigCount;
    return total;
}

FeatureResult getCurrentFeature(int pigCount, bool exact, const TextLookup& lookup) {
    int total = 0;
    for (int i = 0; i < kFeatureCount; ++i) {
        const Feature& f = featureList[i];
        total += f.pigCount;
        // With 10 pigs a plain search goes on to index 1 and needs 15 more; an exact one stops at
        // index 0 with 0 needed and both dialog texts set.
        if (total > pigCount || (exact && total == pigCount)) {
            FeatureResult r;
            const std::string n = std::to_string(i);
            r.name = localised(lookup, "featureName" + n, f.name);
            r.need = total - pigCount;
            r.ix = i;
            if (total == pigCount) {
                r.bodyText = localised(lookup, "featureText" + n, f.bodyText);
                r.buttonText = localised(lookup, "featureButton" + n, f.buttonText);
            }
            return r;
        }
    }
    FeatureResult done;
    done.name = localised(lookup, "featureNameX", kAllDoneName);
    return done;
}

bool completesFeature(int pigCount) {
    const FeatureResult r = getCurrentFeature(pigCount, true);
    // Past the last feature need is 0 as well, so the index has to be checked too: 400 pigs give 0
    // and -1.
    return r.need == 0 && r.ix >= 0;
}

}  // namespace farm
