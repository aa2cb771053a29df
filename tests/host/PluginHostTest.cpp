// The Glowbound library as a host sees it: identity, the parameter table and the dispatcher's answers.
#include "host/GlContext.h"
#include "host/PluginHost.h"
#include "look/StyleTable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>

namespace {

// The load and the later probes use this same string, so they ask the loader about the same file.
const std::string kPlugin = std::string(GLOWBOUND_BUILD_DIR) + "/Glowbound.so";

// Each test loads the library afresh, so process-wide state (the range flag) starts as a host would find it.
class GlowboundLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOLOAD loads nothing: it gives a handle if the library is already in the process
        // and null otherwise. Null here proves that the load below starts with fresh static state.
        ASSERT_EQ(dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "a previous test left it loaded";
        std::string error;
        // A host creates instances with its GL context current; without one the plugin refuses them.
        ASSERT_TRUE(gl.create(&error)) << error;
        ASSERT_TRUE(h.load(kPlugin, &error)) << error;
    }
    void TearDown() override {
        // The unload comes before the probe, which then sees whether a reference is still held
        // somewhere. The GL context is still alive here, since gl is a member and outlives
        // TearDown.
        h.unload();
        EXPECT_EQ(dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library did not unload";
    }
    uint32_t low(ffgl::Mixed m) const { return host::PluginHost::low(m); }
    // Declared before h and therefore destroyed after it, so the context outlasts the host object
    // even when SetUp stops halfway.
    host::GlContext gl;
    host::PluginHost h;
};

TEST_F(GlowboundLibrary, Identity) {
    const host::PluginIdentity id = h.identity();
    EXPECT_EQ(id.uniqueId, "zK3w");
    EXPECT_EQ(id.name, "QX7 FX Glowbound");
    EXPECT_EQ(id.apiMajor, 2u);
    EXPECT_EQ(id.apiMinor, 1u);
    EXPECT_EQ(id.type, uint32_t{ffgl::TypeEffect});
    // The two numeric fields are joined with a dot and must equal the release text exactly, so a
    // version with a padded minor number or a third part would fail here.
    EXPECT_EQ(std::to_string(id.versionMajor) + "." + std::to_string(id.versionMinor), GLOWBOUND_VERSION_TEXT)
        << "the plugin version fields carry the release number";
    // Hosts show both texts to users: the product, its release and its licence, and nothing else.
    EXPECT_EQ(id.description, "28 animated neon frames around every Advanced Output slice: electric, fire, HUD, "
                              "brackets, stripes, EQ. Version " GLOWBOUND_VERSION_TEXT ", MIT licence.");
    EXPECT_EQ(id.about, "Glowbound " GLOWBOUND_VERSION_TEXT " by the Glowbound authors, under the MIT licence");
    EXPECT_EQ(id.minInputs, 1u);
    EXPECT_EQ(id.maxInputs, 1u);
    const auto* info = static_cast<const ffgl::PluginInfoRecord*>(h.call(ffgl::GetInfo, 0u).p);
    ASSERT_NE(info, nullptr);
    // The name takes up all 16 bytes and leaves no room for a terminator, so the length is given
    // explicitly; reading it as a C string would run on into the next field.
    EXPECT_EQ(std::string(info->name, 16), "QX7 FX Glowbound") << "the name fills its field";
}

// What the host should be told about one parameter. The host field is the parameter's index, used
// both in dispatcher calls and to index the lists the tests collect.
struct Row {
    uint32_t host;
    const char* name;
    uint32_t type;
    float def; // in parameter units
    float min, max;
    const char* group;
    uint32_t elements; // option and buffer element count, 1 otherwise
};

using namespace ffgl;
// Rows stand in index order without gaps, 0 to 48, and the defaults test relies on it. Options
// keep the range 0..1 whatever their element count, as Style does with 28. For text and file rows
// the number in def is a filler that is not compared.
const Row kRows[] = {
    {0, "Slices", TypeOption, 0, 0, 1, "Slices", 3},
    {1, "Screen", TypeOption, 0, 0, 1, "Slices", 13},
    {2, "Slice From", TypeInteger, 0, 0, 512, "Slices", 1},
    {3, "Slice To", TypeInteger, 0, 0, 512, "Slices", 1},
    {4, "Name Filter", TypeText, 0, 0, 1, "Slices", 1},
    {5, "Grid Columns", TypeInteger, 4, 1, 64, "Slices", 1},
    {6, "Grid Rows", TypeInteger, 2, 1, 64, "Slices", 1},
    {7, "Grid Gap", TypeStandard, 0, 0, 200, "Slices", 1},
    {8, "Preset File", TypeFile, 0, 0, 1, "Slices", 1},
    {9, "Reload Slices", TypeEvent, 0, 0, 1, "Slices", 1},
    {10, "Style", TypeOption, 0, 0, 1, "Frame", 28},
    {11, "Colors", TypeOption, 0, 0, 1, "Frame", 10},
    {12, "Color A", TypeHue, 0.5170f, 0, 1, "Frame", 1},
    {13, "Color A_saturation", TypeSaturation, 1, 0, 1, "Frame", 1},
    {14, "Color A_brightness", TypeBrightness, 1, 0, 1, "Frame", 1},
    {15, "Color A_alpha", TypeAlpha, 1, 0, 1, "Frame", 1},
    {16, "Color B", TypeHue, 0.8656f, 0, 1, "Frame", 1},
    {17, "Color B_saturation", TypeSaturation, 0.8314f, 0, 1, "Frame", 1},
    {18, "Color B_brightness", TypeBrightness, 1, 0, 1, "Frame", 1},
    {19, "Color B_alpha", TypeAlpha, 1, 0, 1, "Frame", 1},
    {20, "Size", TypeStandard, 10, 1, 200, "Shape", 1},
    {21, "Thickness", TypeStandard, 1, 0.2f, 4, "Shape", 1},
    {22, "Inset", TypeStandard, 6, 0, 600, "Shape", 1},
    {23, "Corner Size", TypeStandard, 60, 0, 1000, "Shape", 1},
    {24, "Effect Height", TypeStandard, 80, 4, 1500, "Shape", 1},
    {25, "Detail", TypeStandard, 1, 0.25f, 4, "Shape", 1},
    {26, "Speed", TypeStandard, 1, -12, 12, "Motion", 1},
    {27, "BPM Sync", TypeOption, 0, 0, 1, "Motion", 6},
    {28, "Animation Speed", TypeStandard, 1, 0, 4, "Motion", 1},
    {29, "Energy", TypeStandard, 1, 0, 2, "Motion", 1},
    {30, "Flicker", TypeStandard, 0.15f, 0, 1, "Motion", 1},
    {31, "Color Speed", TypeStandard, 0.1f, -4, 4, "Motion", 1},
    {32, "Audio React", TypeStandard, 0, 0, 2, "Motion", 1},
    {33, "Reveal", TypeStandard, 1, 0, 1, "Reveal", 1},
    {34, "Reveal Mode", TypeOption, 0, 0, 1, "Reveal", 3},
    {35, "Intro On Start", TypeBoolean, 0, 0, 1, "Reveal", 1},
    {36, "Intro Time", TypeStandard, 1.5f, 0.1f, 10, "Reveal", 1},
    {37, "Center Mark", TypeOption, 0, 0, 1, "Center", 5},
    {38, "Center Size", TypeStandard, 0.62f, 0.05f, 1, "Center", 1},
    {39, "Glow", TypeStandard, 1, 0, 3, "Output", 1},
    {40, "Glow Size", TypeStandard, 10, 0, 120, "Output", 1},
    {41, "Hot Core", TypeStandard, 0.5f, 0, 1, "Output", 1},
    {42, "Brightness", TypeStandard, 1, 0, 3, "Output", 1},
    {43, "FX Opacity", TypeStandard, 1, 0, 1, "Output", 1},
    {44, "Join Borders", TypeBoolean, 0, 0, 1, "Output", 1},
    {45, "Corner Radius", TypeStandard, 0, 0, 400, "Output", 1},
    {46, "Frame Only", TypeBoolean, 0, 0, 1, "Output", 1},
    {47, "Source Mix", TypeStandard, 1, 0, 1, "Output", 1},
    {48, "Audio FFT", TypeBuffer, 0, 0, 1, "", 2048},
};

TEST_F(GlowboundLibrary, ParameterTableAsTheHostSeesIt) {
    ASSERT_TRUE(h.initialise());
    const std::vector<host::ParamInfo> params = h.params(); // range query per parameter, as hosts do
    // Must stop the test on a mismatch, because the loop indexes params by the row's host number,
    // up to 48.
    ASSERT_EQ(params.size(), std::size(kRows));
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const host::ParamInfo& p = params[r.host];
        EXPECT_EQ(p.name, r.name);
        EXPECT_EQ(p.type, r.type);
        EXPECT_EQ(p.group, r.group);
        EXPECT_EQ(p.elementCount, r.elements);
        EXPECT_TRUE(p.visible);
        EXPECT_EQ(p.usage, r.type == TypeBuffer ? uint32_t{UsageFft} : uint32_t{UsageStandard});
        // Text parameters are checked by their default string and leave the loop here, before the
        // numeric default and range checks.
        if (p.isText()) {
            EXPECT_EQ(p.defaultText, "");
            continue;
        }
        // The table gives hues to four decimals, such as 0.5170, so the default is compared within
        // 0.0005, while the range limits have to match as floats.
        EXPECT_NEAR(p.defaultValue, r.def, 5e-4f);
        EXPECT_FLOAT_EQ(p.range.min, r.min);
        EXPECT_FLOAT_EQ(p.range.max, r.max);
    }
    EXPECT_EQ(params[8].extensions, std::vector<std::string>{"xml"});
    EXPECT_TRUE(params[4].extensions.empty());
}

