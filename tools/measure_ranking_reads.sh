#!/usr/bin/env bash
# Reads of the world ranking under load: floeward-server started on a database filled with verified whole games,
# then wrk asks for GET /api/ranking?limit=10 from many keep-alive connections at once and prints requests a
# second and the 99th percentile of latency (tools/ranking_reads.lua). The goal: at least 5,000 a second and p99
# under 20 ms.
#
# Usage: measure_ranking_reads.sh [--db URL] [--rows N] [--seconds S] [--connections C] [--threads T]
#                                 [--server-cpus LIST] [--client-cpus LIST] [--build DIR]
#   --db URL            sqlite:PATH or a postgresql:// URI (an empty database: the runs are added to it);
#                       a fresh SQLite file in a scratch folder when not given
#   --rows N            verified runs put in the database, 100000
#   --seconds S         how long wrk asks, 30;  --connections C  64;  --threads T  wrk's threads, 2
#   --server-cpus LIST  taskset's CPU list for the server (0,1 stands for a two-core machine);
#   --client-cpus LIST  and for wrk (others than the server's, so that the client does not take its time)
#   --build DIR         where floeward-server and floeward are, build
# Needs wrk and sqlite3 (or psql for PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."

database=""
rows=100000
seconds=30
connections=64
threads=2
server_cpus=""
client_cpus=""
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --db) database="$2" ;;
    --rows) rows="$2" ;;
    --seconds) seconds="$2" ;;
    --connections) connections="$2" ;;
    --threads) threads="$2" ;;
    --server-cpus) server_cpus="$2" ;;
    --client-cpus) client_cpus="$2" ;;
    --build) build="$2" ;;
    *)
      sed -n '7,17p' "$0" >&2
      exit 2
      ;;
  esac
  shift 2
done

scratch=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
[ -n "$database" ] || database="sqlite:$scratch/runs.sqlite"

# A command on the given CPUs (taskset execs it, so a background one's $! is the command's own).
pinned() {
  local cpus="$1"
  shift
  if [ -n "$cpus" ]; then exec taskset -c "$cpus" "$@"; else exec "$@"; fi
}

# The server makes the schema as it starts; its port is a free one, read from its first line.
(
  export XDG_STATE_HOME="$scratch" TMPDIR="$scratch"
  pinned "$server_cpus" "$build/floeward-server" --listen 127.0.0.1:0 --db "$database" --game "$build/floeward" \
    --game-data . 2>"$scratch/server.log"
) &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$scratch/server.log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$scratch/server.log" >&2
  exit 1
fi

# Verified whole games with spread-out times and names, in one statement both SQLite and PostgreSQL take, on the
# board the server shows: its game's play version's.
play_version=$("$build/floeward" --play-version)
fill="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
  INSERT INTO runs (digest, bytes, status, name, stage1_frames, stage2_frames, stage3_frames, total_frames,
                    submitted, verified, play_version, rechecked_version)
  SELECT 'filled-' || i, '', 'verified',
         substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + i % 26, 1) || substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + i / 26 % 26, 1)
           || substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + i / 676 % 26, 1),
         200 + i % 997, 400 + i % 1009, 300 + i % 1013, 900 + i % 997 + i % 1009 + i % 1013,
         '2026-12-17T10:00:00Z', '2026-12-17T10:00:01Z', $play_version, $play_version
  FROM n;"
case "$database" in
  sqlite:*) sqlite3 -cmd ".timeout 10000" "${database#sqlite:}" "$fill" ;;
  postgresql://* | postgres://*) psql -q -v ON_ERROR_STOP=1 "$database" -c "$fill" ;;
  *)
    echo "measure_ranking_reads.sh: --db takes sqlite:PATH or postgresql://..." >&2
    exit 2
    ;;
esac

echo "$connections connections for ${seconds} s on $rows verified runs, server on CPUs ${server_cpus:-all}," \
  "wrk on ${client_cpus:-all}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
(pinned "$client_cpus" wrk --threads "$threads" --connections "$connections" --duration "${seconds}s" \
  --script tools/ranking_reads.lua "http://127.0.0.1:$port") | tail -n 1
