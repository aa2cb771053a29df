#!/usr/bin/env bash
# The main job: show the plugin as a host sees it, then render through it.
set -euo pipefail
build=${1:-build}
"$build/glowbound-render" --list-params "$build/Glowbound.so"
