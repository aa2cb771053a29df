#!/usr/bin/env bash
# Runs every fuzz program of the build for a bounded time, seeded from the test data and the real presets.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
for f in "$build"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=$(mktemp -d)
  seeds=()
  for d in tests/data fuzz/seeds ${GLOWBOUND_REAL_PRESETS:-} ../shared/real-presets ../../shared/real-presets; do
    [ -d "$d" ] && seeds+=("$d")
  done
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -max_len=262144 -timeout=10 -print_final_stats=1 "$corpus" "${seeds[@]}"
  rm -rf "$corpus"
done
