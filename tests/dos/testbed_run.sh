#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Boots FreeDOS on QEMU or Bochs, headless, in one of the DOS set-ups of the
# test bed, runs DIR/RUN.BAT there and ends the emulator; DIR then holds
# what the run left on the drive.
#   testbed_run.sh [OPTION...] EMULATOR MODE DIR
# EMULATOR  qemu (fast, real time; does not enforce real mode's segment
#           limits) or bochs (strict, emulated time = instructions / ips)
# MODE      plain           DOS in real mode
#           nofpu           NOFPU.COM first: no maths coprocessor seen; after
#                           RUN.BAT its report goes to NOFPU.TXT
#           jemmex          DEVICE=JEMMEX.EXE: DOS in V86 mode (VCPI, XMS)
#           jemmex-hdpmi32  JEMMEX and HDPMI32 -r over it (DPMI in V86 mode)
#           jemmex-hdpmi16  JEMMEX and HDPMI16 -r over it (DPMI for 16-bit
#                           clients only, VCPI beside it)
#           hdpmi32         HDPMI32 -r alone (DPMI, real mode beneath)
#           hdpmi16         HDPMI16 -r alone
# DIR       its files are copied to the boot floppy's root (drive A:, the
#           current drive); RUN.BAT there is CALLed by AUTOEXEC.BAT. RC.BAT
#           is put beside it: "CALL RC.BAT NAME" writes the last exit code
#           to NAME. Afterwards every file of A: but the boot files is
#           copied back into DIR (changed files replace the ones given).
# Options:
#   --config LINE     one more CONFIG.SYS line (after the mode's)
#   --autoexec LINE   one more AUTOEXEC.BAT line before RUN.BAT
#   --drive-b DIR     a blank 1.44 MB floppy in B: with DIR's files; its
#                     files are copied back into DIR afterwards
#   --b-read-only     B: write-protected
#   --ips N           Bochs's instructions per second (default 12000000)
#   --real-time       Bochs's clock held to real time (sync=slowdown), so
#                     that the guest's steps between two times out of text
#                     mode last long enough to be seen; without it emulated
#                     time is instructions / ips and runs ahead of real time
#   --keys-in-graphics "key KEYS" | "keydown KEY"
#                     presses KEYS (xdotool's names, e.g. ctrl+c) once the
#                     display has left text mode, and again every 5 s while
#                     it stays out of it; keydown holds KEY down until the
#                     display is back in text mode (for a program that
#                     polls port 60h, which a quick press and release would
#                     pass by). Given again, the next keys are for the next
#                     time the display leaves text mode. On Bochs: QEMU's
#                     keyboard loses every second byte of a sequence.
#   --timeout SECONDS the emulator's processor time for the whole run at
#                     most (default 120), and three times that in real time:
#                     a loaded host slows the guest down without cutting it
#                     short, while a guest that spins or waits at a prompt
#                     still ends; then its screen and registers are shown
#   --keep-log FILE   the emulator's log copied there
# Exit code 0 once the guest has run AUTOEXEC.BAT to its end; 1 when the
# emulator failed or the time ran out (its log on standard error); 2 on a
# wrong call; 77 where the emulator, mtools or nasm are missing.
set -uo pipefail
here="$(dirname "$(realpath "$0")")"
bed="$here/testbed"

usage() {
  sed -n '3,/^# Exit code/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

config_lines=()
autoexec_lines=()
drive_b=""
b_read_only=0
ips=12000000
clock_sync=none
keys=()
timeout_s=120
keep_log=""
while (($#)); do
  case "$1" in
    --config) config_lines+=("$2"); shift 2 ;;
    --autoexec) autoexec_lines+=("$2"); shift 2 ;;
    --drive-b) drive_b="$(realpath "$2")"; shift 2 ;;
    --b-read-only) b_read_only=1; shift ;;
    --ips) ips="$2"; shift 2 ;;
    --real-time) clock_sync=slowdown; shift ;;
    --keys-in-graphics) keys+=("$2"); shift 2 ;;
    --timeout) timeout_s="$2"; shift 2 ;;
    --keep-log) keep_log="$(realpath -m "$2")"; shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
