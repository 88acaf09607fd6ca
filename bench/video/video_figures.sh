#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A whole headless run written as a video, of each kind, RUNS times
# (default 5): the wall time and the peak resident memory of each run as
# /usr/bin/time measures them, and their medians, beside the same run
# without a video. Give a second program (another build's intro, with its
# encoder module beside it) to measure both, turn by turn.
#   bench/video/video_figures.sh build-test/src/host/vitreous [RUNS] [OTHER_INTRO]
set -uo pipefail
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian's time package)"; exit 77; }
runs="${2:-5}"
programs=("$(realpath "$1")")
[ $# -ge 3 ] && programs+=("$(realpath "$3")")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# One run: "SECONDS KB".
measure() {
  rm -f show.avi show.mp4
  /usr/bin/time -o figures -f "%e %M" "$@" >/dev/null 2>errors || { cat errors; exit 1; }
  cat figures
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for kind in none avi mp4; do
  for n in "${!programs[@]}"; do : >"figures.$kind.$n"; done
  for _ in $(seq "$runs"); do
    for n in "${!programs[@]}"; do
      args=(--headless)
      [ "$kind" != none ] && args+=(--video "show.$kind")
      measure "${programs[$n]}" "${args[@]}" >>"figures.$kind.$n"
    done
  done
  for n in "${!programs[@]}"; do
    printf '%s\t%s\tseconds %s\tpeak_rss_kb %s\n' "$kind" "${programs[$n]}" \
      "$(cut -d' ' -f1 "figures.$kind.$n" | median)" "$(cut -d' ' -f2 "figures.$kind.$n" | median)"
  done
done