TEST_F(GlowboundLibrary, OptionElementsAreNamedAndValuedByIndex) {
    ASSERT_TRUE(h.initialise());
    const host::ParamInfo screen = h.param(1);
    ASSERT_EQ(screen.elements.size(), 13u);
    EXPECT_EQ(screen.elements[0].name, "All");
    EXPECT_EQ(screen.elements[12].name, "12");
    const host::ParamInfo style = h.param(10);
    // Checked with ASSERT because the loop below indexes elements up to kStyleCount - 1.
    ASSERT_EQ(style.elements.size(), size_t(fx::kStyleCount));
    for (int i = 0; i < fx::kStyleCount; ++i) {
        EXPECT_EQ(style.elements[i].name, fx::kStyles[i].name);
        EXPECT_EQ(style.elements[i].value, float(i));
    }
    // The loop takes its expected names from fx::kStyles, so a change to that table would pass it
    // unnoticed. This literal pins the last entry independently.
    EXPECT_EQ(style.elements[27].name, "Cyber HUD");
    const struct {
        uint32_t host;
        std::vector<std::string> names;
    } lists[] = {
        {0, {"Advanced Output", "Grid", "Full Frame"}},
        {11,
         {"Style", "Color A", "Colors A+B", "Rainbow", "Fire", "Ice", "Synthwave", "Toxic", "Gold", "White"}},
        {27, {"Off", "4 Beats", "2 Beats", "1 Beat", "1/2 Beat", "1/4 Beat"}},
        {34, {"Draw", "From Middle", "Fade"}},
        {37, {"Style", "None", "Ring", "Crosshair", "Square"}},
    };
    // Option values are the element's position as a float, so in BPM Sync "1/4 Beat" is 5.0. The
    // order of the names is therefore part of what is tested: swapping two of them would change
    // what a stored value selects.
    for (const auto& l : lists) {
        const host::ParamInfo p = h.param(l.host);
        ASSERT_EQ(p.elements.size(), l.names.size()) << p.name;
        for (size_t e = 0; e < l.names.size(); ++e) {
            EXPECT_EQ(p.elements[e].name, l.names[e]) << p.name;
            EXPECT_EQ(p.elements[e].value, float(e)) << p.name;
        }
    }
}

