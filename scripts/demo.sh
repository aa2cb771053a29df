#!/usr/bin/env bash
# The main job: show the plugin as a host sees it, then render frames through it on a headless GL context.
set -euo pipefail
build=${1:-build}
"$build/glowbound-render" --list-params "$build/Glowbound.so"
"$build/glowbound-render" --out "$build/demo.png" --size 1280x720 --frames 30 "$build/Glowbound.so"