(($# == 3)) || usage
emulator="$1" mode="$2" dir="$(realpath "$3")"
[ -d "$dir" ] && [ -f "$dir/RUN.BAT" ] || { echo "testbed_run.sh: no $3/RUN.BAT" >&2; exit 2; }

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: no $tool (scripts/deps.sh dos)"; exit 77; }
  done
}
need mcopy mformat nasm timeout
case "$emulator" in
  qemu) need qemu-system-i386 ;;
  bochs)
    need bochs xdotool Xvfb
    [ -f /usr/share/bochs/BIOS-bochs-latest ] && [ -f /usr/share/vgabios/vgabios.bin ] ||
      { echo "skipped: no Bochs BIOS (bochsbios, vgabios)"; exit 77; }
    ;;
  *) usage ;;
esac

case "$mode" in
  plain) ;;
  nofpu) autoexec_lines=('A:\NOFPU.COM' "${autoexec_lines[@]}") ;;
  jemmex) config_lines=('DEVICE=A:\JEMMEX.EXE' "${config_lines[@]}") ;;
  jemmex-hdpmi32)
    config_lines=('DEVICE=A:\JEMMEX.EXE' "${config_lines[@]}")
    autoexec_lines=('A:\HDPMI32.EXE -r' "${autoexec_lines[@]}")
    ;;
  jemmex-hdpmi16)
    config_lines=('DEVICE=A:\JEMMEX.EXE' "${config_lines[@]}")
    autoexec_lines=('A:\HDPMI16.EXE -r' "${autoexec_lines[@]}")
    ;;
  hdpmi32) autoexec_lines=('A:\HDPMI32.EXE -r' "${autoexec_lines[@]}") ;;
  hdpmi16) autoexec_lines=('A:\HDPMI16.EXE -r' "${autoexec_lines[@]}") ;;
  *) usage ;;
esac

work="$(mktemp -d /tmp/testbed.XXXXXX)"
emulator_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

crlf() { sed 's/$/\r/'; }
export MTOOLS_SKIP_CHECK=1

# Drive A: the FreeDOS floppy with the set-up's files and the run's.
cp "$bed/fdboot.img" "$work/a.img" && chmod u+w "$work/a.img"
boot_files="$(mdir -b -i "$work/a.img" :: | sed 's|^::/||' | tr '\n' ' ')"
mdel -i "$work/a.img" ::AUTOEXEC.BAT ::CONFIG.SYS ::README.TXT
{
  printf '%s\n' 'SWITCHES=/N' 'FILES=20' 'SHELL=A:\COMMAND.COM A:\ /E:1024 /P'
  printf '%s\n' "${config_lines[@]}"
} | crlf >"$work/CONFIG.SYS"
{
  printf '%s\n' '@ECHO OFF'
  printf '%s\n' "${autoexec_lines[@]}"
  printf '%s\n' 'CALL A:\RUN.BAT'
  [ "$mode" = nofpu ] && printf '%s\n' 'A:\NOFPU.COM > A:\NOFPU.TXT'
  printf '%s\n' 'ECHO ended> A:\ENDED.TXT' 'A:\QUIT.COM'
} | crlf >"$work/AUTOEXEC.BAT"
# FreeCOM's IF ERRORLEVEL n is "at least n": the last one that holds wins.
{
  printf '@ECHO OFF\r\nSET RC=0\r\n'
  for k in $(seq 1 255); do printf 'IF ERRORLEVEL %d SET RC=%d\r\n' "$k" "$k"; done
  printf 'ECHO %%RC%%> %%1\r\n'
} >"$work/RC.BAT"
nasm -f bin -o "$work/QUIT.COM" "$bed/quit.asm"
nasm -f bin -o "$work/NOFPU.COM" "$bed/nofpu.asm"
mcopy -i "$work/a.img" "$work/CONFIG.SYS" "$work/AUTOEXEC.BAT" "$work/RC.BAT" "$work/QUIT.COM" \
  "$work/NOFPU.COM" "$bed/JEMMEX.EXE" "$bed/HDPMI32.EXE" "$bed/HDPMI16.EXE" :: || exit 1
