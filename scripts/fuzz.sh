#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every one of them side by side for
# SECONDS (default 60), then prints each one's executions a second, its total
# and its crashes. Exit 0 when none crashed, 1 when one did, 2 on bad use.
#   scripts/fuzz.sh [SECONDS]
# The corpora grow in build-fuzz/fuzz/corpus/TARGET from run to run; a crash's
# input is kept as build-fuzz/fuzz/crashes/TARGET-crash-... (FUZZ_BUILD_DIR
# chooses another build directory).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || (($# > 1)); then
  echo "usage: scripts/fuzz.sh [SECONDS]   (a whole number of seconds from 1)" >&2
  exit 2
fi
build="${FUZZ_BUILD_DIR:-$top/build-fuzz}"
targets=(hsc lzss opl2 options hsp)

"$top/scripts/deps.sh"
"$top/scripts/deps.sh" fuzz

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" --target fuzzers >&2

work="$build/fuzz"
bin="$build/tests/fuzz/bin"
mkdir -p "$work/crashes" "$work/logs"
for t in "${targets[@]}"; do mkdir -p "$work/corpus/$t"; done

# Seeds from the program's own resources: the song (with a header that plays
# it from the start without a fade) and the packed pictures (read in counts
# that change from call to call); two command lines.
resources="$top/src/intro/resources"
{ printf '\001\002\000\000\000'; cat "$resources/song.hsc"; } >"$work/corpus/hsc/seed-song"
for picture in title line2; do
  { printf '\011'; cat "$resources/$picture.lzs"; } >"$work/corpus/lzss/seed-$picture"
done
printf -- '--headless\000--pace\000frame\000--esc-after-frames\000180\000--record\000rec' \
  >"$work/corpus/options/seed-record"
printf -- '--mute\000--esc-at\0008.5\000--vgm\000v.vgm\000--dro\000d.dro\000--opl-log\000o' \
  >"$work/corpus/options/seed-captures"

# libFuzzer's own options: a run that takes 10 s counts as a hang (a crash).
pids=()
for t in "${targets[@]}"; do
  extra=()
  [ -f "$top/tests/fuzz/$t.dict" ] && extra+=("-dict=$top/tests/fuzz/$t.dict")
  rm -f "$work/crashes/$t-"*
  "$bin/${t}_fuzzer" "$work/corpus/$t" "${extra[@]}" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/$t-" >"$work/logs/$t.log" 2>&1 &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for $seconds s each, side by side (logs in $work/logs)" >&2
for pid in "${pids[@]}"; do wait "$pid" || true; done

crashed=0
printf '%-8s %12s %14s %8s\n' target execs/s total crashes
for t in "${targets[@]}"; do
  log="$work/logs/$t.log"
  total=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  # A run cut short by a crash prints no final figures: take its last status.
  [ -n "$total" ] || total=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
  [ -n "$rate" ] || rate=$(sed -n 's/.*exec\/s: \([0-9]*\).*/\1/p' "$log" | tail -1)
  crashes=$(find "$work/crashes" -name "$t-*" | wc -l)
  printf '%-8s %12s %14s %8s\n' "$t" "${rate:-?}" "${total:-?}" "$crashes"
  if ((crashes > 0)); then
    crashed=1
    find "$work/crashes" -name "$t-*" -printf '  %p\n'
    grep -m1 -E 'ERROR|fuzz fault|runtime error' "$log" | sed 's/^/  /' || true
  fi
done
exit "$crashed"
