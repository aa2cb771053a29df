// The frame's parameter values from the store: every row the frame's plan and its outlines' shape depend on
// is read here.
#pragma once

#include "look/FramePlan.h"
#include "shell/ParamStore.h"

namespace fx {

// Render thread, once per frame: the values as the plan reads them, options as their element and switches
// as on or off.
FrameParams frameParamsOf(const ParamStore& params);

} // namespace fx
