#!/usr/bin/env bash
# Checks the release archives as a user gets them: each checksum file matches its archive; each archive unpacks
# into one folder holding exactly the expected files; the Windows DLL has the tables a host needs
# (scripts/check-windows-dll.sh); the Linux plugin loads in the headless host, reports the version and lists its 49
# parameters; the shipped binaries hold no path of the machine they were built on. With SECOND, the archives of a
# second packing run must equal the first byte for byte.
#
# usage: check-release.sh DIST VERSION [SECOND]
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: check-release.sh DIST VERSION [SECOND]" >&2; exit 2; }
dist=$(cd "$1" && pwd)
version=$2
second=${3:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

failures=0
fail() {
  echo "check-release: $*" >&2
  failures=$((failures + 1))
}

windows=Glowbound-$version-windows-x64
linux=Glowbound-$version-linux-x86_64
documents=(CHANGELOG.txt INSTALL.txt LICENSE.txt README.txt THIRD-PARTY.txt)
expected_windows=("$windows/" "$windows/Glowbound.dll")
expected_linux=("$linux/" "$linux/Glowbound.so" "$linux/glowbound-render" "$linux/glowbound-slices")
for d in "${documents[@]}"; do
  expected_windows+=("$windows/$d")
  expected_linux+=("$linux/$d")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- checksums, and the same bytes from a second run ---------------------------------------------------------
for archive in "$windows.zip" "$linux.tar.gz"; do
  [ -f "$dist/$archive" ] || { fail "$archive is missing"; continue; }
  [ -f "$dist/$archive.sha256" ] || fail "$archive.sha256 is missing"
  (cd "$dist" && sha256sum --quiet -c "$archive.sha256") || fail "$archive does not match its checksum"
  if [ -n "$second" ]; then
    for f in "$archive" "$archive.sha256"; do
      cmp -s "$dist/$f" "$second/$f" || fail "$f differs between two packings of the same builds"
    done
  fi
done
[ $failures -eq 0 ] || exit 1

# ---- contents ------------------------------------------------------------------------------------------------
same_list() { # name, actual (newline-separated), expected...
  local name=$1 actual=$2
  shift 2
  local expected
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$(LC_ALL=C sort <<<"$actual")" = "$expected" ] ||
    fail "$name holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
}
same_list "$windows.zip" "$(zipinfo -1 "$dist/$windows.zip")" "${expected_windows[@]}"
same_list "$linux.tar.gz" "$(tar -tzf "$dist/$linux.tar.gz")" "${expected_linux[@]}"

mkdir -p "$work/windows" "$work/linux"
unzip -q "$dist/$windows.zip" -d "$work/windows"
tar -xzf "$dist/$linux.tar.gz" -C "$work/linux"
win=$work/windows/$windows
lin=$work/linux/$linux

for dir in "$win" "$lin"; do
  for d in "${documents[@]}"; do
    [ -s "$dir/$d" ] || fail "$d is empty"
    if grep -n '@[A-Z_]\+@' "$dir/$d"; then fail "$d has a placeholder left"; fi
    if grep -n -i -E '\.example\b|glowbound labs' "$dir/$d"; then
      fail "$d names an address or a maker that does not exist"
    fi
  done
  cmp -s "$dir/LICENSE.txt" "$source_dir/LICENSE" || fail "LICENSE.txt is not the project's LICENSE"
  grep -q "GLOWBOUND $version" "$dir/README.txt" || fail "README.txt does not name version $version"
  grep -q "^## $version\b" "$dir/CHANGELOG.txt" || fail "CHANGELOG.txt has no entry for $version"
done
grep -q 'Glowbound.dll' "$win/INSTALL.txt" || fail "the Windows INSTALL.txt does not say where the DLL goes"
grep -q 'Glowbound.so' "$lin/INSTALL.txt" || fail "the Linux INSTALL.txt does not say where the plugin goes"

# ---- the Windows DLL -----------------------------------------------------------------------------------------
bash "$source_dir/scripts/check-windows-dll.sh" "$win/Glowbound.dll" || fail "the DLL's tables are wrong"
# A link time in the PE header would make every build of one commit differ.
python3 - "$win/Glowbound.dll" <<'PY' || fail "Glowbound.dll carries a link time stamp"
import struct, sys

data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sys.exit(0 if data[pe:pe + 4] == b"PE\0\0" and struct.unpack_from("<I", data, pe + 8)[0] == 0 else 1)
PY

# ---- the Linux plugin and tools, run from the unpacked folder ------------------------------------------------
for tool in glowbound-render glowbound-slices; do
  [ -x "$lin/$tool" ] || fail "$tool is not executable"
  got=$("$lin/$tool" --version) || fail "$tool --version failed"
  [ "$got" = "$tool $version" ] || fail "$tool --version says '$got', expected '$tool $version'"
done
if "$lin/glowbound-render" --list-params --json >"$work/params.json"; then
  python3 - "$work/params.json" "$version" <<'PY' || fail "the plugin's identity or parameters are wrong"
import json, sys

listing = json.load(open(sys.argv[1]))
problems = []
if listing["name"] != "QX7 FX Glowbound" or listing["uniqueId"] != "zK3w":
    problems.append("identity %r %r" % (listing["uniqueId"], listing["name"]))
if listing["pluginVersion"] != sys.argv[2]:
    problems.append("plugin version %s, expected %s" % (listing["pluginVersion"], sys.argv[2]))
# Hosts show these texts to users: the release and its licence, no web address (the product has none).
for field in ("description", "about"):
    text = listing[field]
    if sys.argv[2] not in text or "MIT licence" not in text or "://" in text or "www." in text:
        problems.append("%s %r: expected version %s and the MIT licence, no address" % (field, text, sys.argv[2]))
if len(listing["params"]) != 49:
    problems.append("%d parameters, expected 49" % len(listing["params"]))
for p in problems:
    print("check-release: Glowbound.so: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
else
  fail "glowbound-render could not list the plugin's parameters"
fi

# Stripped, and no trace of where they were built: the same commit builds the same binaries anywhere.
for binary in "$win/Glowbound.dll" "$lin/Glowbound.so" "$lin/glowbound-render" "$lin/glowbound-slices"; do
  name=$(basename "$binary")
  if grep -q -a -F "$source_dir" "$binary"; then fail "$name holds the build machine's path $source_dir"; fi
  if [[ $name != *.dll ]] && readelf -S "$binary" | grep -q -E '\.(debug_info|symtab)\b'; then
    fail "$name is not stripped"
  fi
done

if [ $failures -gt 0 ]; then
  echo "check-release: $failures problem(s)" >&2
  exit 1
fi
echo "check-release: $windows.zip and $linux.tar.gz are complete$([ -n "$second" ] && echo " and reproducible")"
