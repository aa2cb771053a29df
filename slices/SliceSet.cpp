// Content comparison of slice sets.
#include "slices/SliceSet.h"

namespace fx {

bool sameContent(const SliceSet& a, const SliceSet& b) {
    if (a.slices.size() != b.slices.size())
        return false;
    // Plain float comparison on purpose: a NaN size never equals anything.
    if (!(a.compWidth == b.compWidth) || !(a.compHeight == b.compHeight))
        return false;
    if (a.sourcePath != b.sourcePath)
        return false;
    for (size_t i = 0; i < a.slices.size(); ++i) {
        const Slice& x = a.slices[i];
        const Slice& y = b.slices[i];
        if (x.name != y.name || x.screen != y.screen || x.enabled != y.enabled || x.points != y.points)
            return false;
    }
    return true;
}

} // namespace fx
