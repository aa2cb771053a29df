// Drives an FFGL plugin through the headless host: lists its parameters as a host sees them, or renders a
// show through it (tools/glowbound-render/).
#include "glowbound-render/RenderFrames.h"
#include "host/Json.h"
#include "host/PluginHost.h"

#include "GlowboundVersion.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Answers --help and --version itself, hands a command line without --list-params to the renderer,
// and otherwise lists the plugin's parameters. For a listing, main reads the arguments strictly,
// listParams loads and initialises the plugin and collects its identity and parameters, and one of
// two printers writes them as an aligned table or as JSON. Listing errors go to stderr, so stdout
// carries nothing but the listing. It exits with 0 on success, 1 when the plugin does not load or
// initialise, and 2 for bad arguments.
void usage(FILE* out) {
    std::fputs("usage: glowbound-render --list-params [--json] [PLUGIN]\n"
               "       glowbound-render --version\n"
               "  PLUGIN defaults to Glowbound.so beside this program.\n",
               out);
    std::fputs(render_tool::usage(), out);
}

// Swaps the program's own name for the plugin's: "build/glowbound-render" gives
// "build/Glowbound.so". A bare name without a slash gives "./Glowbound.so", which is looked up
// from the working directory.
std::string defaultPlugin(const char* argv0) {
    std::string self = argv0;
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/Glowbound.so";
}

// %g keeps six significant digits and drops trailing zeros, so 0.1f prints as 0.1 and 1.0f as 1.
// That is meant for reading; the JSON listing uses jsonFloat instead.
std::string shortFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Builds the table's last column. Options "A" and "B" give "A|B", a buffer gives its count, and
// extensions "xml" and "json" give ".xml .json"; the dot is added here. Other types without
// extensions leave the column empty.
std::string elementsText(const host::ParamInfo& p) {
    std::string out;
    if (p.type == ffgl::TypeOption) {
        for (const host::ElementInfo& e : p.elements)
            out += (out.empty() ? "" : "|") + e.name;
    } else if (p.type == ffgl::TypeBuffer) {
        out = std::to_string(p.elementCount) + " elements";
    }
    for (const std::string& e : p.extensions)
        out += (out.empty() ? "." : " .") + e;
    return out;
}

void printText(const host::PluginIdentity& id, const std::vector<host::ParamInfo>& params) {
    // A type that is neither effect nor source is printed as a mixer.
    std::printf("%s \"%s\" (%s), FFGL %u.%u, version %u.%u, inputs %u..%u\n%s\n%s\n\n", id.uniqueId.c_str(),
                id.name.c_str(),
                id.type == ffgl::TypeEffect   ? "effect"
                : id.type == ffgl::TypeSource ? "source"
                                              : "mixer",
                id.apiMajor, id.apiMinor, id.versionMajor, id.versionMinor, id.minInputs, id.maxInputs,
                id.description.c_str(), id.about.c_str());
    // The column widths repeat those of the row format below, so change both together.
    std::printf("%4s  %-22s %-10s %10s %8s %8s  %-8s %s\n", "host", "name", "type", "default", "min", "max",
                "group", "elements");
    for (const host::ParamInfo& p : params) {
        // Text defaults are quoted so that an empty one still shows, as "".
        const std::string def = p.isText() ? "\"" + p.defaultText + "\"" : shortFloat(p.defaultValue);
        std::printf("%4u  %-22s %-10s %10s %8s %8s  %-8s %s\n", p.index, p.name.c_str(),
                    host::paramTypeName(p.type), def.c_str(), shortFloat(p.range.min).c_str(),
                    shortFloat(p.range.max).c_str(), p.group.c_str(), elementsText(p).c_str());
    }
}

