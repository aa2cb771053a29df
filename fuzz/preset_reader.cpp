// Fuzzes the preset reader: it must never crash, hang or read outside the text, and every accepted read must
// keep the slice set invariants.
#include "slices/PresetReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any read past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    fx::SliceSet set;
    if (!fx::readPreset(std::string_view(text.data(), text.size()), set))
        return 0;
    std::string why;
    if (!fx::checkReadInvariants(set, &why)) {
        std::fprintf(stderr, "slice set invariant broken: %s\n", why.c_str());
        std::abort();
    }
    if (set.screenCount < 0) {
        std::fprintf(stderr, "negative screen count\n");
        std::abort();
    }
    for (const fx::Slice& s : set.slices) {
        if (s.screen > set.screenCount) {
            std::fprintf(stderr, "slice screen %d beyond the %d screens met\n", s.screen, set.screenCount);
            std::abort();
        }
    }
    // Entity decoding of the raw input must stay inside it as well.
    (void)fx::decodeEntities(text.data(), text.data() + text.size());
    return 0;
}