// A 2.1 host may read the defaults before it asks for any range: they are in parameter units all the same,
// and the same numbers after the range query.
TEST_F(GlowboundLibrary, DefaultsAreInParameterUnitsBeforeAndAfterTheRangeQuery) {
    ASSERT_TRUE(h.initialise());
    // The dispatcher returns a float as its bit pattern in the low 32 bits of the result, so the
    // bits are reinterpreted, not converted as an integer.
    const auto defaultOf = [&](uint32_t i) { return bitsFloat(low(h.call(GetParameterDefault, i))); };
    // Filled in row order and read back by host index, which works because the two are the same in
    // kRows. It has to be complete before the first GetRange call below.
    std::vector<float> before;
    for (const Row& r : kRows)
        before.push_back(defaultOf(r.host));
    // A single query, here for Size, is the event the two passes are compared around. The record
    // carries the index in and the range out.
    RangeQueryRecord q{20, {}};
    ASSERT_EQ(low(h.call(GetRange, &q)), kSuccess);
    EXPECT_FLOAT_EQ(q.range.min, 1.0f);
    EXPECT_FLOAT_EQ(q.range.max, 200.0f);
    for (const Row& r : kRows) {
        // Text and file defaults are not floats, so the bits collected for them above are left
        // unexamined.
        if (r.type == TypeText || r.type == TypeFile)
            continue;
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(before[r.host], r.def, 5e-4f) << "before the range query";
        // Exact equality is right here, since both numbers come from the same call; only the
        // comparison with the table needs a tolerance.
        EXPECT_EQ(defaultOf(r.host), before[r.host]) << "after the range query";
    }
    // These three would differ clearly if defaults were scaled to 0..1: Size would read (10 - 1) /
    // 199, about 0.045, Speed 13 / 24, about 0.54, and Intro Time 1.4 / 9.9, about 0.14.
    EXPECT_EQ(before[20], 10.0f) << "Size";
    EXPECT_EQ(before[26], 1.0f) << "Speed";
    EXPECT_EQ(before[36], 1.5f) << "Intro Time";
}

