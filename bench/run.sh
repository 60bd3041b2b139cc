#!/usr/bin/env bash
# Times RPT21 and RPT25 over a made-up department of 10000 members against a
# plain sequential read (cat) of the files they read, with a warm page cache, and
# prints the ratios; then times trainrec pdf on the printout of report 19 over
# the same department (about 17 MB). Run from the repository root after building build/:
#   make bench            or   bash bench/run.sh
# MEMBERS and RUNS may be set in the environment.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
members=${MEMBERS:-10000}
runs=${RUNS:-9}

for tool in trainrec activity_bench rpt19_printout; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir" --members "$members" >/dev/null

# The files both programs read (HDRREC.DAT aside, which is a line of 16 bytes).
files=("$dir/DATA01.DAT" "$dir/DATA01.IDX" "$dir/DATA02.DAT" "$dir/EODCTL.DAT" "$dir/DATA00.DAT")
bytes=$(cat "${files[@]}" | wc -c)

# The plain read: best of the runs, the page cache warmed by the read above.
cat_ms=
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  cat "${files[@]}" >/dev/null
  stop=$EPOCHREALTIME
  ms=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
  if [ -z "$cat_ms" ] || awk -v m="$ms" -v c="$cat_ms" 'BEGIN { exit !(m < c) }'; then
    cat_ms=$ms
  fi
done

echo "department: $members members, $bytes bytes read, best of $runs runs"
echo "ratio: the program's best time over the best time of cat (target: 2.00 or less)"
printf '%-6s %10s %10s %8s\n' "" "best ms" "median ms" "ratio"
printf '%-6s %10s %10s %8s\n' "cat" "$cat_ms" "" "1.00"
"$bin/activity_bench" "$dir" "$runs" | while read -r name best median _printed; do
  ratio=$(awk -v p="$best" -v c="$cat_ms" 'BEGIN { printf "%.2f", p / c }')
  printf '%-6s %10s %10s %8s\n' "$name" "$best" "$median" "$ratio"
done

# trainrec pdf on the printout of report 19 listing every member: best of the runs.
"$bin/rpt19_printout" "$dir"
pdf_s=
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  said=$("$bin/trainrec" pdf "$dir")
  stop=$EPOCHREALTIME
  s=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }')
  if [ -z "$pdf_s" ] || awk -v m="$s" -v c="$pdf_s" 'BEGIN { exit !(m < c) }'; then pdf_s=$s; fi
done
echo "pdf: PRINTER.TXT of $(wc -c <"$dir/PRINTER.TXT") bytes (report 19):" \
  "${said#trainrec: }, a PDF of $(wc -c <"$dir/PRINTER.pdf") bytes, best $pdf_s s"
