// The show's slices: an Advanced Output preset checked before the plugin is given its path, or a Documents
// folder to discover one from as the plugin does.
#pragma once

#include <string>

namespace render_tool {

// True when `path` is a file that holds an Advanced Output set; a set without slices is only reported.
bool checkPreset(const std::string& path, std::string& problem);

// Points the plugin's discovery at `documents`: the plugin looks in $HOME/Documents, so HOME is set to a
// folder whose Documents is the one given (a folder of our own holding a link to it, named in `madeHome` for
// the caller to remove, when its name is not Documents). False with `problem` when there is nothing to
// discover there.
bool useDocumentsFolder(const std::string& documents, std::string& madeHome, std::string& problem);

// True when `path` is a file no larger than a preset may be, as the plugin reads the files it is given.
bool fileReadable(const std::string& path);

} // namespace render_tool