TEST_F(GlowboundLibrary, ValuesRoundTripThroughAnInstanceInBothModes) {
    ASSERT_TRUE(h.initialise());
    void* inst = h.instantiate(640, 360);
    ASSERT_NE(inst, nullptr);
    // Before the range query the host speaks 0..1, even after reading a default in parameter units.
    EXPECT_EQ(bitsFloat(low(h.call(GetParameterDefault, 20u))), 10.0f);
    ASSERT_TRUE(h.setFloat(inst, 20, 0.5f));
    EXPECT_FLOAT_EQ(h.getFloat(inst, 20), 0.5f);
    // The display is in parameter units even while the host speaks 0..1: Size runs from 1 to 200,
    // so 0.5 is 1 + 0.5 * 199 = 100.5.
    EXPECT_EQ(h.display(inst, 20), "100.50");
    // Asking for the range of any one parameter switches the mode: this query is about parameter
    // 0, yet afterwards Size takes 42 as units.
    RangeQueryRecord q{0, {}};
    h.call(GetRange, &q);
    ASSERT_TRUE(h.setFloat(inst, 20, 42.0f));
    EXPECT_EQ(h.getFloat(inst, 20), 42.0f);
    EXPECT_EQ(h.display(inst, 20), "42.00");
    // Grid Columns is an integer parameter, so its display is rounded to a whole number: 7.5 shows
    // as 8.
    ASSERT_TRUE(h.setFloat(inst, 5, 7.5f));
    EXPECT_EQ(h.display(inst, 5), "8");
    std::string text = "Stage*";
    ASSERT_TRUE(h.setText(inst, 4, text.c_str()));
    // The new text has the same six characters' length, so it overwrites the buffer in place; a
    // plugin that had kept the pointer would now return the x's.
    text.assign("xxxxxx"); // the host's buffer is gone after the call
    EXPECT_EQ(h.getText(inst, 4), "Stage*");
    EXPECT_EQ(h.display(inst, 4), "Stage*");
    // The FFT buffer accepts a plain float set as well as element sets. Its elements run from 0 to
    // 2047, so 2048 is the first one refused, and Size refuses even element 0 because it is no
    // buffer.
    EXPECT_TRUE(h.setFloat(inst, 48, 3.0f));
    EXPECT_TRUE(h.setElement(inst, 48, 2047, 0.25f));
    EXPECT_FALSE(h.setElement(inst, 48, 2048, 0.25f));
    EXPECT_FALSE(h.setElement(inst, 20, 0, 0.25f));
    EXPECT_TRUE(h.deinstantiate(inst));
}

