#!/usr/bin/env bash
# trainrec pdf and pages --last 1 on a PRINTER.TXT of 1 GB (make bench, or bash
# bench/printout.sh from the repository root after building build/): the printout
# of report 19 over a made-up department, printed again and again, in a temporary
# directory; without a PRINTER.LOG beside it, then with one that notes a run at
# every copy, and one that notes a run at every page (the most runs it can hold).
# Each figure is the best of RUNS runs: the time and the peak of the command's
# resident memory. Targets for pdf and pages --last 1: under 1 s and under 64 MB.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
runs=${RUNS:-3}
size_mb=${SIZE_MB:-1024}
for tool in trainrec rpt19_printout peak_run printout_log; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done
bin=$(cd "$bin" && pwd)

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir/dept" --members 2000 >/dev/null
"$bin/rpt19_printout" "$dir/dept"
one=$(wc -c <"$dir/dept/PRINTER.TXT")
mv "$dir/dept/PRINTER.TXT" "$dir/run.txt"
rm -f "$dir/dept/PRINTER.LOG"
copies=$(((size_mb * 1048576 + one - 1) / one))
for ((i = 0; i < copies; i++)); do cat "$dir/run.txt"; done >"$dir/dept/PRINTER.TXT"
cat "$dir/dept/PRINTER.TXT" >/dev/null  # into the page cache

echo
echo "PRINTER.TXT of $(awk -v b="$(wc -c <"$dir/dept/PRINTER.TXT")" 'BEGIN { printf "%.0f", b / 1048576 }') MB" \
  "(report 19 over 2000 members, $copies times): best of $runs runs; targets under 1 s, under 64 MB"
printf '%-22s %8s %8s\n' "" "s" "peak MB"
row() {
  local name=$1 best_s= best_mb=
  shift
  for ((i = 0; i < runs; i++)); do
    read -r s mb < <("$bin/peak_run" "$dir/out" "$@")
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
    if [ -z "$best_mb" ] || awk -v a="$mb" -v b="$best_mb" 'BEGIN { exit !(a < b) }'; then best_mb=$mb; fi
  done
  printf '%-22s %8s %8s\n' "$name" "$best_s" "$best_mb"
}
row "pdf --last 1" "$bin/trainrec" pdf "$dir/dept" -o "$dir/last.pdf" --last 1
row "pages --last 1" "$bin/trainrec" pages "$dir/dept" --last 1
for every in "" --every-page; do
  "$bin/printout_log" "$dir/run.txt" "$copies" ${every:+"$every"} >"$dir/dept/PRINTER.LOG"
  echo "PRINTER.LOG of $(wc -l <"$dir/dept/PRINTER.LOG") runs ($([ -n "$every" ] && echo "a run a page" || echo "a run a copy"))," \
    "$(awk -v b="$(wc -c <"$dir/dept/PRINTER.LOG")" 'BEGIN { printf "%.1f", b / 1048576 }') MB"
  row "pdf --last 1" "$bin/trainrec" pdf "$dir/dept" -o "$dir/last.pdf" --last 1
  row "pages --last 1" "$bin/trainrec" pages "$dir/dept" --last 1
  row "pages --runs" "$bin/trainrec" pages "$dir/dept" --runs
done
