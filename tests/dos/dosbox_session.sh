# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the DOSBox tests: a DOSBox of Debian's, unattended, on the
# virtual X display xvfb-run gives each test (keys go to its window as
# synthetic events: Xvfb takes Ctrl+Alt+Fn from XTEST for itself).

# need_tools and enter_work_dir, as the window's tests have them.
source "$(dirname "${BASH_SOURCE[0]}")/../host/sdl/x_session.sh"

# write_rc_bat DIR: RC.BAT there, which writes the last exit code to
# C:\RC.TXT. DOSBox's shell has no %ERRORLEVEL% and opens an IF line's
# redirection even when the condition is false, so the code is collected in
# a variable and written once.
write_rc_bat() {
  {
    printf '@ECHO OFF\r\nSET RC=0\r\n'
    for k in $(seq 1 255); do printf 'IF ERRORLEVEL %d SET RC=%d\r\n' "$k" "$k"; done
    printf 'ECHO %%RC%%>C:\\RC.TXT\r\n'
  } >"$1/RC.BAT"
}

# write_conf FILE CAPTURE_DIR AUTOEXEC_LINE...: a DOSBox of about a
# 486DX2-66 with an AdLib (OPL2) and VGA, that runs the lines and exits.
write_conf() {
  local file="$1" captures="$2"
  shift 2
  {
    printf '[sdl]\noutput=surface\n'
    printf '[dosbox]\nmachine=svga_s3\nmemsize=4\ncaptures=%s\n' "$captures"
    printf '[cpu]\ncore=normal\ncputype=486_slow\ncycles=fixed %s\n' "${DOS_CYCLES:-25000}"
    printf '[sblaster]\noplmode=opl2\n[speaker]\npcspeaker=false\n'
    printf '[autoexec]\n'
    printf '%s\n' "$@" exit
  } >"$file"
}

# start_dosbox CONF: DOSBox in the background (its pid in dosbox_pid) and
# its window (in window), once it shows (within 20 s). Keys reach it once
# its title names the shell (wait_for_title 'Program: *DOSBOX').
start_dosbox() {
  SDL_AUDIODRIVER=dummy dosbox -conf "$1" -noconsole >dosbox.log 2>&1 &
  dosbox_pid=$!
  window="$(timeout 20 xdotool search --sync --name '^DOSBox' | head -1)"
  [ -n "$window" ] || { echo "no DOSBox window" >&2; kill "$dosbox_pid"; return 1; }
}

# wait_for_file FILE SECONDS: true once FILE exists and is not empty.
wait_for_file() {
  local deadline=$((SECONDS + $2))
  until [ -s "$1" ]; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$dosbox_pid" 2>/dev/null || [ -s "$1" ] || return 1
    sleep 0.1
  done
}

# wait_for_title TEXT SECONDS: true once the window's title holds TEXT
# (DOSBox names the program it runs there).
wait_for_title() {
  local deadline=$((SECONDS + $2))
  until xdotool getwindowname "$window" 2>/dev/null | grep -q "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# end_dosbox: waits for DOSBox to exit (within 30 s).
end_dosbox() {
  local deadline=$((SECONDS + 30))
  while kill -0 "$dosbox_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || { kill "$dosbox_pid"; wait "$dosbox_pid"; return 1; }
    sleep 0.1
  done
  wait "$dosbox_pid" 2>/dev/null
  return 0
}

key() {
  xdotool key --window "$window" "$@" 2>/dev/null
}
