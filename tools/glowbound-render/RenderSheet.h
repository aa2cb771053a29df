// --contact-sheet: one labelled tile per choice of the plugin's "Style" option, each from a fresh instance at
// the same moment.
#pragma once

#include "Session.h"

namespace render_tool {

// Renders the sheet into job.contactSheet. 0, or the exit code (the reason printed).
int renderSheet(Session& s);

} // namespace render_tool
