#!/usr/bin/env bash
# A new player's path, as the README tells it, on a fresh clone of the checkout in a temporary folder: the build
# lines of tools/play.sh (read from it, as the player's command runs them) build the game with both texts'
# catalogues, and the README's server lines, typed from the clone, build the server and verify the committed whole
# game sent to it. A line the README tells a player to type and no test runs is a defect.
# Usage: players_path_test.sh <source folder>. Exits 77 (skipped) without git or curl.
set -euo pipefail
repo=$(cd "$1" && pwd)
for tool in git curl; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
scratch=$(mktemp -d)
server_pid=""
finish() {
  [[ -z "$server_pid" ]] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The player's own folders, never the real home's.
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_STATE_HOME=$scratch/home/state TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$TMPDIR"

git clone --quiet "$repo" "$scratch/floeward"
cd "$scratch/floeward"

# The build lines of the play command: every cmake line (the packages' line installs, its last line plays).
mapfile -t play_lines < <(grep -E '^cmake ' tools/play.sh)
[[ ${#play_lines[@]} -ge 2 ]] || fail "no build lines in tools/play.sh"
start=$SECONDS
for line in "${play_lines[@]}"; do
  echo "+ $line"
  bash -c "$line" >"$scratch/build.log" 2>&1 || fail "$line: $(tail -n 20 "$scratch/build.log")"
done
echo "the play build took $((SECONDS - start)) s"
for language in ja en; do
  [[ -s build/locale/$language/LC_MESSAGES/floeward.mo ]] || fail "the play build leaves out the $language texts"
done

# The README's server block: the indented lines under "## World ranking server" that build and start it.
mapfile -t server_lines < <(awk '/^## /{ section = $0 } section == "## World ranking server" && /^    [^ ]/ { sub(/^    /, ""); print }' README.md)
[[ ${#server_lines[@]} -ge 2 ]] || fail "no server lines in README.md"
for line in "${server_lines[@]:0:${#server_lines[@]}-1}"; do
  echo "+ $line"
  bash -c "$line" >"$scratch/build.log" 2>&1 || fail "$line: $(tail -n 20 "$scratch/build.log")"
done
# The last line starts the server, as typed; the test adds a free port and a database of its own, which the
# server takes over the defaults of the line.
serve="${server_lines[-1]}"
echo "+ $serve"
: >"$scratch/server.log"  # there before the server's shell opens it, for the wait below
bash -c "exec $serve --listen 127.0.0.1:0 --db sqlite:$scratch/runs.sqlite" >>"$scratch/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 600); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$scratch/server.log")
  [[ -n "$port" ]] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended: $(cat "$scratch/server.log")"
  sleep 0.1
done
[[ -n "$port" ]] || fail "the server did not listen: $(cat "$scratch/server.log")"

key=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff
sent=$(curl -sS --data-binary @tests/replays/full.flr -H 'Content-Type: application/octet-stream' \
  -H "X-Floeward-Key: $key" "http://127.0.0.1:$port/api/runs?name=NEW")
id=$(sed -n 's/.*"id": *\([0-9]*\).*/\1/p' <<<"$sent")
[[ -n "$id" ]] || fail "the whole game was not taken: $sent"
run=""
for _ in $(seq 1200); do
  run=$(curl -sS "http://127.0.0.1:$port/api/runs/$id")
  grep -q '"status": *"pending"' <<<"$run" || break
  sleep 0.1
done
grep -q '"status": *"verified"' <<<"$run" || fail "the whole game is not verified: $run; $(cat "$scratch/server.log")"
grep -q '"total_frames": *[0-9]' <<<"$run" || fail "the whole game is not ranked: $run"
grep -q "run $id NEW verified, ranked" "$scratch/server.log" || fail "no verdict line: $(cat "$scratch/server.log")"
echo "the README's server verified the whole game: $run"
