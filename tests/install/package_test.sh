#!/usr/bin/env bash
# Makes the Debian package from the build with cpack and checks it: its file name, its Depends (the program's
# libraries found by dpkg-shlibdeps, plus the font), the games layout, and lintian reporting no error.
# Usage: package_test.sh <build folder> <version>. Exits 77 (skipped) without dpkg-shlibdeps or lintian.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tools' own temporary files go with the scratch folder: lintian leaves a database file (mldbm-elf-*) behind.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
deb=$scratch/floeward_${version}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-ipafont-gothic libsdl2-2.0-0 libavcodec59 libavformat59 libc6; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "not in the games section"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for program in floeward floeward-video; do
  grep -qx "./usr/games/$program" <<<"$contents" || fail "no /usr/games/$program"
done
grep -qx './usr/share/floeward/data/stage1.txt' <<<"$contents" || fail "no game files in /usr/share/floeward"
grep -qx './usr/share/man/man6/floeward.6.gz' <<<"$contents" || fail "no manual page"
if grep -E 'preview|tests?/|/bin/|floeward-server' <<<"$contents"; then fail "tools, tests or the server in the package"; fi

# Lintian's own remark about running as root is not about the package.
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[[ $status -eq 0 ]] || fail "lintian reports errors"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
