// Preset reader throughput on generated presets of 4, 10 and 40 MB, beside pugixml parsing the same text and
// extracting the same fields; and the cost of simplifying an outline too long for a slice.
#include "slices/PresetReader.h"
#include "slices/RingSimplify.h"
#include "slices/SliceSet.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Times readPreset against pugixml on identical in-memory text, with the making of that text kept
// out of the measurement. Both readers fetch it from presetOfMegabytes before their timed loops;
// the first request for a size runs generatePreset and later ones reuse the result. Each then
// reports bytes per second, the real size and the number of slices found, so the two rows for a
// size can be checked against each other. The ring benchmark stands apart and builds its own
// circle.
constexpr int kPointsPerSlice = 256;
// The anchor for all sizes: bytes per slice follow from kPointsPerSlice and the markup below, so a
// change to either calls for a new count here, or the megabytes asked for drift from those
// produced.
constexpr int kSlicesAt40Mb = 4096;
constexpr int kScreens = 8;

// A preset shaped as the host writes polygon slices: Params groups, a bounding InputRect, and the contour one
// level deeper in InputContour > points > v. 4096 slices of 256 points come to about 40 MB.
std::string generatePreset(int slices) {
    // A fixed seed gives the same text on every run of a build, which keeps timings comparable.
    // The distribution's algorithm is left to the standard library, so another library may produce
    // other coordinates.
    std::mt19937 rng(12345u);
    std::uniform_real_distribution<float> coord(-100.0f, 4000.0f);
    std::string text;
    // An estimate that saves most of the copying while the text grows; the string still grows by
    // itself if a preset needs more.
    text.reserve(size_t(slices) * 10300 + 4096);
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XmlState name=\"Bench\">\n"
            "\t<versionInfo name=\"Resolume Arena\" majorVersion=\"7\" minorVersion=\"13\"/>\n"
            "\t<ScreenSetup name=\"ScreenSetup\">\n"
            "\t\t<CurrentCompositionTextureSize width=\"1920\" height=\"1080\"/>\n\t\t<screens>\n";
    char v[96];
    for (int screen = 0; screen < kScreens; ++screen) {
        text += "\t\t\t<Screen name=\"Screen " + std::to_string(screen + 1) +
                "\">\n\t\t\t\t<Params name=\"Params\">\n"
                "\t\t\t\t\t<Param name=\"Name\" T=\"STRING\" default=\"\" value=\"Screen\"/>\n"
                "\t\t\t\t</Params>\n\t\t\t\t<layers>\n";
        // Multiplying before dividing spreads the remainder, and each screen ends where the next
        // begins, so no slice is lost or repeated. With 409 slices the first screen takes 0 to 50
        // and the last 357 to 408, which is 52.
        const int first = slices * screen / kScreens;
        const int last = slices * (screen + 1) / kScreens;
        for (int s = first; s < last; ++s) {
            text +=
                "\t\t\t\t\t<Polygon uniqueId=\"" + std::to_string(1600000000000LL + s) +
                "\" IsVirgin=\"0\">\n\t\t\t\t\t\t<Params name=\"Common\">\n"
                "\t\t\t\t\t\t\t<Param name=\"Name\" T=\"STRING\" default=\"Layer\" value=\"Polygon " +
                std::to_string(s + 1) +
                "\"/>\n\t\t\t\t\t\t\t<Param name=\"Enabled\" T=\"BOOL\" default=\"1\" value=\"1\"/>\n"
                "\t\t\t\t\t\t</Params>\n\t\t\t\t\t\t<InputRect orientation=\"0\">\n"
                "\t\t\t\t\t\t\t<v x=\"0\" y=\"0\"/>\n\t\t\t\t\t\t\t<v x=\"4000\" y=\"0\"/>\n"
                "\t\t\t\t\t\t\t<v x=\"4000\" y=\"4000\"/>\n\t\t\t\t\t\t\t<v x=\"0\" y=\"4000\"/>\n"
                "\t\t\t\t\t\t</InputRect>\n\t\t\t\t\t\t<InputContour closed=\"1\">\n\t\t\t\t\t\t\t<points>\n";
            for (int p = 0; p < kPointsPerSlice; ++p) {
                // %.7g drops trailing zeros, so lines differ in length, as 1234.567 beside 87.5.
                // Two such numbers and the markup stay well below the 96 bytes of v; a longer
                // format would be cut off by snprintf without notice.
                std::snprintf(v, sizeof v, "\t\t\t\t\t\t\t\t<v x=\"%.7g\" y=\"%.7g\"/>\n", double(coord(rng)),
                              double(coord(rng)));
                text += v;
            }
            // One letter per point, because a closed ring has as many edges as points.
            text += "\t\t\t\t\t\t\t</points>\n\t\t\t\t\t\t\t<segments>" + std::string(kPointsPerSlice, 'L') +
                    "</segments>\n\t\t\t\t\t\t</InputContour>\n\t\t\t\t\t</Polygon>\n";
        }
        text += "\t\t\t\t</layers>\n\t\t\t</Screen>\n";
    }
    text += "\t\t</screens>\n\t</ScreenSetup>\n</XmlState>\n";
    return text;
}

// Generated once per size: slices scale with the megabytes, 4096 at 40.
const std::string& presetOfMegabytes(int megabytes) {
    // A map keeps its strings in place when another size is added, so a reference held by a
    // benchmark stays valid. There is no lock: the benchmarks using it run on one thread.
    static std::map<int, std::string> cache;
    std::string& text = cache[megabytes];
    // operator[] has just made an empty string for a new size, and emptiness means "not built
    // yet". For 4 MB the count is 4096 * 4 / 40 = 409, for 10 MB 1024.
    if (text.empty())
        text = generatePreset(kSlicesAt40Mb * megabytes / 40);
    return text;
}

