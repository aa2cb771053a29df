// Resolving typed NAME=VALUE pairs against a plugin's reported parameters.
#include "host/ParamByName.h"

#include "platform/FileNames.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace host {
namespace {

// Turns what a user typed into writes for a plugin. Pairs come from splitNameValue, singly or
// through readNamedValues; resolveParam finds the parameter, fills a blank write and hands the
// value to the resolver for its type, which sets the floats or words a problem; applyParam then
// sends the write to an instance. A write is meant to be applied only after resolveParam returned
// true, because a failed resolve can leave it without a value. Trimming includes '\r', so
// parameter files with Windows line ends work too.
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("\"" + names[i] + "\"");
    return out;
}

// Edits that turn a into b: insertions, deletions, substitutions, and swaps of two neighbours ("Stlye").
size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b; column 0
    // is pure deletion, row 0 pure insertion, and the answer is the last cell.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours costs 1 on top of the cell two back in both directions: "stlye"
            // to "style" is 1, where substitutions would make it 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string shortNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Switch words: 1 for on, 0 for off, -1 for anything else.
int switchValue(const std::string& text) {
    const std::string t = platform::lowerAscii(text);
    if (t == "on" || t == "true" || t == "yes" || t == "1")
        return 1;
    if (t == "off" || t == "false" || t == "no" || t == "0")
        return 0;
    return -1;
}

// A write to `p` that carries no value yet.
ParamWrite blankWrite(const ParamInfo& p) {
    ParamWrite w;
    w.name = p.name;
    w.index = p.index;
    w.type = p.type;
    return w;
}

bool isColourPart(uint32_t type) {
    return type >= ffgl::TypeHue && type <= ffgl::TypeAlpha;
}

// Element names are tried before element values, so an element named "2" wins over another whose
// value is 2. Both paths store the element's value, not its position.
bool resolveOption(const ParamInfo& p, const std::string& value, ParamWrite& out, std::string& problem) {
    std::vector<std::string> names;
    for (const ElementInfo& e : p.elements) {
        if (platform::lowerAscii(e.name) == platform::lowerAscii(value)) {
            out.floats = {e.value};
            return true;
        }
        names.push_back(e.name);
    }
    double number = 0.0;
    if (parseNumber(value, number)) {
        for (const ElementInfo& e : p.elements) {
            if (double(e.value) == number) {
                out.floats = {e.value};
                return true;
            }
        }
    }
    problem = "\"" + value + "\" is not a choice of \"" + p.name + "\"";
    const std::vector<std::string> close = closeMatches(value, names);
    if (!close.empty())
        problem += "; did you mean " + quotedList(close) + "?";
    else if (names.size() <= 16)
        problem += "; it takes " + quotedList(names);
    else
        problem += "; --list-params shows its " + std::to_string(names.size()) + " choices";
    return false;
}

// `at` is the hue's position in params. applyParam writes the three floats to consecutive indices,
// so saturation and brightness must be the next two parameters, or the write would land in
// unrelated ones.
bool resolveColour(const std::vector<ParamInfo>& params, size_t at, const std::string& value, ParamWrite& out,
                   std::string& problem) {
    float rgb[3];
    if (!parseHexColour(value, rgb)) {
        problem = "\"" + params[at].name + "\" takes a colour as #RRGGBB, not \"" + value + "\"";
        return false;
    }
    if (at + 2 >= params.size() || params[at + 1].type != ffgl::TypeSaturation ||
        params[at + 2].type != ffgl::TypeBrightness) {
        problem = "\"" + params[at].name + "\" is a hue without saturation and brightness beside it";
        return false;
    }
    float hsb[3];
    rgbToHsb(rgb, hsb);
    out.floats.assign(hsb, hsb + 3);
    return true;
}

