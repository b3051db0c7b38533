#!/usr/bin/env bash
# Installs the Debian packages Floeward builds and tests with; does nothing when they are all there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev libvorbis-dev libmpg123-dev libfreetype-dev libfontconfig-dev libpixman-1-dev
  fonts-ipafont-gothic
  gettext  # msgfmt builds the texts' catalogues
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils  # desktop-file-validate checks the menu entry
  appstream           # appstreamcli validates the AppStream metadata
  dpkg-dev            # dpkg-shlibdeps gives the package's Depends
  lintian             # checks the Debian package
  xvfb                # a private X server for playing the installed game in a test
  xdotool             # presses its keys
  x11-utils           # xdpyinfo waits for the X server; xwininfo measures the game's window
  evilwm              # a small window manager: fullscreen needs one, as on a desktop
  clang               # builds the fuzz harnesses
  libclang-rt-14-dev  # libFuzzer and clang's sanitizer runtimes
)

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
