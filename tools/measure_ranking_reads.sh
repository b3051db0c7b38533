#!/usr/bin/env bash
# Reads of the world ranking under load: floeward-server started on a database filled with verified whole games,
# then wrk asks for GET /api/ranking?limit=10 from many keep-alive connections at once and prints requests a
# second and the 99th percentile of latency (tools/ranking_reads.lua). Beside it, in the same run, on the same
# CPUs and under the same load, a bare cpp-httplib server answering the same bytes (floeward_bare_http_server),
# the two taking turns (each round the other first) so that a machine's changing load falls on both alike: the
# last line is the server's share of the bare server's requests a second over all rounds. The goals: at least
# 5,000 a second, p99 under 20 ms, and at least 0.8 of the bare server.
#
# Usage: measure_ranking_reads.sh [--db URL] [--rows N] [--seconds S] [--rounds R] [--connections C]
#                                 [--threads T] [--server-cpus LIST] [--client-cpus LIST] [--build DIR]
#   --db URL            sqlite:PATH or a postgresql:// URI (an empty database: the runs are added to it);
#                       a fresh SQLite file in a scratch folder when not given
#   --rows N            verified runs put in the database, 100000
#   --seconds S         how long wrk asks each server a round, 10;  --rounds R  3
#   --connections C     64;  --threads T  wrk's threads, 2
#   --server-cpus LIST  taskset's CPU list for the server (0,1 stands for a two-core machine);
#   --client-cpus LIST  and for wrk (others than the server's, so that the client does not take its time)
#   --build DIR         where floeward-server, floeward and floeward_bare_http_server are, build
# Needs wrk, curl and sqlite3 (or psql for PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."

database=""
rows=100000
seconds=10
rounds=3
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
    --rounds) rounds="$2" ;;
    --connections) connections="$2" ;;
    --threads) threads="$2" ;;
    --server-cpus) server_cpus="$2" ;;
    --client-cpus) client_cpus="$2" ;;
    --build) build="$2" ;;
    *)
      sed -n '10,20p' "$0" >&2
      exit 2
      ;;
  esac
  shift 2
done

scratch=$(mktemp -d)
server=""
bare=""
cleanup() {
  for started in $server $bare; do
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
  done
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

# The server makes the schema as it starts; its port is a free one, read from its first line. It runs as behind
# the reverse proxy: wrk's connections are the proxy's, each request naming its player's address.
(
  export XDG_STATE_HOME="$scratch" TMPDIR="$scratch"
  pinned "$server_cpus" "$build/floeward-server" --listen 127.0.0.1:0 --db "$database" --game "$build/floeward" \
    --game-data . --address-header X-Real-IP 2>"$scratch/server.log"
) &
server=$!
# The port a started server's log names, once it listens.
port_of() {
  local pid="$1" log="$2" port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    cat "$log" >&2
    exit 1
  fi
  echo "$port"
}
port=$(port_of "$server" "$scratch/server.log")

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

# The bare server answers with the ranking server's own bytes.
curl -sf "http://127.0.0.1:$port/api/ranking?limit=10" >"$scratch/answer.json"
(pinned "$server_cpus" "$build/floeward_bare_http_server" "$scratch/answer.json" 2>"$scratch/bare.log") &
bare=$!
bare_port=$(port_of "$bare" "$scratch/bare.log")

reads() {
  (pinned "$client_cpus" wrk --threads "$threads" --connections "$connections" --duration "${seconds}s" \
    --script tools/ranking_reads.lua "http://127.0.0.1:$1") | tail -n 1
}
echo "$connections connections for ${seconds} s each in $rounds rounds on $rows verified runs, servers on CPUs" \
  "${server_cpus:-all}, wrk on ${client_cpus:-all}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
ranking_total=0
reference_total=0
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    ranking=$(reads "$port")
    reference=$(reads "$bare_port")
  else
    reference=$(reads "$bare_port")
    ranking=$(reads "$port")
  fi
  echo "round $round floeward-server: $ranking"
  echo "round $round bare cpp-httplib: $reference; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  ranking_total=$((ranking_total + $(echo "$ranking" | awk '{ print $8 }')))
  reference_total=$((reference_total + $(echo "$reference" | awk '{ print $8 }')))
done
awk -v ranking="$ranking_total" -v reference="$reference_total" \
  'BEGIN { printf "share_of_bare %.2f (%d requests against %d)\n", ranking / reference, ranking, reference }'