// A value outside the range is refused, not clamped. For an integer parameter "2.0" passes and
// "2.5" does not, since only the value has to be whole.
bool resolveNumber(const ParamInfo& p, const std::string& value, ParamWrite& out, std::string& problem) {
    double number = 0.0;
    const bool whole = p.type == ffgl::TypeInteger;
    const double lo = p.range.min, hi = p.range.max;
    const std::string range = shortNumber(lo) + " to " + shortNumber(hi);
    if (!parseNumber(value, number) || (whole && number != std::floor(number)) || number < lo ||
        number > hi) {
        problem = "\"" + p.name + "\" takes " + (whole ? "a whole number" : "a number") + " from " + range +
                  ", not \"" + value + "\"";
        return false;
    }
    out.floats = {float(number)};
    return true;
}

} // namespace

bool parseNumber(const std::string& text, double& value) {
    const std::string t = trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use: "1.5x" leaves end before the x and is
    // refused, as are "nan" and "inf", which strtod itself accepts.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool splitNameValue(const std::string& text, const std::string& origin, NamedValue& out) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    out.name = trim(text.substr(0, eq));
    out.value = trim(text.substr(eq + 1));
    // Needs two characters, or a lone quote would count as both the opening and the closing one.
    // Title = "a=b" yields the value a=b, as the split took the first '='.
    if (out.value.size() >= 2 && out.value.front() == '"' && out.value.back() == '"')
        out.value = out.value.substr(1, out.value.size() - 2);
    out.origin = origin;
    return !out.name.empty();
}

// Pairs are appended to `out`, and those read before a bad line stay in it when the call fails.
bool readNamedValues(const std::string& path, std::vector<NamedValue>& out, std::string& problem) {
    std::ifstream in(path);
    if (!in) {
        problem = "cannot read the parameter file " + path;
        return false;
    }
    std::string line;
    // Skipped lines count too, so the number in `origin` is the line's place in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        NamedValue nv;
        const std::string origin = path + ":" + std::to_string(number);
        if (!splitNameValue(t, origin, nv)) {
            problem = origin + ": expected NAME=VALUE, got \"" + t + "\"";
            return false;
        }
        out.push_back(nv);
    }
    // getline ends the loop at the end of the file and on a read error alike; bad() tells the
    // error.
    if (in.bad()) {
        problem = "cannot read the parameter file " + path;
        return false;
    }
    return true;
}

// Returns a pointer into `params`, valid only while that vector lives unchanged; resolveParam
// derives the parameter's position from it.
const ParamInfo* findParam(const std::vector<ParamInfo>& params, const std::string& name) {
    const std::string wanted = platform::lowerAscii(trim(name));
    for (const ParamInfo& p : params) {
        if (platform::lowerAscii(p.name) == wanted)
            return &p;
    }
    return nullptr;
}

// `element` must be below the option's element count; the assert checks that only in builds
// without NDEBUG.
ParamWrite choiceWrite(const ParamInfo& option, size_t element) {
    assert(element < option.elements.size() && "a choice the option has");
    ParamWrite w = blankWrite(option);
    w.floats = {option.elements[element].value};
    return w;
}

bool resolveParam(const std::vector<ParamInfo>& params, const NamedValue& typed, ParamWrite& out,
                  std::string& problem) {
    const ParamInfo* found = findParam(params, typed.name);
    if (found == nullptr) {
        std::vector<std::string> names;
        for (const ParamInfo& p : params)
            names.push_back(p.name);
        problem = "no parameter is called \"" + typed.name + "\"";
        const std::vector<std::string> close = closeMatches(typed.name, names);
        problem +=
            close.empty() ? "; --list-params shows them all" : "; did you mean " + quotedList(close) + "?";
        return false;
    }
    const ParamInfo& p = *found;
    const size_t at = size_t(found - params.data());
    out = blankWrite(p);
    const std::string value = trim(typed.value);
    switch (p.type) {
    case ffgl::TypeText:
    case ffgl::TypeFile:
        out.isText = true;
        out.text = value;
        return true;
    case ffgl::TypeBoolean:
    case ffgl::TypeEvent: {
        const int on = switchValue(value);
        if (on < 0) {
            problem = "\"" + p.name + "\" is a switch: on or off, not \"" + value + "\"";
            return false;
        }
        out.floats = {float(on)};
        return true;
    }
    case ffgl::TypeOption:
        return resolveOption(p, value, out, problem);
    case ffgl::TypeHue: {
        // The colour's own name takes a whole colour; a plain number is its hue.
        double hue = 0.0;
        // 0.5 is taken as the hue and #FF8000 as a colour. Six plain digits such as 123456 also
        // parse as a number, so a colour of that kind needs its '#'.
        if (!value.empty() && value[0] != '#' && parseNumber(value, hue))
            return resolveNumber(p, value, out, problem);
        return resolveColour(params, at, value, out, problem);
    }
    case ffgl::TypeStandard:
    case ffgl::TypeInteger:
        return resolveNumber(p, value, out, problem);
    default:
        if (isColourPart(p.type))
            return resolveNumber(p, value, out, problem);
        problem = "\"" + p.name + "\" cannot be set by name" +
                  (p.type == ffgl::TypeBuffer ? " (the host fills it: see --audio)" : "");
        return false;
    }
}

