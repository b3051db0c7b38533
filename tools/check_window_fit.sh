#!/usr/bin/env bash
# The game's window under a real X server: on a 1366 x 768 screen (Xvfb, with the small evilwm window manager
# that real desktops stand in for) the window opens at 880 x 704, inside the screen; F11 makes it fill the
# screen and F11 again gives the window back; the choice is remembered, so a start after leaving it fullscreen
# opens fullscreen. Usage: tools/check_window_fit.sh <game program>. Exits 77 (skipped) without Xvfb, xdotool,
# xwininfo, xdpyinfo or evilwm. Runs the game from the repository's game files with a scratch per-user folder.
set -euo pipefail

for tool in Xvfb xdotool xwininfo xdpyinfo evilwm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ $# -eq 1 && -x "$1" ]] || { echo "usage: $0 <game program>" >&2; exit 2; }
game=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
wm_pid=""
window=""
stop_all() {
  stop_game
  [[ -z "$wm_pid" ]] || { kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; }
  stop_private_display
  rm -rf "$XDG_DATA_HOME"
}
trap stop_all EXIT

# A display number of its own, so that checks run side by side do not meet.
start_private_display ":$((300 + $$ % 600))" 1366x768
# The core font "fixed" (xfonts-base): evilwm quits at once when its default font is not installed.
evilwm -fn fixed >/dev/null 2>&1 &
wm_pid=$!

start_game() {
  "$game" --data-dir "$repo" "$@" >/dev/null 2>&1 &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --pid "$game_pid" --name '^Floeward$' | head -1) ||
    { echo "no Floeward window within 10 s" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
}
# A key held for a few frames: the game reads the keyboard once a frame.
tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
# "x y width height" of the window's client area on the screen.
placement() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF}
         END {print x, y, w, h}'
}
# Waits up to 3 s for the window to reach `width height`; fails naming what it found.
expect_size() {
  local found=""
  for _ in $(seq 30); do
    found=$(placement)
    [[ "$(cut -d' ' -f3,4 <<<"$found")" == "$1 $2" ]] && return 0
    sleep 0.1
  done
  echo "$3: expected $1 x $2, found x y width height = $found" >&2
  exit 1
}

start_game
expect_size 880 704 "the window at start"
read -r x y width height <<<"$(placement)"
if (( x < 0 || y < 0 || x + width > 1366 || y + height > 768 )); then
  echo "the window reaches past the screen: $x $y $width $height" >&2
  exit 1
fi
tap F11
expect_size 1366 768 "fullscreen after F11"
tap F11
expect_size 880 704 "the window after F11 again"
tap F11
expect_size 1366 768 "fullscreen after a third F11"
stop_game

start_game
expect_size 1366 768 "a start after leaving the game fullscreen"
stop_game
start_game --window
expect_size 880 704 "a start with --window"
echo "window fits the screen, F11 fills it and the choice is remembered"