set_up_files="CONFIG.SYS AUTOEXEC.BAT RC.BAT QUIT.COM NOFPU.COM JEMMEX.EXE HDPMI32.EXE HDPMI16.EXE ENDED.TXT"
given="$(ls -A "$dir")"
[ -z "$given" ] || mcopy -o -s -i "$work/a.img" "$dir"/* :: || exit 1

if [ -n "$drive_b" ]; then
  dd if=/dev/zero of="$work/b.img" bs=1024 count=1440 status=none
  mformat -i "$work/b.img" -f 1440 :: || exit 1
  [ -z "$(ls -A "$drive_b")" ] || mcopy -s -i "$work/b.img" "$drive_b"/* :: || exit 1
fi

# monitor COMMAND: one command to QEMU's monitor, once it has answered;
# its answer on standard output.
monitor() {
  timeout 5 python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
def until_prompt():
    seen = b""
    while not seen.endswith(b"(qemu) "):
        chunk = s.recv(4096)
        if not chunk: break
        seen += chunk
    return seen
until_prompt()
s.sendall(sys.argv[2].encode() + b"\n")
sys.stdout.write(until_prompt().decode("latin-1").replace("\r", ""))
' "$work/monitor.sock" "$1" 2>/dev/null
}

# display_state: text, graphics or nothing yet. Text mode is 720 pixels
# wide (80 columns of 9-pixel characters); QEMU's display starts at 640x480,
# Bochs's window at the size measured before it ran.
display_state() {
  local size
  if [ "$emulator" = qemu ]; then
    rm -f "$work/screen.ppm"
    monitor "screendump $work/screen.ppm" >/dev/null
    [ -s "$work/screen.ppm" ] || return
    size="$(head -c 20 "$work/screen.ppm" | sed -n 2p | tr ' ' x)"
    [ "$size" = 640x480 ] && return
  else
    size="$(window_geometry)"
    [ -z "$size" ] || [ "$size" = "$start_geometry" ] && return
  fi
  if [ "${size%x*}" = 720 ]; then echo text; else echo graphics; fi
}

# window_geometry: Bochs's window's size, WIDTHxHEIGHT.
window_geometry() {
  xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: \([0-9x]*\).*/\1/p'
}

# press "key KEYS" | "keydown KEY" | "keyup KEY"
press() {
  local action="${1%% *}" names="${1#* }"
  if [ "$emulator" = qemu ]; then
    [ "$action" = keyup ] && return
    local hold_ms=100
    [ "$action" = keydown ] && hold_ms=1000
    monitor >/dev/null "sendkey $(tr '[:upper:]+' '[:lower:]-' <<<"$names") $hold_ms"
  else
    xdotool windowfocus --sync "$window" "$action" "$names" 2>/dev/null
  fi
}

log="$work/emulator.log"
if [ "$emulator" = qemu ]; then
  b_drive=()
  [ -n "$drive_b" ] && b_drive=(-drive "if=floppy,index=1,format=raw,file=$work/b.img$( ((b_read_only)) && echo ,readonly=on)")
  qemu-system-i386 -M isapc -m 16 -cpu 486 -vga std,retrace=precise \
    -drive "if=floppy,index=0,format=raw,file=$work/a.img" "${b_drive[@]}" -boot a \
    -device adlib,audiodev=snd -audiodev none,id=snd \
    -device isa-debug-exit,iobase=0xf4,iosize=4 -display none -no-reboot \
    -monitor "unix:$work/monitor.sock,server,nowait" >"$log" 2>&1 &
  emulator_pid=$!
else
  {
    printf '%s\n' 'megs: 16' 'romimage: file=/usr/share/bochs/BIOS-bochs-latest' \
      'vgaromimage: file=/usr/share/vgabios/vgabios.bin' 'vga: extension=none' 'pci: enabled=0' \
      "cpu: model=pentium, ips=$ips" "clock: sync=$clock_sync, time0=local" \
      'sb16: enabled=1' 'sound: waveoutdrv=dummy' \
      "floppya: 1_44=$work/a.img, status=inserted" 'boot: floppy' \
      "log: $log" 'panic: action=fatal' 'error: action=report' 'info: action=ignore' \
      'display_library: x' 'mouse: enabled=0'
    [ -n "$drive_b" ] && printf 'floppyb: 1_44=%s, status=inserted, write_protected=%d\n' "$work/b.img" "$b_read_only"
  } >"$work/bochsrc"
  # Bochs has no display-less mode: it runs on a virtual X display of its
  # own, whose number the server picks and reports (no race between runs).
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "testbed_run.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(head -1 "$work/display")"
  # Its built-in debugger waits for "c" on standard input: the window it
  # opens at its start is measured first, so that the display leaving text
  # mode is told from the display not yet shown.
  mkfifo "$work/bochs.in"
  bochs -q -f "$work/bochsrc" <"$work/bochs.in" >"$work/bochs.out" 2>&1 &
  emulator_pid=$!
  exec 4>"$work/bochs.in"
  window="$(timeout 30 xdotool search --sync --name 'Bochs' 2>/dev/null | head -1)"
  [ -n "$window" ] || { echo "testbed_run.sh: no Bochs window" >&2; cat "$work/bochs.out" >&2; exit 1; }
  start_geometry="$(window_geometry)"
  printf 'c\n' >&4
