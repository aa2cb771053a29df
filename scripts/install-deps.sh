#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when missing.
# Fast when everything is present: only dpkg is asked.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  libpolyclipping-dev python3-glad
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev libbenchmark-dev libpng-dev libpugixml-dev
  clang libclang-rt-14-dev locales glslang-tools
  ffmpeg libsndfile1-dev libkissfft-dev libfreetype-dev fonts-dejavu-core
)
if [ "${WITH_WINDOWS:-0}" = 1 ]; then
  # Cross compilers (the posix thread model); Wine to run the tests, with a virtual X display and Mesa's GLX
  # for the test that renders; what fetching and unpacking Debian's Clipper source package takes.
  packages+=(g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine
             xvfb xauth libglx-mesa0 dpkg-dev bzip2 xz-utils)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
