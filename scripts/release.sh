#!/usr/bin/env bash
# Packs the release from the tested builds into DIST: Glowbound-<version>-windows-x64.zip (the DLL) and
# Glowbound-<version>-linux-x86_64.tar.gz (the plugin and the preview tools), each with the user documents and a
# SHA-256 checksum file, after checking that THIRD-PARTY.txt has a notice for every library the binaries link
# (scripts/check-licences.py), then checks the archives with scripts/check-release.sh. The version comes from
# VERSION and every time stamp from the commit, so the same commit gives the same bytes; the packing runs twice
# to show it.
#
# usage: release.sh LINUX_BUILD WINDOWS_BUILD DIST
#        release.sh --preflight     only the checks of the tree and VERSION, before a long CI run
#   (make dist builds both and runs this; make release runs CI first)
# The tree must be the commit itself; ALLOW_DIRTY=1 packs a changed tree anyway (for trying the packing out).
# SOURCE_DATE_EPOCH, when set, replaces the commit time (needed outside a git checkout).
set -euo pipefail
cd "$(dirname "$0")/.."

preflight=0
if [ "${1:-}" = --preflight ] && [ $# -eq 1 ]; then
  preflight=1
else
  [ $# -eq 3 ] || { echo "usage: release.sh LINUX_BUILD WINDOWS_BUILD DIST | --preflight" >&2; exit 2; }
  linux_build=$1
  win_build=$2
  dist=$3
fi

fail() {
  echo "release: $*" >&2
  exit 1
}

version=$(head -n1 VERSION)
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] || fail "VERSION holds '$version', expected MAJOR.MINOR"

# ---- the commit: clean tree, its time ------------------------------------------------------------------
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if [ -n "$(git status --porcelain)" ]; then
    [ "${ALLOW_DIRTY:-0}" = 1 ] || fail "the working tree has changes; commit them first (or ALLOW_DIRTY=1)"
    echo "release: WARNING: packing a tree with uncommitted changes" >&2
  fi
  epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  commit=$(git rev-parse --short=12 HEAD)
else
  [ -n "${SOURCE_DATE_EPOCH:-}" ] || fail "not a git checkout: set SOURCE_DATE_EPOCH to the release time"
  epoch=$SOURCE_DATE_EPOCH
  commit="(no git checkout)"
fi

if [ $preflight = 1 ]; then
  echo "release: Glowbound $version, commit $commit: ready"
  exit 0
fi

# ---- the builds: the kind CI tests, from this VERSION ----------------------------------------------------
cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
[ -f "$linux_build/CMakeCache.txt" ] || fail "$linux_build is not a build folder (run make all)"
[ -f "$win_build/CMakeCache.txt" ] || fail "$win_build is not a build folder (run make windows)"
case "$(cache_value "$linux_build" CMAKE_BUILD_TYPE)" in
  Release | RelWithDebInfo) ;;
  *) fail "$linux_build is a $(cache_value "$linux_build" CMAKE_BUILD_TYPE) build; the release ships optimised code" ;;
esac
[ -z "$(cache_value "$linux_build" GLOWBOUND_SANITIZE)" ] || fail "$linux_build is a sanitizer build"
[ "$(cache_value "$win_build" CMAKE_BUILD_TYPE)" = Release ] || fail "$win_build is not a Release build"
for f in "$linux_build/Glowbound.so" "$linux_build/glowbound-render" "$linux_build/glowbound-slices" \
  "$win_build/Glowbound.dll"; do
  [ -f "$f" ] || fail "$f is missing"
done
built=$("$linux_build/glowbound-render" --version)
[ "$built" = "glowbound-render $version" ] || fail "$linux_build holds '$built', not version $version: rebuild"

