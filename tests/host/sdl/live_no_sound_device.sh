#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Without a sound device the window's show runs silent and says so in our
# one line: ALSA's library, which SDL asks for the device, prints its own
# complaints to standard error, and none of them reach the terminal. The
# device is made to fail anywhere by a configuration file that is not there.
# The run is then ended by SIGTERM, a break (exit code 255, no message).
# Exit code 77 (skipped) where the X tools are missing.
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
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$PWD/no-such.conf" "$1" >stdout.txt 2>stderr.txt &
pid=$!
find_window "$pid" >/dev/null || exit 1
kill -TERM "$pid"
wait "$pid"
echo "$?" >exit_code.txt
INSIDE
chmod +x inside.sh
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$intro"

fail() { echo "FAIL: $*"; cat stderr.txt; exit 1; }
[ -f exit_code.txt ] || fail "the run did not finish"
[ "$(cat exit_code.txt)" = 255 ] || fail "exit code $(cat exit_code.txt)"
[ "$(wc -l <stderr.txt)" = 1 ] && grep -q '^vitreous: no sound (' stderr.txt ||
  fail "stderr is not our one line about the sound"
echo "ok: $(cat stderr.txt)"