TEST_F(GlowboundLibrary, DispatcherAnswersEveryCodeSafely) {
    ASSERT_TRUE(h.initialise());
    void* inst = h.instantiate(64, 64);
    ASSERT_NE(inst, nullptr);
    // Put above a valid 32-bit argument, as a host may leave the upper half of the union unset.
    // The plugin has to read the low half alone: garbageHigh | 20 still means parameter 20.
    const uint64_t garbageHigh = 0xDEADBEEF00000000ull;
    // One raw dispatcher call. The input is the full width of the argument, so 0 serves both as
    // index 0 and as a null record pointer, depending on the code called.
    struct Case {
        const char* name;
        uint32_t code;
        bool withInstance;
        uint64_t input;
        uint64_t expected; // whole 64-bit result
    };
    // With 49 parameters, index 49 is the first one out of range. Calls that return a pointer or a
    // count answer 0 on bad input, while the others answer kFail, so the expected value depends on
    // the code. All cases share one instance and run in this order.
    const Case cases[] = {
        {"retired initialise", 1, false, 0, kFail},
        {"retired process frame", 3, true, 0, kFail},
        {"retired instantiate", 11, false, 0, kFail},
        {"retired deinstantiate", 12, true, 0, kFail},
        {"retired copy", 14, true, 0, kFail},
        {"unassigned 24", 24, true, 0, kFail},
        {"unassigned 30", 30, false, 0, kFail},
        {"unassigned 52", 52, false, 0, kFail},
        {"unknown code", 0xFFFFFFFFu, true, 0, kFail},
        {"parameter count", 4, false, 0, 49},
        {"caps: time", 10, false, 5, 1},
        {"caps: min inputs", 10, false, 10, 1},
        {"caps: max inputs, high garbage", 10, false, garbageHigh | 11, 1},
        {"caps: top-left textures", 10, false, 16, 0},
        {"caps: unknown", 10, false, 99, 0},
        {"type of Size, high garbage", 15, false, garbageHigh | 20, TypeStandard},
        {"type out of range", 15, false, 49, kFail},
        {"name out of range", 5, false, 49, 0},
        {"default out of range", 6, false, 1000, kFail},
        {"elements out of range", 31, false, 49, kFail},
        {"usage out of range", 32, false, 49, kFail},
        {"usage of the buffer", 32, false, 48, UsageFft},
        {"extensions of a text", 43, false, 4, 0},
        {"extensions of the file", 43, false, 8, 1},
        {"extensions out of range", 43, false, 77, 0},
        {"visibility out of range", 45, false, 49, kFail},
        {"visibility, high garbage", 45, false, garbageHigh | 3, 1},
        {"separators", 47, false, 1, 0},
        {"display without instance", 7, false, 20, kFail},
        {"set without instance", 8, false, 0, kFail},
        {"get without instance", 9, false, 20, kFail},
        {"input status without instance", 16, false, 0, kFail},
        {"process without instance", 17, false, 0, kFail},
        {"destroy without instance", 19, false, 0, kFail},
        {"time without instance", 20, false, 0, kFail},
        {"connect without instance", 21, false, 0, kFail},
        {"element without instance", 37, false, 0, kFail},
        {"beat without instance", 38, false, 0, kFail},
        {"events without instance", 46, false, 0, kFail},
        {"enable cap", 49, true, 16, kFail},
        {"display name", 51, true, 0, kFail},
        {"set with null record", 8, true, 0, kFail},
        {"beat with null record", 38, true, 0, kFail},
        {"time with null pointer", 20, true, 0, kFail},
        {"range with null record", 41, false, 0, kFail},
        {"group with null record", 50, false, 0, kFail},
        {"element name with null record", 35, false, 0, 0},
        {"element value with null record", 36, false, 0, kFail},
        {"events with null record", 46, true, 0, kFail},
        {"input status 0", 16, true, 0, 1},
        {"input status 1", 16, true, 1, kFail},
        {"get of a float out of range", 9, true, 49, kFail},
        {"sample rate", 40, true, garbageHigh | 48000, kSuccess},
        {"connect", 21, true, 0, kSuccess},
        {"disconnect", 22, true, 0, kSuccess},
    };
    for (const Case& c : cases) {
        Mixed in;
        // Writing the pointer member sets all 64 bits of the union, so no stale bytes reach the
        // plugin and the high garbage gets through.
        in.p = reinterpret_cast<void*>(static_cast<uintptr_t>(c.input));
        const Mixed out = h.call(c.code, in, c.withInstance ? inst : nullptr);
        // The whole result is compared, so a status or number with leftover bits in its upper half
        // fails.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(out.p), c.expected) << c.name;
    }
    // A stray handle is refused, not followed.
    int notAnInstance = 0;
    // The handle is the address of a plain int, so the plugin can refuse it by looking it up among
    // its instances, but not by reading fields through it.
    EXPECT_EQ(low(h.call(GetParameter, 20u, &notAnInstance)), kFail);
    EXPECT_TRUE(h.deinstantiate(inst));
    EXPECT_FALSE(h.deinstantiate(inst)) << "a destroyed instance is gone";
    // After destruction inst is just an old address; this checks that an ordinary call refuses it
    // as the second deinstantiate did.
    EXPECT_EQ(low(h.call(GetParameterDisplay, 20u, inst)), kFail);
}