void BM_ReadPreset(benchmark::State& state) {
    const std::string& text = presetOfMegabytes(int(state.range(0)));
    size_t slices = 0;
    for (auto _ : state) {
        // A new set in every iteration puts its allocation and release inside the timing, as
        // happens with the document and the slice vector in BM_Pugixml.
        fx::SliceSet set;
        const bool ok = fx::readPreset(text, set);
        benchmark::DoNotOptimize(ok);
        slices = set.slices.size();
    }
    // Widened before multiplying: a hundred passes over 40 MB already exceed 32 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["slices"] = double(slices);
    state.counters["MB"] = double(text.size()) / 1e6;
}

// The same fields through a DOM: ScreenSetup, composition size, screens, layer children with their Name and
// Enabled params and the points of their first InputRect and InputContour.
struct PugiSlice {
    std::string name;
    int screen = 0;
    bool enabled = true;
    // x and y alternate, so three points, the fewest a kept slice has, are six entries.
    std::vector<float> points;
};

// Descends into every child that is not a v, which finds points directly under InputRect as well
// as one level deeper under InputContour, in document order. A missing shape arrives as a null
// node, has no children and adds nothing.
void collectPoints(const pugi::xml_node& shape, std::vector<float>& out) {
    for (pugi::xml_node v = shape.first_child(); v; v = v.next_sibling()) {
        if (std::strcmp(v.name(), "v") == 0) {
            const pugi::xml_attribute x = v.attribute("x");
            const pugi::xml_attribute y = v.attribute("y");
            // 512 floats are 256 points. A v lacking either coordinate is skipped whole, so pairs
            // never shift; past the limit the walk goes on but stores nothing.
            if (x && y && out.size() < 512) {
                out.push_back(float(std::atof(x.value())));
                out.push_back(float(std::atof(y.value())));
            }
        } else {
            collectPoints(v, out);
        }
    }
}

size_t extractWithPugixml(const pugi::xml_document& doc, float& compWidth, float& compHeight) {
    pugi::xml_node setup = doc.child("ScreenSetup");
    // The generated text has XmlState around ScreenSetup, so this second lookup finds it.
    // pugixml's default options make no node for the XML declaration, which leaves the root
    // element as first child.
    if (!setup)
        setup = doc.first_child().child("ScreenSetup");
    if (!setup)
        return 0;
    const pugi::xml_node size = setup.child("CurrentCompositionTextureSize");
    compWidth = float(std::atof(size.attribute("width").value()));
    compHeight = float(std::atof(size.attribute("height").value()));
    std::vector<PugiSlice> slices;
    int screen = 0;
    for (pugi::xml_node s = setup.child("screens").child("Screen"); s; s = s.next_sibling("Screen")) {
        ++screen;
        for (pugi::xml_node layer = s.child("layers").first_child(); layer; layer = layer.next_sibling()) {
            PugiSlice slice;
            slice.screen = screen;
            for (pugi::xml_node param = layer.child("Params").child("Param"); param;
                 param = param.next_sibling("Param")) {
                // A missing attribute yields an empty string in pugixml, not null, so the key can
                // be built and the value compared without a check.
                const std::string key = param.attribute("name").value();
                const char* value = param.attribute("value").value();
                if (key == "Name")
                    slice.name = value;
                else if (key == "Enabled")
                    slice.enabled = std::strcmp(value, "0") != 0;
            }
            std::vector<float> rect, contour;
            collectPoints(layer.child("InputRect"), rect);
            collectPoints(layer.child("InputContour"), contour);
            // Fewer than three contour points cannot form a ring, so the rectangle steps in. In
            // the generated text the contour's 512 floats win over the rectangle's 8.
            slice.points = contour.size() > 5 ? contour : rect;
            // Masks are dropped only after their params and points have been gathered, so that
            // work still counts in the time.
            if (std::strcmp(layer.name(), "Mask") != 0 && slice.points.size() >= 6)
                slices.push_back(std::move(slice));
        }
    }
    return slices.size();
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& text = presetOfMegabytes(int(state.range(0)));
    size_t slices = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy of its own, leaving the cached text intact for the next
        // iteration; that copy is part of the measured cost.
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
        float width = 0, height = 0;
        slices = extractWithPugixml(doc, width, height);
        benchmark::DoNotOptimize(width);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["slices"] = double(slices);
    state.counters["MB"] = double(text.size()) / 1e6;
}

// A circle of radius 400 drawn with state.range(0) points, down to a slice's 256.
void BM_SimplifyRing(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<float> ring;
    for (int i = 0; i < n; ++i) {
        // i stops short of n, so the starting point is not repeated at the end and the ring is
        // closed only by implication.
        const double a = 6.283185307179586 * i / n;
        ring.push_back(float(960 + 400 * std::cos(a)));
        ring.push_back(float(540 + 400 * std::sin(a)));
    }
    for (auto _ : state) {
        std::vector<float> out = fx::simplifyRing(ring, fx::kMaxSlicePoints);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts input points, which makes the rate comparable between ring sizes.
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

// 257 is one point over the limit, the smallest ring that has to be shortened; the largest has
// 1048576 points.
BENCHMARK(BM_SimplifyRing)->Arg(257)->Arg(2048)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPreset)->Arg(4)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Arg(4)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
