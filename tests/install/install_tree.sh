#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `cmake --install` into a DESTDIR: exactly the files of installed_files.txt;
# the installed intro writes a video from another directory, started by its
# own name and through a link (it finds its encoder from its real location);
# both programs give the package's version; the manual pages read without a
# warning and name every option the intro lists; the desktop entry starts an installed program with an installed icon.
set -euo pipefail
build="$(realpath "$1")"
here="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files.txt"
diff -u "$here/installed_files.txt" "$work/files.txt" || fail "the installed files differ"

# The same run by the program's name and by a link to it, each from a
# directory of its own away from the installed tree.
mkdir "$work/links"
ln -s "$usr/bin/vitreous" "$work/links/vitreous"
for program in "$usr/bin/vitreous" "$work/links/vitreous"; do
  run="$(mktemp -d "$work/run.XXXX")"
  (cd "$run" && "$program" --headless --esc-at 0 --video v.avi --video-scale 1x1 \
    >stdout.txt 2>stderr.txt) || fail "$program: exit $?: $(cat "$run/stderr.txt")"
  [ "$(head -c 4 "$run/v.avi")" = RIFF ] && [ "$(tail -c +9 "$run/v.avi" | head -c 4)" = "AVI " ] ||
    fail "$program: v.avi is not an AVI file"
  [ ! -s "$run/stderr.txt" ] || fail "$program said: $(cat "$run/stderr.txt")"
done

# Both programs give the package's version: packaging/changelog's.
version="$(sed -n '1s/^vitreous (\([^)]*\)).*/\1/p' "$here/../../packaging/changelog")"
[ -n "$version" ] || fail "no version in packaging/changelog"
for program in vitreous hscplay; do
  answer="$("$usr/bin/$program" --version 2>"$work/version_stderr.txt")" ||
    fail "$program --version: exit $?"
  [ "$answer" = "$program $version" ] || fail "$program --version: '$answer', not '$program $version'"
  [ ! -s "$work/version_stderr.txt" ] || fail "$program --version said: $(cat "$work/version_stderr.txt")"
done

# Manual pages: no warning from the formatter, and every option of the
# intro's own usage text in its page.
for page in "$usr"/share/man/man1/*.1.gz; do
  warnings="$(zcat "$page" | groff -man -ww -z 2>&1)" || fail "$page does not format"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
manual="$(zcat "$usr/share/man/man1/vitreous.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')"
options="$("$usr/bin/vitreous" --help 2>&1 | grep -o -- '--[a-z-]*' | sort -u)"
[ -n "$options" ] || fail "vitreous --help lists no option"
for option in $options; do
  grep -q -- "$option" <<<"$manual" || fail "vitreous.1 does not describe $option"
done

# The desktop entry.
entry="$usr/share/applications/vitreous.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "vitreous.desktop is not valid"
fi
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -x "$usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
for icon in "$usr"/share/icons/hicolor/*/apps/"$icon_name".png; do
  [ -f "$icon" ] || fail "no icon named $icon_name"
  # A PNG's width and height, from its header, match its folder's size.
  size="$(basename "$(dirname "$(dirname "$icon")")")"
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "${w}x${h}" = "$size" ] || fail "$icon is ${w}x${h}"
done
echo "installed tree: $(wc -l <"$work/files.txt") files; the installed vitreous writes videos"