TEST_F(GlowboundLibrary, RecordQueriesFillOnlyWhatTheyMay) {
    ASSERT_TRUE(h.initialise());
    char buffer[8];
    // The filler shows which bytes were written: after a 3-byte query for "Shape" the buffer
    // starts with "Sha" and the fourth byte is still x.
    std::memset(buffer, 'x', sizeof buffer);
    StringQueryRecord group{20, {buffer, 3}};
    ASSERT_EQ(low(h.call(GetParameterGroup, &group)), kSuccess);
    EXPECT_EQ(std::string(buffer, 4), "Shax") << "at most max bytes and no terminator";
    // A buffer length of zero is refused outright and does not count as an empty success.
    StringQueryRecord noRoom{20, {buffer, 0}};
    EXPECT_EQ(low(h.call(GetParameterGroup, &noRoom)), kFail);
    StringQueryRecord outOfRange{49, {buffer, 8}};
    EXPECT_EQ(low(h.call(GetParameterGroup, &outOfRange)), kFail);

    ElementQueryRecord ext{8, 0};
    EXPECT_STREQ(static_cast<const char*>(h.call(GetFileParameterExtension, &ext).p), "xml");
    // The preset file has one extension, at index 0, so index 1 is the first past the end and
    // gives null.
    ElementQueryRecord noExt{8, 1};
    EXPECT_EQ(h.call(GetFileParameterExtension, &noExt).p, nullptr);
    ElementQueryRecord element{27, 6};
    EXPECT_EQ(h.call(GetParameterElementName, &element).p, nullptr) << "BPM Sync has six elements";
    EXPECT_EQ(low(h.call(GetParameterElementValue, &element)), kFail);

    // Width and height start at 99, so the zeros checked below must have been written by the
    // plugin although the call fails.
    ThumbnailRecord thumb{99, 99, nullptr};
    EXPECT_EQ(low(h.call(GetThumbnail, &thumb)), kFail);
    EXPECT_EQ(thumb.width, 0u);
    EXPECT_EQ(thumb.height, 0u);
    // Unlike the group query, a range query for an unknown index succeeds and reports 0..1. The
    // starting 5s make sure that the answer is really written.
    RangeQueryRecord beyond{1000, {5, 5}};
    EXPECT_EQ(low(h.call(GetRange, &beyond)), kSuccess);
    EXPECT_EQ(beyond.range.min, 0.0f);
    EXPECT_EQ(beyond.range.max, 1.0f);
}

TEST_F(GlowboundLibrary, InstancesLiveAndDieInAnyOrderAndTheLibraryIsReusable) {
    // The second round initialises the same loaded library again after a full teardown, so
    // anything left over from the first round would show.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(h.initialise());
        void* a = h.instantiate(32, 32);
        void* b = h.instantiate(32, 32);
        void* c = h.instantiate(32, 32);
        ASSERT_TRUE(a && b && c);
        EXPECT_TRUE(a != b && b != c && a != c);
        // Style is an option, so the value is an element's number, not a fraction: 5 goes in and 5
        // comes back without a range query.
        ASSERT_TRUE(h.setFloat(b, 10, 5.0f));
        EXPECT_EQ(h.getFloat(a, 10), 0.0f) << "instances keep their own values";
        EXPECT_EQ(h.getFloat(b, 10), 5.0f);
        // The count starts at 7 and there is no event array, so 0 afterwards shows that the plugin
        // wrote the count and had nothing to store through the null pointer.
        ParamEventsQueryRecord events{7, nullptr};
        EXPECT_EQ(low(h.call(GetParameterEvents, &events, b)), kSuccess);
        EXPECT_EQ(events.numEvents, 0u);
        // The middle instance goes first, then the oldest, then the newest: neither creation order
        // nor its reverse.
        EXPECT_TRUE(h.deinstantiate(b));
        EXPECT_TRUE(h.deinstantiate(a));
        EXPECT_TRUE(h.deinstantiate(c));
        ASSERT_TRUE(h.deinitialise());
        // The query comes after deinitialise, so the next round's initialise, or the unload in
        // TearDown, meets a library that has already been brought back by it.
        EXPECT_EQ(low(h.call(GetNumParameters, 0u)), 49u) << "queries after teardown bring the library back";
    }
}

} // namespace