# ---- staging: binaries stripped of their symbol tables, documents with the version filled in ----------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Debian packages that hold the libraries the Linux programs load (names alone when dpkg cannot tell).
ldconfig=$(command -v ldconfig || echo /sbin/ldconfig)
runtime_packages() {
  local needed lib path pkg packages=()
  needed=$(for f in "$@"; do readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | LC_ALL=C sort -u)
  for lib in $needed; do
    path=$("$ldconfig" -p | awk -v lib="$lib" '$1 == lib && /x86-64/ { print $NF; exit }')
    pkg=""
    if [ -n "$path" ] && command -v dpkg >/dev/null; then
      for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr${path}"; do
        pkg=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | sed 's/[:,].*//') && [ -n "$pkg" ] && break
      done
    fi
    packages+=("${pkg:-$lib}")
  done
  printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'
}

build_system=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-}")
build_system=${build_system:-$(uname -s)}

stage() {
  local out=$1
  local win=$out/windows linux=$out/linux
  mkdir -p "$win" "$linux"
  for dir in "$win" "$linux"; do
    sed "s/@VERSION@/$version/g" packaging/README.txt >"$dir/README.txt"
    cp LICENSE "$dir/LICENSE.txt"
    cp THIRD-PARTY.txt "$dir/THIRD-PARTY.txt"
    cp CHANGELOG.md "$dir/CHANGELOG.txt"
  done
  sed "s/@VERSION@/$version/g" packaging/INSTALL-windows.txt >"$win/INSTALL.txt"
  # The DLL is linked without symbols already.
  cp "$win_build/Glowbound.dll" "$win/Glowbound.dll"

  strip --strip-unneeded -o "$linux/Glowbound.so" "$linux_build/Glowbound.so"
  strip -o "$linux/glowbound-render" "$linux_build/glowbound-render"
  strip -o "$linux/glowbound-slices" "$linux_build/glowbound-slices"
  local packages
  packages=$(runtime_packages "$linux/Glowbound.so" "$linux/glowbound-render" "$linux/glowbound-slices")
  sed -e "s/@VERSION@/$version/g" -e "s|@BUILD_SYSTEM@|$build_system|g" -e "s|@RUNTIME_PACKAGES@|$packages|g" \
    packaging/INSTALL-linux.txt >"$linux/INSTALL.txt"
  chmod 0644 "$win"/*.txt "$linux"/*.txt
  chmod 0755 "$win/Glowbound.dll" "$linux/Glowbound.so" "$linux/glowbound-render" "$linux/glowbound-slices"
}

pack() {
  local staged=$1 out=$2
  python3 scripts/package-release.py --format zip --epoch "$epoch" --out "$out" \
    "Glowbound-$version-windows-x64" "$staged"/windows/*
  python3 scripts/package-release.py --format tar.gz --epoch "$epoch" --out "$out" \
    "Glowbound-$version-linux-x86_64" "$staged"/linux/*
}

# Every library the shipped binaries are made of (the linker's map of each, from the build) or load (their own
# tables) must have its notice in THIRD-PARTY.txt: scripts/check-licences.py.
check_licences() {
  local staged=$1 args=() entry build dir name target map
  for entry in "$win_build windows Glowbound.dll Glowbound" "$linux_build linux Glowbound.so Glowbound" \
    "$linux_build linux glowbound-render glowbound-render" "$linux_build linux glowbound-slices glowbound-slices"; do
    read -r build dir name target <<<"$entry"
    map=$build/link-maps/$target.map
    [ -f "$map" ] || fail "$map is missing: link $build again (cmake --build $build --target $target)"
    [ ! "$map" -ot "$build/$name" ] || fail "$map is older than $build/$name: link it again"
    args+=(--map "$name=$map" "$staged/$dir/$name")
  done
  python3 scripts/check-licences.py "$staged/linux/THIRD-PARTY.txt" "${args[@]}" ||
    fail "THIRD-PARTY.txt does not cover what the binaries link (above)"
}

echo "release: Glowbound $version, commit $commit, time stamps $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')"
mkdir -p "$dist"
rm -f "$dist/Glowbound-$version"-*
stage "$work/first"
check_licences "$work/first"
pack "$work/first" "$dist"

# A second staging and packing from scratch, under another umask, must give the same bytes.
(umask 0077 && stage "$work/second")
pack "$work/second" "$work/second/dist" >/dev/null

bash scripts/check-release.sh "$dist" "$version" "$work/second/dist"
echo "release: done:"
ls -l "$dist/Glowbound-$version"-*
