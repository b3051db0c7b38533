#!/usr/bin/env bash
# Records the replays of tests/replays again with the scripted player (tools/autoplay.cpp), then checks each.
# Usage: tools/record_replays.sh [build folder]   (default: build)
# Run it only when a change of play is intended (a new number, another order of random draws, new stage data):
# the replays test then fails on the old files, which is the point of them. Commit the new files with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target floeward floeward_autoplay >/dev/null
out=tests/replays
mkdir -p "$out"

"$build/floeward_autoplay" stage0 "$out/stage0.flr" 1
"$build/floeward_autoplay" gameover "$out/gameover.flr" 1
"$build/floeward_autoplay" practice "$out/practice.flr" 1
# The whole game: the first seed with which the scripted player clears all three stages; failing that, the
# last try is kept for as far as it got.
for seed in $(seq 1 12); do
  line=$("$build/floeward_autoplay" full "$out/full.flr" "$seed")
  echo "$line"
  [[ $line == *"all stages cleared"* ]] && break
done

for replay in "$out"/*.flr; do
  echo "$replay:"
  "$build/floeward" --replay "$replay" --check --data-dir .
done
