#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, and runs the installed game from an unrelated
# folder with a temporary HOME: it must find its files from its own place, its video writer must make a video,
# and a volume changed on the Config screen (played for real under Xvfb with xdotool) must land under that HOME
# and nowhere else.
# Usage: install_test.sh <build folder> <source folder> <version>. Exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$2" && pwd)
version=$3
scratch=$(mktemp -d)
# shellcheck source=tools/private_display.sh
source "$repo/tools/private_display.sh"
finish() {
  stop_game
  stop_private_display
  rm -rf "$scratch"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
# Beside the game files exactly these: the video writer, the ranking server and its manual page; no preview tool, no tests.
expected="bin/floeward
bin/floeward-server
bin/floeward-video
share/applications/floeward.desktop
share/doc/floeward/changelog.gz
share/doc/floeward/copyright
share/icons/hicolor/128x128/apps/floeward.png
share/icons/hicolor/256x256/apps/floeward.png
share/icons/hicolor/32x32/apps/floeward.png
share/icons/hicolor/48x48/apps/floeward.png
share/icons/hicolor/64x64/apps/floeward.png
share/icons/hicolor/scalable/apps/floeward.svg
share/locale/en/LC_MESSAGES/floeward.mo
share/locale/ja/LC_MESSAGES/floeward.mo
share/man/man6/floeward-video.6.gz
share/man/man6/floeward.6.gz
share/man/man8/floeward-server.8.gz
share/metainfo/floeward.metainfo.xml"
installed=$(cd "$scratch/prefix" && find . ! -type d ! -path './share/floeward/*' | sed 's|^\./||' | LC_ALL=C sort)
[[ "$installed" == "$expected" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"
for folder in img sound data; do
  diff -r "$repo/$folder" "$scratch/prefix/share/floeward/$folder" || fail "share/floeward/$folder differs"
done

# The prefix moves: the game must still find share/floeward from its own place.
mv "$scratch/prefix" "$scratch/moved"
game=$scratch/moved/bin/floeward
mkdir "$scratch/elsewhere" "$scratch/home"
cd "$scratch/elsewhere"
export HOME=$scratch/home
unset XDG_DATA_HOME FLOEWARD_DATA_DIR SDL_VIDEODRIVER

[[ "$("$game" --version)" == "floeward $version" ]] || fail "--version does not print \"floeward $version\""
status=0
"$game" --data-dir "$scratch/elsewhere" 2>"$scratch/stderr" || status=$?
[[ $status -eq 1 && $(wc -l <"$scratch/stderr") -eq 1 ]] ||
  fail "a --data-dir without the game files: exit $status, stderr: $(cat "$scratch/stderr")"

# The installed game's --video, handed to the installed video writer, which finds the game files from its own
# place too; the video goes where it was asked and nothing goes under HOME.
video=$scratch/lost.webm
"$game" --replay "$repo/tests/replays/gameover.flr" --video "$video" --scale 0.25 >"$scratch/stdout" 2>&1 ||
  fail "--video from the installed game: $(cat "$scratch/stdout")"
[[ -s "$video" ]] || fail "no video from the installed game: $(cat "$scratch/stdout")"
grep -q '^video: .*, 1172 frames' "$scratch/stdout" || fail "the installed video writer said: $(cat "$scratch/stdout")"
[[ -z "$(find "$HOME" -type f)" ]] || fail "the video export wrote under HOME: $(find "$HOME" -type f)"

for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool to play the installed game"; exit 77; }
done
start_private_display || fail "no private X display"
# The keys are timed by the game's own frames (its frame log, a line a frame presented), not by the clock: on a
# busy machine a frame may take longer than a press, and a press no frame saw is lost.
frames_log=$scratch/frames.log
FLOEWARD_FRAME_LOG="$frames_log" "$game" 2>"$scratch/stderr" &
game_pid=$!
wait_for_game_window 10 >/dev/null || fail "no window from the installed game: $(cat "$scratch/stderr")"
frames_presented() { if [[ -f "$frames_log" ]]; then wc -l <"$frames_log"; else echo 0; fi; }
await_frames() {
  local until=$(($(frames_presented) + $1))
  for _ in $(seq 3000); do
    (($(frames_presented) >= until)) && return 0
    kill -0 "$game_pid" 2>/dev/null || return 0  # it has ended (Exit): the rest of the test says how
    sleep 0.01
  done
  fail "the game presented no $1 frames in 30 s: $(cat "$scratch/stderr")"
}
# A press spans a few frames, so that the game sees it down and then up; a longer one still counts once.
tap() {
  for key in "$@"; do
    xdotool keydown "$key"
    await_frames 3
    xdotool keyup "$key"
    await_frames 3
  done
}
await_frames 10  # the title loads its picture and music on its first frame
tap Down Down Down z  # "Config", the title's fourth row
await_frames 10
xdotool keydown Left  # music volume down by one a frame
await_frames 20
xdotool keyup Left
tap Up Up z  # OK, above "Cancel" at the bottom: save, back to the title
await_frames 10
tap Up z  # "Exit"
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end through Exit"
status=0
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the game ended with $status: $(cat "$scratch/stderr")"

saved=$HOME/.local/share/floeward/soundvol.txt
[[ -f "$saved" ]] || fail "no $saved; HOME holds: $(find "$HOME")"
[[ $(cat "$saved") =~ ^([0-9]+),80$ && ${BASH_REMATCH[1]} -lt 100 ]] || fail "saved volumes: $(cat "$saved")"
[[ $(stat -c %a "$HOME/.local/share/floeward") == 700 ]] || fail "the user folder is not private"
[[ -z "$(ls -A "$scratch/elsewhere")" ]] || fail "the game wrote into its working folder: $(ls -A)"
[[ $(find "$HOME" -type f) == "$saved" ]] || fail "more than the setting under HOME: $(find "$HOME" -type f)"
diff -r "$repo/data" "$scratch/moved/share/floeward/data" || fail "the installed game files changed"
echo "installed game found its files and saved under HOME: $(cat "$saved")"
