#!/usr/bin/env bash
# Runs every fuzz target for a while from its seed corpus, all at once.
# Usage: fuzz/run.sh FUZZ_BUILD_DIR SECONDS
# New inputs and any crash go under FUZZ_BUILD_DIR/runs; the seed corpora
# in fuzz/corpus are only read. Exits non-zero when a target finds a fault.
set -uo pipefail
build="$1"
seconds="$2"
here="$(cd "$(dirname "$0")" && pwd)"
runs="$build/runs"

pids=()
names=()
for program in "$build"/bin/fuzz_*; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  target="${name#fuzz_}"
  mkdir -p "$runs/corpus/$target" "$runs/artifacts"
  # -timeout catches an input that hangs; the fixed seed makes a short run
  # start the same way every time.
  seeds=()
  [ -d "$here/corpus/$target" ] && seeds=("$here/corpus/$target")
  "$program" -max_total_time="$seconds" -seed=1 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$runs/artifacts/$target-" \
    "$runs/corpus/$target" "${seeds[@]}" >"$runs/$target.log" 2>&1 &
  pids+=("$!")
  names+=("$target")
done
if [ "${#pids[@]}" -eq 0 ]; then
  echo "no fuzz targets in $build/bin" >&2
  exit 1
fi

failed=0
for i in "${!pids[@]}"; do
  target="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs_done="$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$target.log")"
    echo "fuzz $target: no fault in ${runs_done:-?} inputs (${seconds} s)"
  else
    failed=1
    echo "fuzz $target: FAULT FOUND (log $runs/$target.log)"
    grep -E -A30 'ERROR|runtime error|property broken' "$runs/$target.log" | head -40
    ls "$runs/artifacts/$target-"* 2>/dev/null
  fi
done
exit "$failed"
