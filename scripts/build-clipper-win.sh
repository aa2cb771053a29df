#!/usr/bin/env bash
# Builds Clipper 6.4 (Debian's polyclipping) as a static library for the Windows cross-build.
# Debian ships the library only for Linux, so its own source package is fetched through apt, using the archives
# this machine's apt is already configured with, in a private apt state under the output folder: the system's
# apt configuration is read, never changed. The result is cached: a later run with the library present does
# nothing.
#
# usage: build-clipper-win.sh OUT_DIR CXX AR
#   OUT_DIR/include/clipper.hpp and OUT_DIR/lib/libpolyclipping.a are the results.
set -euo pipefail

out=$1
cxx=$2
ar=$3
lib=$out/lib/libpolyclipping.a
header=$out/include/clipper.hpp
if [ -f "$lib" ] && [ -f "$header" ]; then
  exit 0
fi

binary_package=libpolyclipping-dev
mkdir -p "$out"
out=$(cd "$out" && pwd)
apt_dir=$out/apt
src_dir=$out/src
rm -rf "$src_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$src_dir"

# ---- deb-src entries mirroring the machine's deb entries -------------------------------------------------
eval "$(apt-config shell SOURCE_LIST Dir::Etc::sourcelist/f SOURCE_PARTS Dir::Etc::sourceparts/d)"
python3 - "$SOURCE_LIST" "$SOURCE_PARTS" "$apt_dir/sources.list.d/glowbound-src.sources" <<'PY'
import glob, os, sys

source_list, source_parts, target = sys.argv[1:4]
entries = []  # (uris, suites, components, signed_by)

def one_line(path):
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.split("#", 1)[0].strip()
        if not line.startswith("deb "):
            continue
        words = line.split()[1:]
        options = {}
        if words and words[0].startswith("["):
            text = []
            while words:
                word = words.pop(0)
                text.append(word)
                if word.endswith("]"):
                    break
            for opt in " ".join(text).strip("[]").split():
                if "=" in opt:
                    key, value = opt.split("=", 1)
                    options[key] = value
        if len(words) >= 3:
            entries.append(([words[0]], [words[1]], words[2:], options.get("signed-by", "")))

def deb822(path):
    stanzas, fields, key = [], {}, None
    for raw in open(path, encoding="utf-8", errors="replace").read().splitlines() + [""]:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if fields:
                stanzas.append(fields)
            fields, key = {}, None
            continue
        if raw[0] in " \t" and key:
            fields[key] += "\n" + raw.strip()
            continue
        if ":" in raw:
            key, value = raw.split(":", 1)
            key = key.strip().lower()
            fields[key] = value.strip()
    for f in stanzas:
        if f.get("enabled", "yes").lower() == "no" or "deb" not in f.get("types", "").split():
            continue
        entries.append((f.get("uris", "").split(), f.get("suites", "").split(),
                        f.get("components", "").split(), f.get("signed-by", "")))

if os.path.isfile(source_list):
    one_line(source_list)
for path in sorted(glob.glob(os.path.join(source_parts, "*.list"))):
    one_line(path)
for path in sorted(glob.glob(os.path.join(source_parts, "*.sources"))):
    deb822(path)

with open(target, "w", encoding="utf-8") as out:
    for uris, suites, components, signed_by in entries:
        if not uris or not suites:
            continue
        out.write("Types: deb-src\nURIs: %s\nSuites: %s\n" % (" ".join(uris), " ".join(suites)))
        if components:
            out.write("Components: %s\n" % " ".join(components))
        if signed_by and "\n" not in signed_by:
            out.write("Signed-By: %s\n" % signed_by)
        out.write("\n")
if not entries:
    sys.exit("build-clipper-win: this machine's apt configuration names no Debian archive")
PY

apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
  -qq
)
echo "build-clipper-win: fetching the polyclipping source package through apt"
apt-get "${apt_options[@]}" update

# The same version as the Linux build's library when the machine knows one.
version=$(dpkg-query -W -f='${Version}' "$binary_package" 2>/dev/null || true)
[ -n "$version" ] || version=$(apt-cache show "$binary_package" 2>/dev/null | sed -n 's/^Version: //p' | head -n1)
source_package=$(apt-cache "${apt_options[@]}" showsrc "$binary_package" | sed -n 's/^Package: //p' | head -n1)
[ -n "$source_package" ] || { echo "build-clipper-win: no source package builds $binary_package" >&2; exit 1; }

cd "$src_dir"
if [ -z "$version" ] || ! apt-get "${apt_options[@]}" source --download-only "$source_package=$version"; then
  apt-get "${apt_options[@]}" source --download-only "$source_package"
fi
dsc=$(ls ./*.dsc | head -n1)
# apt checked the files against the archive's signed index; dpkg-source may still warn that it lacks the
# uploader's key.
dpkg-source -x "$dsc" unpacked >/dev/null
upstream=$(sed -n 's/^Version: //p' "$dsc" | head -n1)
case "$upstream" in
  6.4.*) ;;
  *) echo "build-clipper-win: expected Clipper 6.4, found $upstream" >&2; exit 1 ;;
esac

# ---- the static library ---------------------------------------------------------------------------------
mkdir -p "$out/lib" "$out/include"
"$cxx" -O2 -DNDEBUG -w -c unpacked/cpp/clipper.cpp -o "$src_dir/clipper.o"
rm -f "$lib"
"$ar" rcs "$lib" "$src_dir/clipper.o"
cp unpacked/cpp/clipper.hpp "$header"
cp unpacked/License.txt "$out/License.txt"
rm -rf "$apt_dir"
echo "build-clipper-win: built Clipper $upstream into $lib"
