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

# start_window_manager: openbox where it is installed, as a desktop has one.
start_window_manager() {
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    # Ready once it has told the server it manages the screen (its desktops).
    local _
    for _ in $(seq 200); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.05; done
  fi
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
