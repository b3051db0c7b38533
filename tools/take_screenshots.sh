#!/usr/bin/env bash
# Screenshots of every screen of the game, played for real under a private X server (Xvfb) with keys sent by
# xdotool. Usage: tools/take_screenshots.sh <output folder> [preview program]
# The preview program defaults to build/floeward_preview. It runs in a scratch folder that links the pictures
# and sounds and holds a copy of data/ with a sample ranking, so nothing is written into the repository; its
# window is captured at its 1000 x 800 client area. Takes about three minutes. The texts follow the desktop's
# language as the game does: LANG=en_US.UTF-8 or LANG=ja_JP.UTF-8 chooses.
# Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 <output folder> [preview program]" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
preview=$(realpath "${2:-$repo/build/floeward_preview}")
case "$out/" in "$repo"/*)
  echo "$0: the output folder must lie outside the repository" >&2
  exit 2 ;;
esac
[[ -x "$preview" ]] || { echo "$0: no preview program at $preview (build floeward_preview)" >&2; exit 2; }
display=${SHOTS_DISPLAY:-:96}
work=""
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
window=""
# A preview that fails at start never shows a window; the search gives up after this long.
window_wait_seconds=10
clean_up_on_exit

make_game_folder "$repo"
# Best first: name, total frames, character value (the form's picture).
printf '%s\n' "ICE 13520 9" "PEN 14790 4" "FLO 15840 6" "SKY 16305 2" "ORC 18011 0" > "$work/data/rank.txt"
cd "$work"

start_private_display "$display" || { echo "$0: set SHOTS_DISPLAY to a free display" >&2; exit 1; }

start() {
  "$preview" "$1" >/dev/null &
  game_pid=$!
  window=$(wait_for_game_window "$window_wait_seconds") ||
    { echo "$0: no Floeward window from \"$preview $1\" within $window_wait_seconds s" >&2; exit 1; }
}
shot() {
  import -window "$window" "$out/$1.png"
  echo "$out/$1.png"
}
# The red level (0-255) of the pixel at (x, y) of a picture file.
red_at() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/^0,0: *(\([0-9]*\),.*/\1/p'
}
bright_at() {
  local red
  red=$(red_at "$@")
  [[ -n "$red" && "$red" -ge 200 ]]
}
dim_at() {
  local red
  red=$(red_at "$@")
  [[ -n "$red" && "$red" -lt 150 ]]
}
press() { xdotool key --delay 60 "$@"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

start title
sleep 2
shot title
# Config (the title's fourth row), then its key configuration (the third row, two steps down from the first),
# then its keyboard page (the row after the eight pad rows).
press Down Down Down Return
sleep 1
shot config
press Down Down Return
sleep 1
shot key_config
press Down Down Down Down Down Down Down Down Return
sleep 1
shot key_config_keyboard
stop_game

start practice
sleep 2
shot practice
stop_game

# Stage 1 for about 20 s: the penguins attack throughout, step up now and then (rocks push them down, and off
# the bottom of the field is a lost life) and sideways. Each capture follows a fresh press of Z, so that the
# attack shows (it shows for ten frames from the next one); the last capture taken while still in play is kept,
# in case the penguins lose their lives first (the play screen's lives panel is pale, the game over is dark).
start stage1
xdotool keydown z
for step in Up Left Up Right Up Right Up Left Up Left Up Right; do
  sleep 1.1
  hold "$step" 0.15
  xdotool keyup z
  sleep 0.3
  xdotool keydown z
  sleep 0.05
  import -window "$window" "$out/stage1-try.png"
  if bright_at "$out/stage1-try.png" 50 190; then mv "$out/stage1-try.png" "$out/stage1.png"; fi
done
rm -f "$out/stage1-try.png"
echo "$out/stage1.png"
xdotool keyup z
stop_game

# Stage 0 starts with a full gauge: evolve into the long-reach form at once and attack all the way. The
# gauge fills again before the bosses come (at about 28 s, swaying over the penguins' starting column): evolve
# into the widest reach and step up until the attack reaches them.
start stage0
sleep 1
press s c
xdotool keydown z
sleep 26
press c
sleep 5
shot boss
hold Up 0.6
# Falling rocks push the penguins back down out of reach: they keep stepping up. The clear's navy backdrop
# dims both fields, whose ice is otherwise pale: two corners of the fields tell when it has come.
cleared=no
for _ in $(seq 90); do
  hold Up 0.15
  sleep 1
  import -window "$window" "$out/probe.png"
  if dim_at "$out/probe.png" 120 600 && dim_at "$out/probe.png" 880 600; then
    cleared=yes
    break
  fi
done
rm -f "$out/probe.png"
sleep 3
shot stage_clear
xdotool keyup z
[[ $cleared == yes ]] || echo "$0: the stage 0 bosses were not beaten in time; stage_clear shows the fight" >&2
stop_game

start gameover
sleep 2
shot gameover
stop_game

# The results wait for a first confirm; the drum roll has settled every digit 290 frames after it.
start result
sleep 2
shot result_waiting
press z
sleep 6
shot result
stop_game

start rank
sleep 2
shot rank
stop_game

start rank-entry
sleep 1
press Right Up
sleep 1
shot rank_entry
stop_game
