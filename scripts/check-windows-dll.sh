#!/usr/bin/env bash
# Checks the tables of the Windows plugin that decide whether a host can load it at all: a 64-bit DLL,
# exporting exactly the two FFGL entry points by their plain names, importing only DLLs that Windows ships
# (a MinGW runtime DLL here would make the plugin fail to load on the user's machine).
#
# usage: check-windows-dll.sh Glowbound.dll [objdump]
set -euo pipefail

dll=$1
objdump=${2:-x86_64-w64-mingw32-objdump}

# Exports the host looks up, by plain (undecorated) name.
expected_exports=(SetLogCallback plugMain)

# Imports allowed, as case-insensitive shell patterns: DLLs every 64-bit Windows has.
allowed_imports=(
  kernel32.dll user32.dll gdi32.dll advapi32.dll
  shell32.dll ole32.dll
  opengl32.dll
  msvcrt.dll ucrtbase.dll 'api-ms-win-*.dll'
)

failures=0
fail() {
  echo "check-windows-dll: $*" >&2
  failures=$((failures + 1))
}

headers=$("$objdump" -f "$dll")
grep -q 'architecture: i386:x86-64' <<<"$headers" || fail "$dll is not a 64-bit x86 image"
tables=$("$objdump" -p "$dll")
grep -q '^Magic.*(PE32+)' <<<"$tables" || fail "$dll is not a PE32+ image"
sed -n '/^Characteristics/,/^$/p' <<<"$tables" | grep -qx '[[:space:]]*DLL' || fail "$dll is not marked as a DLL"

# ---- imports -------------------------------------------------------------------------------------------
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$tables")
[ ${#imports[@]} -gt 0 ] || fail "no import table found"
shopt -s nocasematch
for name in "${imports[@]}"; do
  ok=0
  for pattern in "${allowed_imports[@]}"; do
    # shellcheck disable=SC2053
    [[ $name == $pattern ]] && ok=1 && break
  done
  [ $ok = 1 ] || fail "imports $name, which Windows does not ship"
done
shopt -u nocasematch

# ---- exports -------------------------------------------------------------------------------------------
mapfile -t exports < <(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' \
  <<<"$tables" | LC_ALL=C sort)
if [ "${exports[*]}" != "${expected_exports[*]}" ]; then
  fail "exports '${exports[*]}', expected exactly '${expected_exports[*]}'"
fi

if [ $failures -gt 0 ]; then
  exit 1
fi
echo "check-windows-dll: $dll: exports ${exports[*]}; imports ${imports[*]}"
