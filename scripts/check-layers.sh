#!/usr/bin/env bash
# The layer rule the compiler cannot see: GL is called only in render/. Every other layer of the plugin
# (platform, ffgl, slices, look, geometry, shell) neither calls a gl* function nor includes a GL header; the
# platform's GL lookup only finds the entry points for render/'s loader. Lists every offending line.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
found=$(find platform ffgl slices look geometry shell -type f \( -name '*.cpp' -o -name '*.h' \) \
          ! -path 'platform/GlLookup.h' ! -path 'platform/*/GlLookup.cpp' -print0 |
        xargs -0 grep -nE '(^|[^A-Za-z0-9_])gl[A-Z][A-Za-z0-9_]*[[:space:]]*\(|#[[:space:]]*include[[:space:]]*[<"](glad|GL|EGL)/' ||
        true)
if [ -n "$found" ]; then
  echo "GL outside render/ (move it into a render/ helper):"
  echo "$found"
  exit 1
fi
echo "GL stays in render/"
