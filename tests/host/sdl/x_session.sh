# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the scripts that run the window on a virtual X display, both
# outside xvfb-run and in the script they run inside it.

# need_tools TOOL...: exit code 77 (skipped) when one of them is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
  done
}

# enter_work_dir: a new directory as the current one, removed at exit.
enter_work_dir() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

# start_window_manager: openbox where it is installed, as a desktop has one
# (its pid in wm_pid). Ready once it has announced itself on the root window
# (the check window by which SDL decides to leave full screen to it) and
# told its desktops, however long that takes. With many displays starting
# at once its connection is now and then refused at the start ("Failed to
# open the display"): then it is started again, up to five times.
start_window_manager() {
  wm_pid=""
  command -v openbox >/dev/null || return 0
  local _
  for _ in 1 2 3 4 5; do
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    while kill -0 "$wm_pid" 2>/dev/null; do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        xdotool get_num_desktops >/dev/null 2>&1 && return 0
      sleep 0.05
    done
  done
  echo "the window manager did not start" >&2
  return 1
}

# focus_window WINDOW PID: waits until the window manager has taken the
# window on and the keyboard focus is on it, asking for the focus while it
# is not, so that keys reach it as typed ones; fails if PID ends first.
focus_window() {
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] &&
    { [ -z "${wm_pid:-}" ] || xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'Normal'; }; do
    kill -0 "$2" 2>/dev/null || return 1
    xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    sleep 0.05
  done
}

# find_window PID: the id of the intro's window, once it shows (within 20 s);
# when it does not, says so, kills PID and fails.
find_window() {
  local window
  window="$(timeout 20 xdotool search --sync --name '^Vitreous$' | head -1)"
  [ -n "$window" ] || { echo "no window" >&2; kill "$1"; return 1; }
  echo "$window"
}

# start_pulseaudio: a PulseAudio server of its own under $PWD/runtime with
# one null sink at 48 kHz (a device that keeps to the wall clock), left
# idle, once it takes clients; its process id in $pulse, which the caller
# ends. Exit code 77 (skipped) where pulseaudio is not installed.
start_pulseaudio() {
  need_tools pulseaudio
  export XDG_RUNTIME_DIR="$PWD/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=file:"$PWD/pulse.log" \
    --load="module-null-sink sink_name=null rate=48000" \
    --load="module-native-protocol-unix" &
  pulse=$!
  local _
  for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && return 0; sleep 0.05; done
  echo "the sound server did not start"
  return 1
}