fi

# emulator_seconds: the processor time the emulator has had, all its
# threads: how far the guest has got, whatever else the host runs.
clock_ticks="$(getconf CLK_TCK)"
emulator_seconds() {
  local fields
  fields="$(sed 's/.*) //' "/proc/$emulator_pid/stat" 2>/dev/null)" || { echo 0; return; }
  set -- $fields
  echo $(((${12} + ${13}) / clock_ticks))
}

# show_guest: where a run that did not end stands, on standard error.
show_guest() {
  echo "testbed_run.sh: after $((SECONDS - started)) s, $(emulator_seconds) s of them the emulator's" >&2
  [ "$emulator" = qemu ] || return
  monitor "info registers" | grep -E '^(EAX|ESI|EIP|CS |SS |CR0)' >&2
  local state
  state="$(display_state)"
  [ "$state" = text ] || { echo "its display: ${state:-not yet on}" >&2; return; }
  monitor "xp /2000hx 0xB8000" | python3 -c '
import re, sys
words = [int(w, 16) for line in sys.stdin if re.match(r"[0-9a-f]+: ", line)
         for w in line.split(":")[1].split()]
text = bytes(w & 0xFF for w in words).decode("cp437")
lines = [text[i:i + 80].rstrip() for i in range(0, len(text), 80)]
while lines and not lines[-1]: lines.pop()
print("its text screen:", *("  | " + line for line in lines), sep="\n")
' >&2
}

started=$SECONDS
next_press=0
episode=-1  # the times the display has left text mode, less one
in_graphics=0
while kill -0 "$emulator_pid" 2>/dev/null; do
  if ((SECONDS - started >= 3 * timeout_s)) || (($(emulator_seconds) >= timeout_s)); then
    echo "testbed_run.sh: $emulator ($mode) did not end within $timeout_s s of its own or $((3 * timeout_s)) s" >&2
    show_guest
    kill "$emulator_pid" 2>/dev/null
    break
  fi
  # Watched while keys are left for this time out of text mode or the next.
  if ((episode + 1 - in_graphics < ${#keys[@]})); then
    state="$(display_state)"
    if [ "$state" = text ]; then
      if ((in_graphics)) && [ "${keys[$episode]%% *}" = keydown ]; then
        press "keyup ${keys[$episode]#* }"
      fi
      in_graphics=0
    elif [ "$state" = graphics ]; then
      ((in_graphics)) || { episode=$((episode + 1)) next_press=0 in_graphics=1; }
      if ((episode < ${#keys[@]} && SECONDS >= next_press)); then
        press "${keys[$episode]}"
        next_press=$((SECONDS + 5))
      fi
    fi
  fi
  sleep 0.2
done
wait "$emulator_pid" 2>/dev/null
emulator_pid=""
[ -n "$keep_log" ] && cat "$log" "$work/bochs.out" >"$keep_log" 2>/dev/null

# What the run left: every file of A: that is not the boot floppy's or
# the set-up's, and B:'s.
ended=0
mcopy -n -i "$work/a.img" ::ENDED.TXT "$work/ended.txt" 2>/dev/null && ended=1
for name in $(mdir -b -i "$work/a.img" :: | sed 's|^::/||'); do
  case " $boot_files $set_up_files " in *" $name "*) continue ;; esac
  mcopy -o -s -n -i "$work/a.img" "::$name" "$dir/" || exit 1
done
if [ -n "$drive_b" ]; then
  for name in $(mdir -b -i "$work/b.img" :: | sed 's|^::/||'); do
    mcopy -o -s -n -i "$work/b.img" "::$name" "$drive_b/" || exit 1
  done
fi
if ((!ended)); then
  echo "testbed_run.sh: $emulator ($mode) did not run AUTOEXEC.BAT to its end; its log:" >&2
  tail -20 "$log" "$work/bochs.out" >&2 2>/dev/null
  exit 1
fi
exit 0
