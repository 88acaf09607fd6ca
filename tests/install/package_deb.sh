#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `cpack -G DEB` from the build folder: the package holds exactly the files
# `cmake --install` installs (stripped), its dependencies come from the
# shared libraries its programs and the encoder link, and lintian, where it
# is installed, reports neither an error nor a warning. Exit code 77
# (skipped) without dpkg-dev's tools.
set -euo pipefail
build="$(realpath "$1")"
here="$(dirname "$(realpath "$0")")"
for tool in dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb="$(ls "$work"/vitreous_*.deb)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort \
  >"$work/files.txt"
diff -u "$here/installed_files.txt" "$work/files.txt" || fail "the package's files differ"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libsdl2 libpng16 libavcodec libavformat libswscale; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
for field in Section Maintainer Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/vitreous usr/bin/hscplay usr/libexec/vitreous/libintro_video_encoder.so; do
  file "$work/root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done

if command -v lintian >/dev/null; then
  # lintian leaves a file of its own in its temporary folder.
  TMPDIR="$work" lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.txt")"
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "$(basename "$deb"): $(wc -l <"$work/files.txt") files; Depends: $depends"
