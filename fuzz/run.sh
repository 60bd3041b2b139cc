#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a fixed time each (make fuzz).
#   bash fuzz/run.sh BIN_DIR SECONDS
# The checked-in corpus of a target is where it starts; what the run finds new is
# kept in a scratch corpus and thrown away, so the checked-in one stays small. An
# input that fails a target is saved as fuzz/crashes/TARGET-crash-...: add it to
# the target's corpus once the fault is mended. The exit status is 1 when any
# target failed.
set -uo pipefail

cd "$(dirname "$0")/.."
root=$PWD  # the targets that read files work in a directory of their own
bin=$(realpath "${1:?usage: fuzz/run.sh BIN_DIR SECONDS}")
seconds=${2:-60}
mkdir -p fuzz/crashes
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
printf '%-20s %8s %10s %8s %s\n' target seconds runs "cov" result
for target in "$bin"/fuzz_*; do
  name=$(basename "$target")
  [ -d "fuzz/corpus/$name" ] || { echo "$name: no corpus in fuzz/corpus/$name" >&2; failed=1; continue; }
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz/crashes/$name-" "$scratch/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ $status -eq 0 ]; then
    result=ok
  else
    result="FAILED (see fuzz/crashes/$name-*)"
    grep -E 'property does not hold|ERROR: |SUMMARY: ' "$log" | head -3 >&2
    failed=1
  fi
  printf '%-20s %8s %10s %8s %s\n' "$name" "$seconds" "${runs:-?}" "${cov:-?}" "$result"
done
exit $failed
