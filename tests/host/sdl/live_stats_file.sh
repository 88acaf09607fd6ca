#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# INTRO_LIVE_STATS never goes over a file of the user's: a name that is
# taken when the window opens (here a link to the user's file) is said at
# the start, and one taken while the show runs is said at the end; the
# user's file, and the link, stay as they were. The run is ended by
# SIGTERM, a break (exit code 255). Exit code 77 (skipped) where the X
# tools are missing.
set -uo pipefail
intro="$(realpath "$1")"
x_session="$(dirname "$(realpath "$0")")/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run xdotool
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1"
export SDL_AUDIODRIVER=dummy
failed=0
fail() { echo "FAIL: $case: $*"; cat "$case/stderr.txt"; failed=1; }
for case in taken_at_start taken_meanwhile; do
  mkdir "$case"
  echo mine >"$case/mine.tsv"
  [ "$case" = taken_at_start ] && ln -s mine.tsv "$case/stats.tsv"
  (cd "$case" && INTRO_LIVE_STATS="$PWD/stats.tsv" exec "$intro" >stdout.txt 2>stderr.txt) &
  pid=$!
  find_window "$pid" >/dev/null || { fail "no window"; continue; }
  [ "$case" = taken_meanwhile ] && cp "$case/mine.tsv" "$case/stats.tsv"
  kill -TERM "$pid"
  wait "$pid"
  code=$?
  [ "$code" = 255 ] || fail "exit code $code"
  refusal="exists; not replaced"
  [ "$case" = taken_at_start ] && refusal="is a symbolic link, not a regular file; not replaced"
  [ "$(cat "$case/stderr.txt")" = "vitreous: INTRO_LIVE_STATS: $PWD/$case/stats.tsv $refusal" ] ||
    fail "not the one line about the figures"
  [ "$(cat "$case/mine.tsv")" = mine ] && [ "$(cat "$case/stats.tsv")" = mine ] ||
    fail "the user's file was replaced"
  [ "$case" = taken_meanwhile ] || [ -L "$case/stats.tsv" ] || fail "the link was replaced"
  [ "$(ls -A "$case" | grep -c part)" = 0 ] || fail "a temporary file was left"
done
exit "$failed"
INSIDE
chmod +x inside.sh
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro"
