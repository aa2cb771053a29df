// Outline geometry of a preset file as JSON: outlines, units, primitives and their tables.
#include "tools/glowbound-slices/Outlines.h"

#include "host/Json.h"
#include "host/ParamByName.h"
#include "platform/Files.h"
#include "shell/ParamRows.h"
#include "shell/ParamTable.h"
#include "slices/PresetReader.h"
#include "tools/glowbound-slices/OutlineParams.h"

#include <cmath>
#include <cstdio>

namespace fx::tool {
namespace {

using host::jsonFloat;
using host::jsonString;

// Turns command-line options into a geometry request, builds the outline geometry of one preset
// file and writes the request and the resulting tables as a single JSON object. Options are
// collected in a ParamStore, the file is read into a SliceSet, and refreshTables combines the two;
// only then is there anything for outlinesJson to print. The small helpers each return a finished
// piece of JSON text, which the larger ones join. The per-primitive tables run parallel: one index
// selects the same primitive in each of them, and units work the same way.
constexpr int kExitOk = 0;
constexpr int kExitRejected = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: glowbound-slices --outlines FILE [--view WxH] [--join] [--radius R] [--set NAME=VALUE ...]\n"
    "\n"
    "Prints, as JSON, the outlines, units and primitives Glowbound makes of an Advanced Output file for a\n"
    "view of W x H px (default 1920x1080). --join turns \"Join Borders\" on, --radius sets \"Corner "
    "Radius\";\n"
    "--set takes the \"Slices\" parameters and those that shape the outlines by display name, with the\n"
    "values glowbound-render's --set takes, e.g.\n"
    "--set \"Slices=Grid\" --set \"Grid Gap=10\" --set \"Style=Electric\" --set \"Size=12\".\n";

std::string pair(Vec2 p) {
    return "[" + jsonFloat(p.x) + ", " + jsonFloat(p.y) + "]";
}

// The separator goes before each point but the first, so an empty ring gives "[]". The first point
// is not repeated at the end unless the ring itself holds it twice.
std::string ringJson(const Ring& ring) {
    std::string out = "[";
    for (size_t i = 0; i < ring.size(); ++i) {
        out += (i ? ", " : "") + pair(ring[i]);
    }
    return out + "]";
}

std::string boolJson(bool b) {
    return b ? "true" : "false";
}

// Leaves out the view size, which outlinesJson prints under its own key. The reaches here are the
// request's raw values; the top-level "reach" holds the quantised ones.
std::string requestJson(const GeometryRequest& r) {
    std::string out = "{";
    out += "\"source\": " + std::to_string(r.source);
    out += ", \"screen\": " + std::to_string(r.screen);
    out += ", \"sliceFrom\": " + std::to_string(r.sliceFrom);
    out += ", \"sliceTo\": " + std::to_string(r.sliceTo);
    out += ", \"nameFilter\": " + jsonString(r.nameFilter);
    out += ", \"gridColumns\": " + std::to_string(r.gridColumns);
    out += ", \"gridRows\": " + std::to_string(r.gridRows);
    out += ", \"gridGap\": " + jsonFloat(r.gridGap);
    out += ", \"joinMode\": " + std::to_string(r.joinMode);
    out += ", \"cornerRadius\": " + jsonFloat(r.cornerRadius);
    out += ", \"period\": " + jsonFloat(r.period);
    out += ", \"reachInside\": " + jsonFloat(r.reachInside);
    out += ", \"reachOutside\": " + jsonFloat(r.reachOutside);
    return out + "}";
}

// k must be below the number of primitives, and the edge and texel tables must come from the same
// refresh, since k indexes them all without a check.
std::string primitiveJson(const OutlineGeometry& g, size_t k) {
    const OutlinePrimitive& p = g.units().primitives[k];
    const LocalBox& box = g.edges().boxes[k];
    std::string out = "{";
    out += "\"a\": " + pair(p.a);
    out += ", \"b\": " + pair(p.b);
    out += ", \"length\": " + jsonFloat(p.length);
    out += ", \"along\": " + jsonFloat(p.along);
    out += ", \"side\": " + std::to_string(p.side);
    out += ", \"prev\": " + std::to_string(p.prev);
    out += ", \"next\": " + std::to_string(p.next);
    out += ", \"flags\": " + std::to_string(p.flags);
    out += ", \"unit\": " + std::to_string(p.unit);
    out += ", \"ringLength\": " + jsonFloat(p.ringLength);
    out += ", \"ringFirst\": " + std::to_string(p.ringFirst);
    out += ", \"ringCount\": " + std::to_string(p.ringCount);
    out += ", \"isArc\": " + boolJson(p.isArc != 0);
    out += ", \"centre\": " + pair(p.centre);
    out += ", \"radius\": " + jsonFloat(p.radius);
    out += ", \"sign\": " + jsonFloat(p.sign);
    out += ", \"bulge\": " + jsonFloat(p.bulge);
    out += ", \"tanStart\": " + jsonFloat(p.tanStart);
    out += ", \"tanEnd\": " + jsonFloat(p.tanEnd);
    out += ", \"reachIn\": " + jsonFloat(p.reachIn);
    out += ", \"localBox\": [" + jsonFloat(box.umin) + ", " + jsonFloat(box.umax) + ", " +
           jsonFloat(box.vmin) + ", " + jsonFloat(box.vmax) + "]";
    out += ", \"neighbours\": [";
    // Each primitive owns a block of kMaxNeighbours slots, so primitive 2 starts at slot 2 *
    // kMaxNeighbours. Only the first neighbourCount[k] slots of the block are printed.
    for (int m = 0; m < g.edges().neighbourCount[k]; ++m) {
        out += (m ? ", " : "") + std::to_string(g.edges().neighbours[k * kMaxNeighbours + size_t(m)]);
    }
    out += "]";
    out += ", \"countStart\": " + jsonFloat(g.edgeTexels().patternStart[k]);
    out += ", \"count\": " + jsonFloat(g.edgeTexels().patternCount[k]);
    return out + "}";
}

std::string unitJson(const OutlineGeometry& g, size_t u) {
    const OutlineUnit& rec = g.units().unitRecords[u];
    std::string out = "{\"rings\": [";
    const UnitRings& rings = g.units().units[u];
    for (size_t j = 0; j < rings.size(); ++j) {
        out += (j ? ", " : "") + ringJson(rings[j]);
    }
    out += "], \"centre\": " + pair({rec.centreX, rec.centreY});
    out += ", \"min\": " + pair({rec.minX, rec.minY});
    out += ", \"max\": " + pair({rec.maxX, rec.maxY});
    out += ", \"outerLength\": " + jsonFloat(rec.outerLength);
    // The table holds eight floats per unit, so unit 3 starts at float 24. Floats 0 to 5 of the
    // block are read below; the last two are not printed.
    const float* grid = &g.edges().gridTable[8 * u];
    // Float 2 is the inverse of the cell size: 0.05 prints as a cell size of 20. A value that is
    // not positive means the unit has no grid, and testing it first also keeps the division below
    // away from zero.
    if (grid[2] > 0.0f) {
        out += ", \"grid\": {\"origin\": " + pair({grid[0], grid[1]}) +
               ", \"cellSize\": " + jsonFloat(1.0f / grid[2]) +
               ", \"columns\": " + std::to_string(int(grid[3])) +
               ", \"rows\": " + std::to_string(int(grid[4])) +
               ", \"firstCell\": " + std::to_string(int(grid[5])) + "}";
    } else {
        out += ", \"grid\": null";
    }
    return out + "}";
}

// Splits at the first lower-case "x", so "1920x1080" gives 1920 and 1080 while "1920X1080" is
// refused. w and h are written only on success, so a failed parse leaves the caller's values as
// they were.
bool parseView(const std::string& text, int32_t& w, int32_t& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    double fw = 0, fh = 0;
    if (!host::parseNumber(text.substr(0, x), fw) || !host::parseNumber(text.substr(x + 1), fh)) {
        return false;
    }
    // Both sizes must be whole numbers from 1 to 65536, which makes the casts below exact. 1920.5
    // fails the floor comparison, and so would a NaN, which passes the range tests.
    if (fw < 1 || fh < 1 || fw > 65536 || fh > 65536 || fw != std::floor(fw) || fh != std::floor(fh)) {
        return false;
    }
    w = int32_t(fw);
    h = int32_t(fh);
    return true;
}

int usage(const std::string& problem) {
    std::fprintf(stderr, "glowbound-slices: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// The slice set of the file, or none (with the exit code) when it cannot be read.
bool readSliceFile(const std::string& path, SliceSet& set, int& exitCode) {
    std::string text;
    // The two failures keep separate exit codes: 2 for a file that cannot be read, 1 for one that
    // was read but rejected. On success exitCode is left untouched.
    if (!platform::readWholeFile(path, text, kMaxPresetBytes)) {
        std::fprintf(stderr, "glowbound-slices: cannot read %s\n", path.c_str());
        exitCode = kExitUsage;
        return false;
    }
    if (!readPreset(text, set)) {
        std::fprintf(stderr, "glowbound-slices: %s has no ScreenSetup element or nests too deep\n",
                     path.c_str());
        exitCode = kExitRejected;
        return false;
    }
    // Only a set that was read successfully gets a path and a version. The version can be a
    // constant because the command reads a single set per run.
    set.sourcePath = path;
    set.version = 1;
    return true;
}

} // namespace

// Expects geometry already refreshed with this same request; the request is printed as given and
// not compared with the tables.
std::string outlinesJson(const OutlineGeometry& g, const GeometryRequest& request) {
    std::string out = "{";
    out +=
        "\"view\": [" + std::to_string(request.viewWidth) + ", " + std::to_string(request.viewHeight) + "]";
    out += ", \"request\": " + requestJson(request);
    // These are the reaches after quantiseReach, inside first, and can differ from the raw ones in
    // "request".
    out += ", \"reach\": [" + jsonFloat(quantiseReach(request.reachInside)) + ", " +
           jsonFloat(quantiseReach(request.reachOutside)) + "]";
    out += ",\n\"outlines\": [";
    const auto& outlines = g.layout().outlines;
    for (size_t i = 0; i < outlines.size(); ++i) {
        // The std::string wrapper is needed: the separator and the literal after it are both
        // character pointers, which cannot be added.
        out += std::string(i ? ",\n  " : "\n  ") + "{\"points\": " + ringJson(outlines[i].points) +
               ", \"isRect\": " + boolJson(outlines[i].isRect) + "}";
    }
    out += "],\n\"boxes\": [";
    const auto& boxes = g.layout().boxes;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // boxUnit may be shorter than the list of boxes; a box without an entry is printed with
        // unit 0 instead of reading past the end.
        const int32_t unit = i < g.units().boxUnit.size() ? g.units().boxUnit[i] : 0;
        out += std::string(i ? ",\n  " : "\n  ") + "{\"centre\": " + pair(boxes[i].centre) +
               ", \"axis\": " + pair(boxes[i].axis) + ", \"half\": " + pair(boxes[i].half) +
               ", \"unit\": " + std::to_string(unit) + "}";
    }
    out += "],\n\"units\": [";
    for (size_t u = 0; u < g.units().units.size(); ++u) {
        out += std::string(u ? ",\n  " : "\n  ") + unitJson(g, u);
    }
    out += "],\n\"primitives\": [";
    for (size_t k = 0; k < g.units().primitives.size(); ++k) {
        out += std::string(k ? ",\n  " : "\n  ") + primitiveJson(g, k);
    }
    out += "],\n\"ringTotals\": [";
    const auto& totals = g.edgeTexels().ringTotal;
    for (size_t r = 0; r < totals.size(); ++r) {
        out += (r ? ", " : "") + jsonFloat(totals[r]);
    }
    out += "], \"gridUnits\": " + std::to_string(g.edges().gridUnits);
    // A cell takes two entries in the array, so 10 entries are reported as 5 cells.
    out += ", \"cells\": " + std::to_string(g.edges().cells.size() / 2);
    out += ", \"listEntries\": " + std::to_string(g.edges().list.size());
    // 17 significant digits are enough to read a double back exactly. The longest such text, with
    // sign and exponent, is about 24 characters, so it fits the buffer.
    char area[64];
    std::snprintf(area, sizeof area, "%.17g", g.quadArea());
    out += ", \"quadArea\": " + std::string(area);
    return out + "}\n";
}

// Options are applied from left to right, so when one parameter is set twice the later value
// stays. The first bad argument ends the run before the file is opened.
int runOutlinesCommand(int argc, char** argv) {
    std::string file;
    int32_t w = 1920, h = 1080;
    ParamStore params(glowboundDescriptor());
    std::string problem;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--outlines" || arg == "--view" || arg == "--radius" || arg == "--set") {
            if (!hasValue) {
                return usage(arg + " needs a value");
            }
            // The next argument is taken as the value whatever it looks like, so "--set --join"
            // tries to split "--join" and does not turn joining on.
            const std::string value = argv[++i];
            if (arg == "--outlines") {
                file = value;
            } else if (arg == "--view") {
                if (!parseView(value, w, h)) {
                    return usage("--view takes WxH, e.g. 1920x1080");
                }
            } else if (arg == "--radius") {
                // Same route as --set "Corner Radius=R", so the same value rules and messages
                // apply.
                if (!setParamByName(params, "Corner Radius", value, problem)) {
                    return usage(problem);
                }
            } else {
                host::NamedValue nv;
                if (!host::splitNameValue(value, "--set", nv)) {
                    return usage("--set takes NAME=VALUE");
                }
                if (!setParamByName(params, nv.name, nv.value, problem)) {
                    return usage(problem);
                }
            }
        } else if (arg == "--join") {
            // Needs no name lookup or value parsing, so it writes the row directly and cannot
            // fail.
            params.setValue(row::JoinBorders, 1.0f);
        } else {
            return usage("unknown argument " + arg);
        }
    }
    // Also catches an empty file name given as the value of --outlines.
    if (file.empty()) {
        return usage("--outlines needs a file");
    }
    SliceSet set;
    int exitCode = kExitOk;
    if (!readSliceFile(file, set, exitCode)) {
        return exitCode;
    }
    // Built after the loop because it takes the parameter values as they stand at this moment; an
    // option applied later would not reach it.
    const GeometryRequest request = toolRequest(params, w, h);
    OutlineGeometry geometry;
    // Fills the tables that outlinesJson reads, so it has to run before the print.
    geometry.refreshTables(request, &set);
    std::fputs(outlinesJson(geometry, request).c_str(), stdout);
    return kExitOk;
}

} // namespace fx::tool
