#!/usr/bin/env bash
# The game's pacing and memory across its scene switches, measured from outside: the real game runs under a
# private X server (Xvfb) with its frame log on and its sound going to SDL's disk driver (so the mixer and the
# music are pulled as a sound card would), while xdotool plays title -> stage 1 -> title -> ranking -> title,
# then ten games (Start, Escape), then stage 1 once more; then the recorded full game (tests/replays/full.flr)
# plays for a minute from stage 1, and the recorded lost game (gameover.flr) through its game over. Prints the longest interval between two presents of each part and the
# resident memory on each screen.
# Usage: tools/measure_switches.sh [build folder]   (a Release build; defaults to build/)
# Needs Xvfb, xdpyinfo and xdotool. Takes about three minutes.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build}")
display=${SWITCHES_DISPLAY:-}
[[ -x "$build/floeward" ]] || { echo "$0: no floeward in $build" >&2; exit 2; }
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

clean_up_on_exit

make_game_folder "$repo"
log="$work/frames.log"
cd "$work"
start_private_display "$display" || { echo "$0: set SWITCHES_DISPLAY to a free display" >&2; exit 1; }
FLOEWARD_FRAME_LOG="$log" "$build/floeward" >/dev/null 2>&1 &
game_pid=$!
wait_for_game_window 10 >/dev/null || { echo "$0: no game window" >&2; exit 1; }

rss() { awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$game_pid/status"; }
peak() { awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$game_pid/status"; }
presents() { wc -l < "$log"; }
press() { xdotool key --delay 80 "$@"; }
# The longest interval between two presents from line $1 to line $2 of the log, where it fell, how many
# intervals were over 25 ms (a frame and a half) and how many of those ended at a screen switch's present, and
# the longest interval of steady play (not ending at a switch's present).
longest() {
  awk -v from="$1" -v to="$2" 'NR >= from && NR <= to { if (NR > from) { gap = $1 - last; if (gap > worst) { worst = gap;
    at = $1 } if (gap > 25) { over++; if ($2 == "switch") atSwitch++ } if ($2 != "switch" && gap > steady) steady = gap }
    last = $1 }
    END { printf "%.1f ms (at %.1f s; %d presents, %d intervals over 25 ms, %d of them at a switch; steady play %.1f ms)",
      worst, at / 1000, to - from + 1, over, atSwitch, steady }' "$log"
}

sleep 3
echo "title:                 $(rss)"
press Return
sleep 3
echo "stage 1:               $(rss)"
press Escape
sleep 2
# Rank, the title's fifth row.
press Down Down Down Down Return
sleep 2
press Return
sleep 2
echo "title again:           $(rss)"
echo "longest present interval, title -> stage 1 -> title -> ranking -> title: $(longest 1 "$(presents)")"

games=$(presents)
for _ in $(seq 10); do
  press Return
  sleep 2
  press Escape
  sleep 1.5
done
sleep 3
echo "title after ten games: $(rss) (peak $(peak))"
echo "longest present interval over the ten games: $(longest "$games" "$(presents)")"

press Return
sleep 3
echo "stage 1 again:         $(rss)"
echo "peak resident memory:  $(peak)"
stop_game

# Steady play: the recorded full game (stage 1 with its enemies, attacks and evolutions, then on), played back in
# the window at the game's pace, for a minute. Left alone, the stage above would end in a game over within seconds.
: > "$log"
FLOEWARD_FRAME_LOG="$log" "$build/floeward" --replay "$repo/tests/replays/full.flr" >/dev/null 2>&1 &
game_pid=$!
wait_for_game_window 10 >/dev/null || { echo "$0: no game window for the replay" >&2; exit 1; }
sleep 2  # the game's own start (it opens straight into stage 1) is not steady play
start=$(presents)
sleep 60
echo "a minute of the recorded game from stage 1: $(rss); $(longest "$start" "$(presents)")"
stop_game

# The game over's switch: the recorded lost game, played back through its game over until it ends.
: > "$log"
FLOEWARD_FRAME_LOG="$log" "$build/floeward" --replay "$repo/tests/replays/gameover.flr" >/dev/null 2>&1 &
game_pid=$!
wait_for_game_window 10 >/dev/null || { echo "$0: no game window for the replay" >&2; exit 1; }
timeout 300 tail --pid="$game_pid" -f /dev/null || true
game_pid=""
echo "the recorded lost game through its game over: $(longest 1 "$(presents)")"
