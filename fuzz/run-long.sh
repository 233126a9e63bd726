#!/usr/bin/env bash
# The long fuzz: every target for the given number of minutes (default 10), all in
# parallel, in the clang build folder build-fuzz (or $QINVAR_FUZZ_BUILD). Finds are written to
# fuzz/out/<target>/ (not committed); a crash leaves its input in fuzz/out/ and makes
# the script fail. Each run has a new random seed, printed at the end: these runs look
# where the fixed exploration of the test run does not (fuzz/README.md says how a find
# joins the corpus). Usage: fuzz/run-long.sh [minutes]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${1:-10}
BUILD=${QINVAR_FUZZ_BUILD:-$ROOT/build-fuzz}
TARGETS=(fuzz_settings fuzz_password fuzz_amount fuzz_statefile)

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DQINVAR_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" -j "$(nproc)"

export LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for t in "${TARGETS[@]}"; do
  mkdir -p "$ROOT/fuzz/out/$t"
  "$BUILD/fuzz/$t" -max_total_time=$((MINUTES * 60)) -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/out/$t-" \
    "$ROOT/fuzz/out/$t" "$ROOT/fuzz/corpus/$t" >"$ROOT/fuzz/out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!TARGETS[@]}"; do
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  log="$ROOT/fuzz/out/${TARGETS[$i]}.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  seed=$(grep -o 'Seed: [0-9]*' "$log" | head -n 1 | grep -o '[0-9]*$' || echo "?")
  echo "${TARGETS[$i]}: $result, seed $seed, $runs executions (log: fuzz/out/${TARGETS[$i]}.log)"
done
exit $status
