// Parameters by their display names, as a user types them: NAME=VALUE pairs resolved against the parameters
// a plugin reports through its queries. The one parser of both command-line tools.
#pragma once

#include "host/PluginHost.h"

#include <string>
#include <vector>

namespace host {

// One NAME=VALUE as typed, with where it came from for messages ("--set", or "FILE:LINE").
struct NamedValue {
    std::string name;
    std::string value;
    std::string origin;
};

// What one NAME=VALUE writes: floats into consecutive host parameters from `index` (a colour by #RRGGBB
// writes hue, saturation and brightness), or a text.
struct ParamWrite {
    std::string name; // as the plugin spells it
    uint32_t index = 0;
    uint32_t type = 0; // type of the parameter at index
    std::vector<float> floats;
    bool isText = false;
    std::string text;
};

// "NAME=VALUE" split at the first '='; blanks around both parts dropped, and one pair of double quotes
// around the value. False when there is no '=' or the name is empty.
bool splitNameValue(const std::string& text, const std::string& origin, NamedValue& out);

// A --params file: one NAME=VALUE a line; blank lines and lines starting with '#' are skipped. False with
// `problem` (naming the file and line) when the file cannot be read or a line is not a pair.
bool readNamedValues(const std::string& path, std::vector<NamedValue>& out, std::string& problem);

// The parameter called `name` (blanks around it and letter case ignored; the first of namesakes), or null.
const ParamInfo* findParam(const std::vector<ParamInfo>& params, const std::string& name);

// The write that picks element `element` of an option parameter.
ParamWrite choiceWrite(const ParamInfo& option, size_t element);

// Resolves a pair against the plugin's parameters (names without regard to letter case). Options take an
// element name or element value, switches on/off, colours #RRGGBB, numbers must lie in the declared range.
// False with `problem` saying what is wrong and listing close matches.
bool resolveParam(const std::vector<ParamInfo>& params, const NamedValue& typed, ParamWrite& out,
                  std::string& problem);

// Writes a resolved pair into an instance; false when the plugin refuses a value.
bool applyParam(PluginHost& host, void* instance, const ParamWrite& write);

// Up to `most` candidates close to `typed` (letter case ignored): small edit distance, or one containing the
// other; best first.
std::vector<std::string> closeMatches(const std::string& typed, const std::vector<std::string>& candidates,
                                      size_t most = 3);

// "#RRGGBB" (the '#' may be left out) into red, green and blue in 0..1.
bool parseHexColour(const std::string& text, float rgb[3]);

// Red, green and blue (0..1) into hue, saturation and brightness (0..1), as colour parameters carry them.
void rgbToHsb(const float rgb[3], float hsb[3]);

// A number written in full (no trailing characters), finite.
bool parseNumber(const std::string& text, double& value);

} // namespace host
