#!/usr/bin/env bash
# Replays and practice played for real: the game under a private X server (Xvfb) with keys sent by xdotool.
# A short game is played and left; it is found in the replay list, watched at 1x and 4x, paused, stepped a
# frame, sought back to stage 1 and left; an older whole game's video is begun from the list and stopped; a
# practice of stage 2 is played until it is lost and ends in the practice menu; the game is left by Exit. Checked:
# the game's replay and the practice's (marked as practice, stage 2) are the only files added to the replay
# folder, watching wrote none, the stopped export left no video, and the ranking file is byte for byte what it
# was.
# F12 keeps a picture of each screen on the way in $SHOTS (when set) for a reader to look at.
# Usage: tools/check_replays_in_game.sh <game program> [--lang ja|en]. Exits 77 (skipped) without the X tools.
set -euo pipefail

for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ $# -ge 1 && -x "$1" ]] || { echo "usage: $0 <game program> [--lang ja|en]" >&2; exit 2; }
game=$(realpath "$1")
shift
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
clean_up_on_exit
make_game_folder "$repo"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
replays=$XDG_DATA_HOME/floeward/replays
mkdir -p "$XDG_DATA_HOME/floeward"
printf '%s\n' "ICE 13520 9" "PEN 14790 4" "FLO 15840 6" "SKY 16305 2" "ORC 18011 0" > "$XDG_DATA_HOME/floeward/rank.txt"
ranking_before=$(sha256sum < "$XDG_DATA_HOME/floeward/rank.txt")
# An older whole game, listed under the one played: its video takes long enough to be stopped on any machine,
# where the short game's may be written whole before a key can stop it.
mkdir -p "$replays"
cp "$repo/tests/replays/full.flr" "$replays/20200101-000000-3.flr"
cd "$work"

start_private_display || exit 1
"$game" --data-dir "$repo" --window "$@" > "$work/game.log" 2>&1 &
game_pid=$!
wait_for_game_window 20 >/dev/null || { echo "no Floeward window within 20 s" >&2; exit 1; }

# Keys are held for a few frames: the game reads the keyboard once a frame, and a busy machine drops some.
press() { for key in "$@"; do xdotool keydown "$key"; sleep 0.12; xdotool keyup "$key"; sleep 0.25; done; }
shot() {
  press F12
  sleep 0.5
  [[ -z "${SHOTS:-}" ]] || cp "$(ls -t "$HOME"/Pictures/Floeward/*.png | head -n 1)" "$SHOTS/$1.png"
}
replay_count() { find "$replays" -name '*.flr' 2>/dev/null | wc -l; }
# Waits up to $2 seconds for $1 replays in the folder.
wait_for_replays() {
  for _ in $(seq $(($2 * 4))); do
    [[ $(replay_count) -ge $1 ]] && return 0
    kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early:" >&2; cat "$work/game.log" >&2; exit 1; }
    sleep 0.25
  done
  echo "expected $1 replays within $2 s, found $(replay_count)" >&2
  exit 1
}
fail() { echo "$1" >&2; exit 1; }

sleep 2
shot title
# A game of about ten seconds: Start, steps and attacks, then Escape back to the title.
press Return
sleep 2
xdotool keydown Right z; sleep 3; xdotool keyup Right z
xdotool keydown Left z; sleep 3; xdotool keyup Left z
press Escape
wait_for_replays 2 20
sleep 1

# The replay list (third row), then the newest replay watched.
press Down Down Return
sleep 1
shot replay_list
# The older game's video (the second row) begun from the list (C), stopped with Escape, and the box closed with
# a second Escape: no file left. Then back up to the game just played.
press Down c
sleep 1.5
shot video_export
press Escape
sleep 1
shot video_export_stopped
press Escape
[[ -z "$(find "$HOME/Videos" -type f 2>/dev/null)" ]] || fail "a stopped export left a file: $(find "$HOME/Videos" -type f)"
press Up
# A second at 1x, then 4x for half a second (two seconds of the run), paused, three single frames, resumed,
# sought back to stage 1's start, and left before the run's end.
press Return
sleep 1
shot watching_1x
press Right Right
sleep 0.3
press p
sleep 0.5
shot watching_paused_4x
press n n n
press p
press 1
sleep 1
shot watching_after_seek
press Escape
sleep 1
shot replay_list_again
press Escape
sleep 1
[[ $(replay_count) -eq 2 ]] || fail "watching left a replay: $(ls "$replays")"

# Practice (second row of a new title), stage 2 (two rows below the training stage), played by not moving until
# it is lost.
press Down Return
sleep 1
shot practice_menu
press Down Down Return
wait_for_replays 3 240
sleep 2
shot practice_after_stage_2
practice=$(ls -t "$replays"/*.flr | head -n 1)
"$game" --replay "$practice" --check --data-dir "$repo" > "$work/check.log" 2>&1 ||
  fail "the practice's replay does not reproduce: $(cat "$work/check.log")"
grep -q "practice: lost" "$work/check.log" || fail "the replay is not marked as practice: $(cat "$work/check.log")"

# Back to the title and out by Exit (the last row, one step up from the first).
press Escape
sleep 1
press Up Return
for _ in $(seq 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.25; done
wait "$game_pid" || fail "the game did not end well: $(cat "$work/game.log")"
game_pid=""
[[ $(sha256sum < "$XDG_DATA_HOME/floeward/rank.txt") == "$ranking_before" ]] || fail "the ranking file changed"
[[ $(replay_count) -eq 3 ]] || fail "expected the old game's, the game's and the practice's replays, found: $(ls "$replays")"
echo "replays and practice: played, watched, practised, left; rank.txt unchanged"
