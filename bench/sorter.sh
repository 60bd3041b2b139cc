#!/usr/bin/env bash
# Times SORTER, the whole process, on a work file of RECORDS records of 40 bytes
# (shift, seniority number, name, date: the shape of the seniority list's work
# file) against `LC_ALL=C sort` of the same records written as lines, and prints
# the medians and their ratio (target: 0.50 or less); then the report's test of
# the sorted file against a plain read of it (target: 2.00 or less). SORTER runs in a
# pseudo-terminal of 80 x 25 made by script(1); the time script itself takes to
# start a program is measured alike and taken off. The program SORTER starts
# afterwards is a stand-in that ends at once. Run from the repository root after
# building build/:   make bench   or   bash bench/sorter.sh
# RECORDS and RUNS may be set in the environment.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
records=${RECORDS:-1000000}
runs=${RUNS:-7}

for tool in SORTER sorted_check; do
  [ -x "$bin/$tool" ] || { echo "bench: $bin/$tool is missing; build first (make build)" >&2; exit 1; }
done
command -v script >/dev/null || { echo "bench: script(1) is missing (package util-linux)" >&2; exit 1; }

mkdir -p bench/out
work=$(mktemp -d "$PWD/bench/out/sorter.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/data"
cp "$bin/SORTER" "$work/bin/SORTER"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/RPT05"
chmod +x "$work/bin/RPT05"

# The records, the same on every machine.
awk -v n="$records" 'BEGIN {
  srand(7)
  for (i = 0; i < n; i++) {
    name = ""
    for (j = 0; j < 12; j++) name = name sprintf("%c", 65 + int(rand() * 26))
    printf "%sSHFT%3d%-20s%02d%02d%02d      \n", substr("ABCD", int(rand() * 4) + 1, 1),
      int(rand() * 999) + 1, name, int(rand() * 12) + 1, int(rand() * 28) + 1, int(rand() * 30) + 60
  }
}' >"$work/lines.txt"
tr -d '\n' <"$work/lines.txt" >"$work/records.dat"
# The request: RPT05, kind 2, WORKDETL.DAT, 40 (00 00 20 86) and 21 blanks.
printf 'RPT05     2WORKDETL.DAT  \x00\x00\x20\x86%21s' '' >"$work/request.dat"

ms_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
in_pty() { TERM=xterm script -qec "stty rows 25 cols 80; exec $1" "$work/typescript" </dev/null >/dev/null; }

sorter_ms=() sort_ms=() pty_ms=()
for ((i = 0; i < runs; i++)); do
  cp "$work/records.dat" "$work/data/WORKDETL.DAT"
  cp "$work/request.dat" "$work/data/SORTPARM.DAT"
  (cd "$work/data" && start=$EPOCHREALTIME && in_pty "$work/bin/SORTER" && ms_since "$start") >"$work/ms"
  sorter_ms+=("$(cat "$work/ms")")
  start=$EPOCHREALTIME
  LC_ALL=C sort -o "$work/sorted.txt" "$work/lines.txt"
  sort_ms+=("$(ms_since "$start")")
  start=$EPOCHREALTIME
  in_pty true
  pty_ms+=("$(ms_since "$start")")
done

# SORTER's file must hold what sort made of the lines.
tr -d '\n' <"$work/sorted.txt" | cmp -s - "$work/data/WORKDETL.DAT" ||
  { echo "bench: SORTER's order differs from sort's" >&2; exit 1; }

sorter=$(printf '%s\n' "${sorter_ms[@]}" | median)
pty=$(printf '%s\n' "${pty_ms[@]}" | median)
sort=$(printf '%s\n' "${sort_ms[@]}" | median)
own=$(awk -v s="$sorter" -v p="$pty" 'BEGIN { printf "%.1f", s - p }')
ratio=$(awk -v o="$own" -v s="$sort" 'BEGIN { printf "%.2f", o / s }')
echo "SORTER on $records records of 40 bytes, median of $runs runs"
printf '%-26s %10s\n' "" "median ms"
printf '%-26s %10s\n' "sort (LC_ALL=C, lines)" "$sort"
printf '%-26s %10s\n' "SORTER in a pty" "$sorter"
printf '%-26s %10s\n' "starting a pty program" "$pty"
printf '%-26s %10s   ratio %s (target: 0.50 or less)\n' "SORTER alone" "$own" "$ratio"

# The printing phase's test of the sorted file, before it prints from it.
echo "the report's test of the sorted work file, median of $runs runs"
"$bin/sorted_check" "$work/data" 40 "$runs"
