#!/usr/bin/env bash
# Installs the Debian packages Floeward needs; does nothing when they are all there.
# Usage: install_packages.sh play|test. "play" is what building and playing the game takes (tools/play.sh);
# "test" adds the test, fuzzing and packaging tools on top (tools/test.sh).
set -euo pipefail

play_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev libvorbis-dev libmpg123-dev libfreetype-dev libfontconfig-dev libpixman-1-dev
  fonts-ipafont-gothic
  gettext  # msgfmt builds the texts' catalogues
  libsleef-dev  # play's sin, cos and atan2, the same bits on every platform (kit/play_math.h)
  # A replay's video (--video): FFmpeg's libraries, linked into the video writer (floeward-video) alone.
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # The world ranking server (floeward-server), built by default: HTTP (its connections on Boost.Beast, its
  # requests and the tests' client cpp-httplib's), JSON, its databases, digests, the web page's templates.
  libcpp-httplib-dev libboost-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libsodium-dev libkainjow-mustache-dev
  # The game's side of the world ranking: runs sent and the top ten fetched over HTTP, the player's key for
  # each server derived by libsodium (libsodium-dev, above).
  libcurl4-openssl-dev
)
# libvorbis-dev, above, also brings vorbisenc, which the sound tests encode their fixtures with.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  wrk sqlite3 curl    # tools/measure_ranking_reads.sh: the ranking read under load, its database filled
  desktop-file-utils  # desktop-file-validate checks the menu entry
  appstream           # appstreamcli validates the AppStream metadata
  dpkg-dev            # dpkg-shlibdeps gives the package's Depends
  lintian             # checks the Debian package
  xvfb                # a private X server for playing the installed game in a test
  xdotool             # presses its keys
  x11-utils           # xdpyinfo waits for the X server; xwininfo measures the game's window
  evilwm              # a small window manager: fullscreen needs one, as on a desktop
  xfonts-base         # the core font "fixed", without which evilwm quits at once
  weston libweston-10-dev  # the game on Wayland: weston's headless backend, with a seat module of the test's own
  clang               # builds the fuzz harnesses
  libclang-rt-14-dev  # libFuzzer and clang's sanitizer runtimes
  ffmpeg              # ffprobe reads the videos the tests write
  chromium            # loads the world ranking's web page headless, as a player's browser does
  postgresql          # the server's PostgreSQL store is tested against a throwaway cluster of its own
  # tools/check_play_builds.sh: the game cross built for arm64 and run there; its arm64 libraries are unpacked
  # into a sysroot of its own, never installed.
  g++-aarch64-linux-gnu qemu-user
  git curl            # the player's path: a fresh clone, a run sent to the README's server
  zlib1g-dev libbrotli-dev  # the server's tests compress the bodies it must refuse
)

case "${1:-}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A package lock another program holds (unattended upgrades on a desktop, a software centre) is waited for, two
# minutes at most in all, then named in one line instead of apt's own. apt-get install waits by itself
# (DPkg::Lock::Timeout); apt-get update does not, so it is tried again every two seconds.
lock_wait_seconds=120
lock_deadline=$((SECONDS + lock_wait_seconds))
apt_errors=$(mktemp)
trap 'rm -f "$apt_errors"' EXIT
lock_wait_said=""
apt_get() {
  local timeout=0
  while :; do
    if DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$timeout "$@" 2>"$apt_errors"; then
      cat "$apt_errors" >&2
      return 0
    fi
    if ! grep -qE 'Could not get lock|Unable to (acquire|lock)' "$apt_errors"; then
      cat "$apt_errors" >&2
      exit 1
    fi
    if [ "$SECONDS" -ge "$lock_deadline" ]; then
      echo "$0: another program has held the package lock for ${lock_wait_seconds} s; run this again when it is done" >&2
      exit 1
    fi
    [ -n "$lock_wait_said" ] || echo "$0: another program holds the package lock; waiting for it (${lock_wait_seconds} s at most)" >&2
    lock_wait_said=1
    timeout=$((lock_deadline - SECONDS))
    sleep 2
  done
}
echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq "${missing[@]}"
