# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the live tests: tells whether the window shows the end screen,
# or the lens scene, by the program's own pictures of them. The recorder's
# last frame of a quick headless run is the end screen; the window's picture
# and it, averaged over the 80x25 cells, differ only by the scaling and the
# cursor's blink (about 0.01 against 0.24 or more for any other picture of
# the show).
end_screen_dir="$(mktemp -d)"
trap 'rm -rf "$end_screen_dir"' EXIT

# make_end_screen_reference INTRO (an absolute path)
make_end_screen_reference() {
  (cd "$end_screen_dir" &&
   "$1" --headless --pace frame --esc-after-frames 1 --record rec >/dev/null 2>&1 &&
   convert "$(ls rec/*.png | tail -1)" -scale '80x25!' reference.png)
}

# is_end_screen WINDOW: 0 when the window shows the end screen now.
is_end_screen() {
  local cells="$end_screen_dir/window.png" error
  import -window "$1" "$cells" 2>/dev/null && convert "$cells" -scale '80x25!' "$cells" || return 1
  error="$(compare -metric RMSE "$cells" "$end_screen_dir/reference.png" null: 2>&1 |
           sed -n 's/.*(\(.*\)).*/\1/p')"
  [ -n "$error" ] && awk -v e="$error" 'BEGIN { exit !(e < 0.05) }'
}

# wait_for_end_screen WINDOW SECONDS: 0 once the end screen shows, 1 if it
# has not within SECONDS.
wait_for_end_screen() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    is_end_screen "$1" && return 0
    sleep 0.3
  done
  return 1
}

# dismiss_end_screen PID WINDOW: presses space at the end screen until the
# program has ended (a key may come before the window takes keys), for at
# most 30 s; then its exit code.
dismiss_end_screen() {
  local _
  for _ in $(seq 60); do
    kill -0 "$1" 2>/dev/null || break
    xdotool key --window "$2" space 2>/dev/null
    sleep 0.5
  done
  wait "$1"
}

# The lens scene begins as the last line of text has slid into place (rows
# 120-159 of the picture, which the lens leaves alone as it sets out). Its
# first frame is the one before the first frame in which a run that shows
# one lens frame and a run that shows two differ.
lens_rows="320x40+0+120"

# make_lens_reference INTRO (an absolute path)
make_lens_reference() {
  (cd "$end_screen_dir" &&
   "$1" --headless --esc-after-frames 1 --record one >/dev/null 2>&1 &&
   "$1" --headless --esc-after-frames 2 --record two >/dev/null 2>&1 || return 1
   local frame previous=""
   for frame in $(cd one && ls *.png); do
     cmp -s "one/$frame" "two/$frame" || break
     previous="$frame"
   done
   [ -n "$previous" ] && convert "one/$previous" -crop "$lens_rows" +repage lens_rows.png)
}

# is_lens_scene WINDOW: 0 when the window's picture has the lens scene's
# last line of text in place (0.01 in the window against 0.11 or more for
# that line a step before).
is_lens_scene() {
  local rows="$end_screen_dir/window_rows.png" error
  import -window "$1" "$rows" 2>/dev/null &&
    convert "$rows" -scale '320x200!' -crop "$lens_rows" +repage "$rows" || return 1
  error="$(compare -metric RMSE "$rows" "$end_screen_dir/lens_rows.png" null: 2>&1 |
           sed -n 's/.*(\(.*\)).*/\1/p')"
  [ -n "$error" ] && awk -v e="$error" 'BEGIN { exit !(e < 0.03) }'
}

# wait_for_lens_scene WINDOW SECONDS: 0 once the lens scene shows, 1 if it
# has not within SECONDS.
wait_for_lens_scene() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    is_lens_scene "$1" && return 0
    sleep 0.05
  done
  return 1
}
