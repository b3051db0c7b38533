#!/usr/bin/env bash
# How much of one core the game uses while it waits on a screen, redrawing it every frame: the game runs under a
# private X server (Xvfb) without sound, settles for a few seconds, and its user + system time over the
# measured span is divided by the span. Usage: tools/measure_idle_cpu.sh [seconds] [screen] [build folder]
# The screen is one of floeward_preview's (title by default); the build folder defaults to build/ and should be
# a Release build. Needs Xvfb and xdpyinfo.
set -euo pipefail

seconds=${1:-20}
screen=${2:-title}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${3:-$repo/build}")
display=${IDLE_DISPLAY:-:93}
[[ -x "$build/floeward_preview" ]] || { echo "$0: no floeward_preview in $build" >&2; exit 2; }
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"

clean_up_on_exit

make_game_folder "$repo"
cd "$work"
start_private_display "$display" || { echo "$0: set IDLE_DISPLAY to a free display" >&2; exit 1; }
"$build/floeward_preview" "$screen" >/dev/null 2>&1 &
game_pid=$!

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
sleep 3
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v from="$start" -v to="$end" -v screen="$screen" \
  'BEGIN { printf "%s: %.1f %% of a core over %.1f s\n", screen, 100 * ticks / hz / (to - from), to - from }'
