#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The time from exec to the first frame on screen, in the live window on a
# virtual X display, over RUNS starts (default 10): each start's figure and
# the median, with the steps from INTRO_LIVE_STATS (each from the program's
# start: SDL's video, the window, its renderer, the sound device, the show's
# start on the emulated clock, the first frame). The sound goes to SDL's
# dummy driver.
#   bench/startup/first_frame.sh build-test/src/host/vitreous [RUNS]
set -uo pipefail
intro="$(realpath "$1")"
runs="${2:-10}"
x_session="$(dirname "$(realpath "$0")")/../../tests/host/sdl/x_session.sh"
export x_session  # for the script inside xvfb-run too
source "$x_session"
need_tools xvfb-run python3
enter_work_dir

cat >inside.sh <<'INSIDE'
#!/usr/bin/env bash
set -u
source "$x_session"
intro="$1" runs="$2"
start_window_manager
export SDL_AUDIODRIVER=dummy
for i in $(seq "$runs"); do
  rm -f stats.tsv
  # The clock is read just before exec, on the clock the program's figures use.
  INTRO_LIVE_STATS="$PWD/stats.tsv" python3 -c '
import os, sys, time
open("exec_at", "w").write("%.6f" % time.monotonic())
os.execv(sys.argv[1], sys.argv[1:])' "$intro" >/dev/null 2>&1 &
  pid=$!
  sleep 1.5
  kill "$pid"; wait "$pid" 2>/dev/null
  awk -v exec_at="$(cat exec_at)" '
    { v[$1] = $2 }
    END { printf "%.1f", (v["first_frame_monotonic_s"] - exec_at) * 1000
          n = split("startup_video_ms startup_window_ms startup_renderer_ms startup_sound_ms startup_clock_ms first_frame_ms", k, " ")
          for (i = 1; i <= n; ++i) printf "\t%s", v[k[i]]
          printf "\n" }' stats.tsv
done
INSIDE
chmod +x inside.sh
echo -e "exec_to_frame_ms\tvideo_ms\twindow_ms\trenderer_ms\tsound_ms\tshow_ms\tframe_ms (the last six from main)"
timeout $((runs * 5 + 30)) xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro" "$runs" | tee figures.tsv
sort -n figures.tsv | awk '{ a[NR] = $1 } END { printf "median exec to first frame: %.1f ms over %d starts\n", a[int((NR + 1) / 2)], NR }'
