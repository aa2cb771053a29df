#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, in a private Wine prefix of the build folder.
# The prefix is made once (wineboot -i); its user folders become real folders inside the prefix instead of
# Wine's links to the Linux home folder, so tests that write into Documents never touch the user's files.
#
# usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
#   GLOWBOUND_WINE_DISPLAY=xvfb: run on a virtual X display of its own (Wine's OpenGL needs one). Such a run
#   must not overlap other runs in the prefix (CTest: RUN_SERIAL), see below.
set -euo pipefail

prefix=$1
shift
mkdir -p "$prefix"
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer prompts on a machine without a display.
export WINEDLLOVERRIDES="mscoree,mshtml="

boot_prefix() {
  [ -f "$WINEPREFIX/.glowbound-ready" ] && return 0
  wineboot -i >/dev/null 2>&1 9>&- || true
  wineserver -w 9>&-
  local users=$WINEPREFIX/drive_c/users
  if [ ! -d "$users" ]; then
    echo "wine-run: wineboot did not create $WINEPREFIX" >&2
    return 1
  fi
  local home folder
  for home in "$users"/*/; do
    for folder in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$home$folder" ]; then
        rm "$home$folder"
        mkdir -p "$home$folder"
      fi
    done
  done
  touch "$WINEPREFIX/.glowbound-ready"
}

# Parallel test runs share the prefix: only the first one boots it.
exec 9>"$WINEPREFIX/.boot-lock"
flock 9
boot_prefix
flock -u 9
exec 9>&-

# Tells tests that the Documents folder belongs to this throw-away prefix and may be written.
export GLOWBOUND_PRIVATE_DOCUMENTS=1

if [ "${GLOWBOUND_WINE_DISPLAY:-}" != xvfb ]; then
  exec wine "$@"
fi
# Wine's desktop process lives as long as the prefix's server and keeps the display it was started with, so
# a program that needs X gets a fresh server on its virtual display, and that server ends with it.
unset GLOWBOUND_WINE_DISPLAY
wineserver -k 2>/dev/null || true
status=0
xvfb-run -a -s "-screen 0 640x480x24" wine "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
