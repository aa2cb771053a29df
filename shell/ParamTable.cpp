// Glowbound's parameter table, in declaration order (the row number is the index into it).
#include "shell/ParamTable.h"

#include "look/StyleTable.h"
#include "shell/ParamRows.h"

namespace fx {
namespace {

using K = ParamKind;

// "Style" takes its elements from the style table, built once when the library loads.
const ParamDescriptor* makeTable() {
    // Columns follow ParamDescriptor: name, kind, default, minimum, maximum, group, text, rgb. The
    // array is static because the returned pointer outlives the call, and not const because the
    // Style row gets its text below. An Option default counts elements from 0, so "Screen" starts
    // on "All" and element 3 is screen 3. Reordering the elements of a list changes what a given
    // index selects.
    static ParamDescriptor rows[] = {
        {"Slices", K::Option, 0, 0, 0, "Slices", "Advanced Output|Grid|Full Frame", 0},
        {"Screen", K::Option, 0, 0, 0, "Slices", "All|1|2|3|4|5|6|7|8|9|10|11|12", 0},
        {"Slice From", K::Integer, 0, 0, 512, "Slices", nullptr, 0},
        {"Slice To", K::Integer, 0, 0, 512, "Slices", nullptr, 0},
        {"Name Filter", K::Text, 0, 0, 0, "Slices", "", 0},
        {"Grid Columns", K::Integer, 4, 1, 64, "Slices", nullptr, 0},
        {"Grid Rows", K::Integer, 2, 1, 64, "Slices", nullptr, 0},
        {"Grid Gap", K::Float, 0, 0, 200, "Slices", nullptr, 0},
        {"Preset File", K::File, 0, 0, 0, "Slices", "xml", 0},
        {"Reload Slices", K::Event, 0, 0, 0, "Slices", nullptr, 0},
        {"Style", K::Option, 0, 0, 0, "Frame", nullptr, 0},
        {"Colors", K::Option, 0, 0, 0, "Frame",
         "Style|Color A|Colors A+B|Rainbow|Fire|Ice|Synthwave|Toxic|Gold|White", 0},
        {"Color A", K::Color, 0, 0, 0, "Frame", nullptr, 0x00E5FF},
        {"Color B", K::Color, 0, 0, 0, "Frame", nullptr, 0xFF2BD6},
        {"Size", K::Float, 10, 1, 200, "Shape", nullptr, 0},
        {"Thickness", K::Float, 1, 0.2f, 4, "Shape", nullptr, 0},
        {"Inset", K::Float, 6, 0, 600, "Shape", nullptr, 0},
        {"Corner Size", K::Float, 60, 0, 1000, "Shape", nullptr, 0},
        {"Effect Height", K::Float, 80, 4, 1500, "Shape", nullptr, 0},
        {"Detail", K::Float, 1, 0.25f, 4, "Shape", nullptr, 0},
        {"Speed", K::Float, 1, -12, 12, "Motion", nullptr, 0},
        {"BPM Sync", K::Option, 0, 0, 0, "Motion", "Off|4 Beats|2 Beats|1 Beat|1/2 Beat|1/4 Beat", 0},
        {"Animation Speed", K::Float, 1, 0, 4, "Motion", nullptr, 0},
        {"Energy", K::Float, 1, 0, 2, "Motion", nullptr, 0},
        {"Flicker", K::Float, 0.15f, 0, 1, "Motion", nullptr, 0},
        {"Color Speed", K::Float, 0.1f, -4, 4, "Motion", nullptr, 0},
        {"Audio React", K::Float, 0, 0, 2, "Motion", nullptr, 0},
        {"Reveal", K::Float, 1, 0, 1, "Reveal", nullptr, 0},
        {"Reveal Mode", K::Option, 0, 0, 0, "Reveal", "Draw|From Middle|Fade", 0},
        {"Intro On Start", K::Boolean, 0, 0, 0, "Reveal", nullptr, 0},
        {"Intro Time", K::Float, 1.5f, 0.1f, 10, "Reveal", nullptr, 0},
        {"Center Mark", K::Option, 0, 0, 0, "Center", "Style|None|Ring|Crosshair|Square", 0},
        {"Center Size", K::Float, 0.62f, 0.05f, 1, "Center", nullptr, 0},
        {"Glow", K::Float, 1, 0, 3, "Output", nullptr, 0},
        {"Glow Size", K::Float, 10, 0, 120, "Output", nullptr, 0},
        {"Hot Core", K::Float, 0.5f, 0, 1, "Output", nullptr, 0},
        {"Brightness", K::Float, 1, 0, 3, "Output", nullptr, 0},
        {"FX Opacity", K::Float, 1, 0, 1, "Output", nullptr, 0},
        {"Join Borders", K::Boolean, 0, 0, 0, "Output", nullptr, 0},
        {"Corner Radius", K::Float, 0, 0, 400, "Output", nullptr, 0},
        {"Frame Only", K::Boolean, 0, 0, 0, "Output", nullptr, 0},
        {"Source Mix", K::Float, 1, 0, 1, "Output", nullptr, 0},
    };
    // The array takes its length from the initializer, so a row added or removed without changing
    // row::Count stops the build. Two swapped rows still pass, so their order has to be checked by
    // hand against the row numbers.
    static_assert(sizeof rows / sizeof rows[0] == row::Count, "one row per parameter row number");
    // The row stores only the pointer, so the string behind it must stay alive and unchanged as
    // long as the table is in use.
    rows[row::Style].text = styleOptionText().c_str();
    return rows;
}

} // namespace

// The first call builds the table and the descriptor; later calls return the same object, so
// callers may keep the reference.
const PluginDescriptor& glowboundDescriptor() {
    // The count is in table rows, not host parameters: the 42 rows include two colors, which
    // hostParamsOf counts as four each, giving 48. The flags say that the plugin takes an input
    // texture and wants the audio buffer.
    static const PluginDescriptor descriptor{makeTable(), row::Count, false, true};
    return descriptor;
}

} // namespace fx
