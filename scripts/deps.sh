#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages a task needs, when missing.
#   scripts/deps.sh play   building and playing the show
#   scripts/deps.sh web    building the web page
#   scripts/deps.sh dos    building VITREOUS.EXE for DOS, DOSBox to play it, and the
#                          test bed's FreeDOS on QEMU and Bochs (tests/dos/testbed_run.sh)
#   scripts/deps.sh fuzz   clang and its libFuzzer runtime (scripts/fuzz.sh), not in "everything"
#   scripts/deps.sh        everything: the build, the page, every test and benchmark
set -euo pipefail
play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libfreetype-dev fonts-dejavu-core unifont
  libncurses-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)
web=(emscripten g++ cmake ninja-build unifont terser)
fuzz=(clang libclang-rt-dev)
dos=(g++-multilib cmake ninja-build dosbox
  qemu-system-x86 bochs bochsbios vgabios bochs-x mtools nasm xvfb xauth xdotool)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox adplay clang-format clang clang-tidy pulseaudio pulseaudio-utils
  xdotool x11-utils imagemagick openbox
  ffmpeg
  libadplug-dev libsoxr-dev
  # tests/host/hscplay: the view captured in a pseudo-terminal
  tmux
  chromium
  # tests/install: the .deb and its checks, the manual pages, the desktop entry
  dpkg-dev file lintian desktop-file-utils groff-base
  # scripts/test.sh: every file's copyright and licence (reuse lint)
  reuse
)
case "${1:-all}" in
  play) packages=("${play[@]}") ;;
  web) packages=("${web[@]}") ;;
  fuzz) packages=("${fuzz[@]}") ;;
  dos) packages=("${dos[@]}") ;;
  all) packages=("${play[@]}" "${web[@]}" "${dos[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/deps.sh [play|web|fuzz|dos]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The web page's browser tests run puppeteer-core under node's npm.
if [ "${1:-all}" = all ] && ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi
