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
  # A replay's video (--video): FFmpeg's libraries, linked into the game.
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # The world ranking server (floeward-server), built by default: HTTP, JSON, its databases, digests, the web
  # page's templates.
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libsodium-dev libkainjow-mustache-dev
  # The game's side of the world ranking: runs sent and the top ten fetched over HTTP.
  libcurl4-openssl-dev
)
# libvorbis-dev, above, also brings vorbisenc, which the sound tests encode their fixtures with.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  wrk sqlite3         # tools/measure_ranking_reads.sh: the ranking read under load, its database filled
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
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
