#!/usr/bin/env bash
# One fuzz target's step in the test run: every committed input once (the seeds and the
# finds kept beside them), then a bounded exploration from a fixed seed with a fixed
# number of runs, in a scratch folder emptied first. The same commit thus gives the same
# answer on every run; QINVAR_FUZZ_SEED and QINVAR_FUZZ_RUNS choose another exploration.
# The long random runs are fuzz/run-long.sh.
# Usage: ctest-step.sh <target> <corpus folder> <scratch folder> <artifact prefix> <seed> <runs>
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 <target> <corpus> <scratch> <artifact prefix> <seed> <runs>" >&2; exit 2; }
target=$1 corpus=$2 scratch=$3 artifacts=$4
seed=${QINVAR_FUZZ_SEED:-$5}
runs=${QINVAR_FUZZ_RUNS:-$6}
limits=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts")
# Without address-space randomisation: some of the code under test hashes addresses, and
# the coverage the fuzzer follows would then differ from run to run.
fixed=()
if setarch -R true 2>/dev/null; then
  fixed=(setarch -R)
else
  echo "setarch -R is refused here: addresses are random, the exploration may differ between runs" >&2
fi

inputs=("$corpus"/*)
echo "replaying the ${#inputs[@]} committed inputs of $corpus"
"${fixed[@]}" "$target" "${limits[@]}" -seed="$seed" "${inputs[@]}"

rm -rf "$scratch"
mkdir -p "$scratch"
echo "exploring: -seed=$seed -runs=$runs (QINVAR_FUZZ_SEED and QINVAR_FUZZ_RUNS choose others)"
# Two of libFuzzer's checks depend on time and would change the course of the exploration:
# -reload=0, the corpus is not read again on a timer; -detect_leaks=0, no input is run a
# second time when the counts of its allocations and frees happen to differ (they do, from
# run to run). Leaks are still reported at the end of the run, which then fails.
"${fixed[@]}" "$target" "${limits[@]}" -seed="$seed" -runs="$runs" -reload=0 -detect_leaks=0 \
  -print_final_stats=1 "$scratch" "$corpus"
