#!/usr/bin/env bash
# The game on SDL's Wayland driver, under weston's headless backend (a 1366 x 768 output; the module given adds
# the seat that backend lacks, and takes keys and focus changes from a FIFO): a committed replay played to its
# end in the fitted window and again fullscreen, each frame presented (the frame log has a line per frame and
# none that failed); then the title with F11 twice (the mode switched and remembered each time), and a game
# whose window loses the keyboard's focus pauses (two screenshots a second apart are the same picture, where
# two in play are not).
# Usage: tools/check_wayland.sh <game program> <weston seat module>. Exits 77 (skipped) without weston or the
# module. The game runs from the repository's game files with a scratch per-user folder.
set -euo pipefail

[[ $# -eq 2 && -x "$1" ]] || { echo "usage: $0 <game program> <weston seat module>" >&2; exit 2; }
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
[[ -f "$2" ]] || { echo "skipped: no weston seat module (libweston-10-dev was not there to build it)"; exit 77; }
game=$(realpath "$1")
module=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
replay=$repo/tests/replays/gameover.flr
replay_frames=1172

work=$(mktemp -d)
weston_pid=""
game_pid=""
stop_all() {
  [[ -z "$game_pid" ]] || { kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; }
  [[ -z "$weston_pid" ]] || { kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap stop_all EXIT
fail() { echo "$1" >&2; exit 1; }

# The compositor's socket and the game's per-user files are the check's own.
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
control=$work/control
mkfifo "$control"
socket=floeward-check-$$
FLOEWARD_WESTON_CONTROL=$control weston --backend=headless-backend.so --socket="$socket" --width=1366 \
  --height=768 --idle-time=0 --modules="$module" > "$work/weston.log" 2>&1 &
weston_pid=$!
# Waits up to 10 s for `test -<kind> <path>` to hold while the process <pid> lives; fails with <what> otherwise,
# its log <log> shown when it ended.
wait_for() {
  local kind=$1 path=$2 pid=$3 log=$4 what=$5
  for _ in $(seq 100); do
    test "-$kind" "$path" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what: it ended: $(cat "$log")"
    sleep 0.1
  done
  fail "$what within 10 s"
}
wait_for S "$XDG_RUNTIME_DIR/$socket" "$weston_pid" "$work/weston.log" "weston made no socket"
export WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy
unset DISPLAY

# A replay in the window of the mode given: it ends by itself, reproduced, with every frame presented.
play_replay() {
  local log=$work/frames$1.log
  FLOEWARD_FRAME_LOG=$log timeout 120 "$game" --data-dir "$repo" "$1" --replay "$replay" > "$work/game.log" 2>&1 ||
    fail "$1: the replay did not end well: $(cat "$work/game.log")"
  grep -q ": reproduced" "$work/game.log" || fail "$1: the replay did not reproduce: $(cat "$work/game.log")"
  [[ $(wc -l < "$log") -eq $replay_frames ]] || fail "$1: $(wc -l < "$log") presents for $replay_frames frames"
  ! grep -q failed "$log" || fail "$1: $(grep -c failed "$log") presents failed"
}
play_replay --window
play_replay --fullscreen

# The title, then the keys and focus changes the seat is told of.
send() {
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(cat "$work/weston.log")"
  echo "$1" > "$control"
  sleep "${2:-0.5}"
}
# Waits up to 5 s for window.txt to keep the mode given (1: fullscreen).
fullscreen_kept() {
  for _ in $(seq 50); do
    grep -q "^fullscreen $1\$" "$XDG_DATA_HOME/floeward/window.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
FLOEWARD_FRAME_LOG=$work/frames.log "$game" --data-dir "$repo" --window > "$work/game.log" 2>&1 &
game_pid=$!
wait_for s "$work/frames.log" "$game_pid" "$work/game.log" "the game presented nothing"
sleep 1
send "key 87"  # F11
fullscreen_kept 1 || fail "F11 did not make the window fullscreen"
send "key 87"
fullscreen_kept 0 || fail "F11 again did not give the window back"

shots=$HOME/Pictures/Floeward
# F12's screenshot of the frame now; prints its path.
shot() {
  local before
  before=$(find "$shots" -name '*.png' 2>/dev/null | wc -l)
  send "key 88" 0  # F12
  for _ in $(seq 50); do
    [[ $(find "$shots" -name '*.png' 2>/dev/null | wc -l) -gt $before ]] && break
    sleep 0.1
  done
  ls -t "$shots"/*.png | head -n 1
}
send "key 28" 5  # Return: the game starts, and its first stage is under way
playing=$(shot)
sleep 1
[[ $(cmp -s "$playing" "$(shot)" && echo same) != same ]] || fail "the game stood still before losing the focus"
send focus-out 1
send focus-in 0.5
# A busy machine may take its time to draw the pause: the game must come to stand still, and a game that went on
# playing never does.
stood_still=""
for _ in $(seq 10); do
  paused=$(shot)
  sleep 1
  later=$(shot)
  [[ $later != "$paused" ]] && cmp -s "$paused" "$later" && { stood_still=yes; break; }
done
[[ -n $stood_still ]] || fail "the game went on after its window lost the focus"
! grep -q failed "$work/frames.log" || fail "presents failed: $(grep -c failed "$work/frames.log")"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
echo "Wayland: the replay played windowed and fullscreen, F11 switched twice, losing the focus paused the game"
