#!/usr/bin/env bash
# A fuzzing campaign: runs each harness of build-fuzz/fuzz/ until it has used the given CPU time (not wall time,
# so a busy machine only makes it take longer), keeping its growing corpus and anything it finds in a folder of
# its own, and prints a row per harness: CPU seconds, executions, coverage at start and end, new corpus units,
# crashes. Build the harnesses first (README, "Fuzzing").
# Usage: tools/fuzz_campaign.sh OUT_FOLDER [CPU_SECONDS (600)] [harness ...]   (all harnesses by default)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: $0 OUT_FOLDER [CPU_SECONDS] [harness ...]}
budget=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  for seeds in "$repo"/tests/fuzz/corpus/*/; do harnesses+=("$(basename "$seeds")"); done
fi
tick=$(getconf CLK_TCK)

# CPU seconds used so far by process $1.
cpu_seconds() { awk -v tick="$tick" '{ print int(($14 + $15) / tick) }' "/proc/$1/stat" 2>/dev/null || echo 0; }

printf '| harness | CPU s | executions | coverage start -> end | new units | crashes |\n|---|---|---|---|---|---|\n'
for name in "${harnesses[@]}"; do
  fuzzer="$repo/build-fuzz/fuzz/${name}_fuzzer"
  [[ -x "$fuzzer" ]] || { echo "$0: no $fuzzer" >&2; exit 2; }
  folder="$out/$name"
  mkdir -p "$folder/corpus" "$folder/found"
  cp -n "$repo/tests/fuzz/corpus/$name/"* "$folder/corpus/" 2>/dev/null || true
  nice -n 10 "$fuzzer" -print_final_stats=1 -timeout=25 -artifact_prefix="$folder/found/" "$folder/corpus" \
    >"$folder/log.txt" 2>&1 &
  pid=$!
  used=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    used=$(cpu_seconds "$pid")
    if (( used >= budget )); then kill -INT "$pid"; break; fi
  done
  wait "$pid" || true
  awk -v name="$name" -v cpu="$used" -v crashes="$(find "$folder/found" -type f | wc -l)" '
    /INITED cov:/ { for (i = 1; i <= NF; i++) if ($i == "cov:") start = $(i + 1) }
    / cov: / { for (i = 1; i <= NF; i++) if ($i == "cov:") end = $(i + 1) }
    /stat::number_of_executed_units:/ { runs = $2 }
    /stat::new_units_added:/ { added = $2 }
    END { printf "| %s | %d | %d | %s -> %s | %d | %d |\n", name, cpu, runs, start, end, added, crashes }' \
    "$folder/log.txt"
done
