#!/usr/bin/env bash
# Times trainrec pdf on the printout of report 19 listing a department of 10000
# members (about 17 MB, 5000 pages), best of the runs. Run from the repository
# root after building build/:   make bench   or   bash bench/pdf.sh
# MEMBERS and RUNS may be set in the environment.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
members=${MEMBERS:-10000}
runs=${RUNS:-3}

for tool in trainrec rpt19_printout; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir" --members "$members" >/dev/null
"$bin/rpt19_printout" "$dir"
bytes=$(wc -c <"$dir/PRINTER.TXT")

best=
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  said=$("$bin/trainrec" pdf "$dir")
  stop=$EPOCHREALTIME
  s=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }')
  if [ -z "$best" ] || awk -v m="$s" -v c="$best" 'BEGIN { exit !(m < c) }'; then best=$s; fi
done
echo "pdf: PRINTER.TXT of $bytes bytes ($members members, report 19): ${said#trainrec: }"
echo "pdf: best of $runs runs: $best s; PDF of $(wc -c <"$dir/PRINTER.pdf") bytes"
