# Sourced by the live tests: tells whether the window shows the end screen,
# by the program's own picture of it. The recorder's last frame of a quick
# headless run is the end screen; the window's picture and it, averaged over
# the 80x25 cells, differ only by the scaling and the cursor's blink (about
# 0.01 against 0.24 or more for any other picture of the show).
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
