// --out: the frame loop of a clip, one plugin instance rendering frame after frame into a picture, a PNG
// sequence, a GIF or an MP4.
#pragma once

#include "Session.h"

namespace render_tool {

// Renders job.frames frames of width x height from job.time into job.out. 0, or the exit code (the reason
// printed).
int renderClip(Session& s, int32_t width, int32_t height);

} // namespace render_tool