void printJson(const host::PluginIdentity& id, const std::vector<host::ParamInfo>& params) {
    using host::jsonFloat;
    using host::jsonString;
    // The strings go through jsonString, which supplies their quotes, so their %s stands bare; the
    // two version pairs are plain numbers and get their quotes from the format.
    std::printf(
        "{\"uniqueId\": %s, \"name\": %s, \"type\": %u, \"apiVersion\": \"%u.%u\", \"pluginVersion\": "
        "\"%u.%u\",\n \"description\": %s,\n \"about\": %s, \"shortName\": %s, \"minInputs\": %u, "
        "\"maxInputs\": %u,\n \"params\": [",
        jsonString(id.uniqueId).c_str(), jsonString(id.name).c_str(), id.type, id.apiMajor, id.apiMinor,
        id.versionMajor, id.versionMinor, jsonString(id.description).c_str(), jsonString(id.about).c_str(),
        jsonString(id.shortName).c_str(), id.minInputs, id.maxInputs);
    for (size_t k = 0; k < params.size(); ++k) {
        const host::ParamInfo& p = params[k];
        std::string def = p.isText() ? jsonString(p.defaultText) : jsonFloat(p.defaultValue);
        // The comma is written before each entry but the first, because JSON allows none after the
        // last.
        std::printf("%s\n  {\"index\": %u, \"name\": %s, \"type\": %u, \"typeName\": %s, \"default\": %s, "
                    "\"min\": %s, "
                    "\"max\": %s, \"group\": %s, \"usage\": %u, \"elementCount\": %u, \"visible\": %s",
                    k ? "," : "", p.index, jsonString(p.name).c_str(), p.type,
                    jsonString(host::paramTypeName(p.type)).c_str(), def.c_str(),
                    jsonFloat(p.range.min).c_str(), jsonFloat(p.range.max).c_str(),
                    jsonString(p.group).c_str(), p.usage, p.elementCount, p.visible ? "true" : "false");
        // "elements" and, below, "extensions" are left out when empty, so a reader of the JSON
        // must treat both keys as optional.
        if (!p.elements.empty()) {
            std::printf(", \"elements\": [");
            for (size_t e = 0; e < p.elements.size(); ++e)
                std::printf("%s{\"name\": %s, \"value\": %s}", e ? ", " : "",
                            jsonString(p.elements[e].name).c_str(), jsonFloat(p.elements[e].value).c_str());
            std::printf("]");
        }
        if (!p.extensions.empty()) {
            std::printf(", \"extensions\": [");
            for (size_t e = 0; e < p.extensions.size(); ++e)
                std::printf("%s%s", e ? ", " : "", jsonString(p.extensions[e]).c_str());
            std::printf("]");
        }
        std::printf("}");
    }
    std::printf("\n]}\n");
}

int listParams(const std::string& plugin, bool json) {
    host::PluginHost h;
    std::string error;
    if (!h.load(plugin, &error)) {
        std::fprintf(stderr, "glowbound-render: %s\n", error.c_str());
        return 1;
    }
    // Nothing is printed until the parameters have been read, so a plugin that refuses to
    // initialise leaves stdout empty.
    const host::PluginIdentity id = h.identity();
    if (!h.initialise()) {
        std::fprintf(stderr, "glowbound-render: %s refused to initialise\n", plugin.c_str());
        return 1;
    }
    const std::vector<host::ParamInfo> params = h.params();
    if (json)
        printJson(id, params);
    else
        printText(id, params);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Counts only as the sole argument; beside others it is passed on like any unknown option.
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("glowbound-render %s\n", fx::kVersionText);
        return 0;
    }
    bool list = false, json = false;
    // A first pass over all arguments, so --help wins wherever it stands, even after a bad
    // argument, and --list-params need not come first.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        list = list || !std::strcmp(argv[i], "--list-params");
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    // The renderer gets the whole command line unchanged and parses it itself.
    if (!list)
        return render_tool::run(argc, argv, defaultPlugin(argv[0]));
    std::string plugin;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--list-params")) {
            continue;
        } else if (!std::strcmp(a, "--json")) {
            json = true;
        } else if (a[0] == '-' || !plugin.empty()) {
            // Also reached by a second plugin path. A plugin file whose name starts with a dash
            // has to be given as "./-name".
            std::fprintf(stderr, "glowbound-render: unexpected argument %s\n", a);
            usage(stderr);
            return 2;
        } else {
            plugin = a;
        }
    }
    return listParams(plugin.empty() ? defaultPlugin(argv[0]) : plugin, json);
}