bool applyParam(PluginHost& host, void* instance, const ParamWrite& write) {
    if (write.isText)
        return host.setText(instance, write.index, write.text.c_str());
    bool ok = true;
    // The call stands before `&& ok`, so the remaining floats are still written after one is
    // refused.
    for (size_t i = 0; i < write.floats.size(); ++i)
        ok = host.setFloat(instance, write.index + uint32_t(i), write.floats[i]) && ok;
    return ok;
}

std::vector<std::string> closeMatches(const std::string& typed, const std::vector<std::string>& candidates,
                                      size_t most) {
    const std::string t = platform::lowerAscii(typed);
    std::vector<std::pair<size_t, std::string>> scored;
    for (const std::string& c : candidates) {
        const std::string l = platform::lowerAscii(c);
        const size_t distance = editDistance(t, l);
        const bool contains =
            !t.empty() && (l.find(t) != std::string::npos || t.find(l) != std::string::npos);
        // One edit is allowed for short words and a third of the length for longer ones:
        // "brightnes" (9 letters) may be 3 away. Mere containment is ranked 100 behind: "bright"
        // for "Brightness" has distance 4, over its limit of 2, and scores 104.
        if (distance <= std::max<size_t>(1, t.size() / 3))
            scored.push_back({distance, c});
        else if (contains)
            scored.push_back({100 + distance, c});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& s : scored) {
        if (out.size() == most)
            break;
        // Parameters may share a name, which is then suggested once.
        if (std::find(out.begin(), out.end(), s.second) == out.end())
            out.push_back(s.second);
    }
    return out;
}

bool parseHexColour(const std::string& text, float rgb[3]) {
    std::string t = trim(text);
    if (!t.empty() && t[0] == '#')
        t = t.substr(1);
    // The digits are checked here because strtoul would also take a sign or blanks. "80" becomes
    // 128 / 255, about 0.502.
    if (t.size() != 6 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(std::strtoul(t.substr(size_t(c) * 2, 2).c_str(), nullptr, 16)) / 255.0f;
    return true;
}

void rgbToHsb(const float rgb[3], float hsb[3]) {
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float M = std::max({r, g, b}), m = std::min({r, g, b}), d = M - m;
    float hue = 0.0f;
    if (d > 1e-6f) {
        // h counts sixths of the colour circle: pure blue gives 0 + 4, so hue 4 / 6 = 0.667.
        // Between magenta and red h is negative: (1, 0, 0.5) gives -0.5, hue -0.083, which wraps
        // to 0.917. Greys skip this, as d would be a zero divisor, and keep hue 0.
        float h = M == r ? std::fmod((g - b) / d, 6.0f) : M == g ? (b - r) / d + 2.0f : (r - g) / d + 4.0f;
        hue = h / 6.0f;
        if (hue < 0.0f)
            hue += 1.0f;
    }
    hsb[0] = hue;
    hsb[1] = M > 1e-6f ? d / M : 0.0f;
    hsb[2] = M;
}

} // namespace host
