#!/usr/bin/env bash
# Benchmarks over a made-up department of 10000 members (make bench, or bash
# bench/run.sh from the repository root after building build/).
#
# 1. Whole runs of the real report programs through a pseudo-terminal, from the
#    start of the program to its closing question, each against the input/output
#    floor of the same run: cat of the files the report reads, plus cat writing
#    as many bytes as it printed to a file in the same directory. The private
#    memory is RssAnon of the process at the closing question.
# 2. RPT21, RPT25, RPT19, RPT23, RPT20 and RPT24 in-process against a plain read (cat) of the
#    files of the activity reports.
# 3. trainrec pdf on the printout of report 19 over the department (about 17 MB).
# 4. trainrec export of the department to SQLite and to CSV.
#
# MEMBERS and RUNS may be set in the environment.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
members=${MEMBERS:-10000}
runs=${RUNS:-7}

for tool in trainrec pty_bench activity_bench rpt19_printout; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir" --members "$members" >/dev/null

# The files each kind of report reads (HDRREC.DAT aside, a line of 16 bytes).
PERSONNEL="DATA01.DAT DATA01.IDX"
ACTIVITY="DATA01.DAT DATA01.IDX DATA02.DAT EODCTL.DAT DATA00.DAT"
RATES="$ACTIVITY DATA05.DAT"

echo "department: $members members; each figure the median of $runs runs"
echo "whole runs to \"PRINT ANOTHER REPORT (Y/N) _\" against the floor (cat of the files read"
echo "+ cat writing the printed bytes)"
printf '%-6s %10s %9s %6s %11s %11s\n' "" "median ms" "floor ms" ratio "private MB" "printed MB"

# report NAME FILES [TEXT|KEYS]...: one line of the table. Each step waits until
# the screen shows TEXT, then types KEYS. A two-phase report runs its SORTER in
# the same process, so its line is like any other. RPT08 is not in the table: it
# asks no closing question, it goes back to its month field.
report() {
  local name=$1 files=$2
  shift 2
  if [ ! -x "$bin/$name" ]; then
    printf '%-6s (not built)\n' "$name"
    return
  fi
  local ms floor ratio rss printed
  read -r ms floor ratio rss printed < <("$bin/pty_bench" "$dir" "$runs" "$bin/$name" "$files" "$@")
  printf '%-6s %10s %9s %6s %11s %11s\n' "$name" "$ms" "$floor" "$ratio" \
    "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(awk -v b="$printed" 'BEGIN { printf "%.1f", b / 1048576 }')"
}

report RPT01 "$PERSONNEL"
report RPT02 "DATA01.DAT"
report RPT03 "$PERSONNEL"
report RPT04 "DATA01.DAT DATA05.DAT"
report RPT05 "DATA01.DAT"
report RPT06 "DATA01.DAT"
report RPT07 "$PERSONNEL"
report RPT09 "$PERSONNEL" "__/__/__    __/__/__|031585061585" "DATES CORRECT (Y/N)|Y"
report RPT10 "$PERSONNEL" "__/__/__    __/__/__|031585061585" "DATES CORRECT (Y/N)|Y"
report RPT11 "$PERSONNEL"
report RPT12 "$PERSONNEL DATA00.DAT DATA03.DAT DATA04.DAT EODCTL.DAT" "LIST ALL PERSONNEL|Y"
report RPT13 "DATA01.DAT DATA03.DAT DATA04.DAT"
report RPT14 "DATA01.DAT DATA02.DAT" "SELECT MONTH|09"
report RPT15 "DATA01.DAT DATA02.DAT DATA05.DAT" "SELECT MONTH|02"
report RPT19 "$ACTIVITY" "SELECT MONTH|07" "LIST ALL PERSONNEL|Y"
report RPT20 "$RATES" "SELECT MONTH|07" "LIST ALL PERSONNEL|Y"
report RPT21 "$ACTIVITY" "SELECT MONTH|07"
report RPT22 "$RATES" "SELECT MONTH|07"
report RPT23 "$ACTIVITY" "LIST ALL PERSONNEL|Y"
report RPT24 "$RATES" "LIST ALL PERSONNEL|Y"
report RPT25 "$ACTIVITY"
report RPT26 "$RATES"

# In-process: RPT21, RPT25, RPT19 and RPT23 against cat of their files, best of the runs with a
# warm page cache.
files=("$dir/DATA01.DAT" "$dir/DATA01.IDX" "$dir/DATA02.DAT" "$dir/EODCTL.DAT" "$dir/DATA00.DAT")
bytes=$(cat "${files[@]}" | wc -c)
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

echo
echo "in-process, $bytes bytes read: the program's best time over the best time of cat"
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
echo
echo "pdf: PRINTER.TXT of $(wc -c <"$dir/PRINTER.TXT") bytes (report 19):" \
  "${said#trainrec: }, a PDF of $(wc -c <"$dir/PRINTER.pdf") bytes, best $pdf_s s"

# trainrec export of the department to SQLite (target: under 2 s) and to CSV: best
# of the runs, each written anew.
for kind in sqlite csv; do
  best=
  for ((i = 0; i < runs; i++)); do
    rm -rf "$dir/export.sqlite" "$dir/export-csv"
    start=$EPOCHREALTIME
    if [ "$kind" = sqlite ]; then
      "$bin/trainrec" export "$dir" -o "$dir/export.sqlite" >/dev/null
    else
      "$bin/trainrec" export "$dir" --csv "$dir/export-csv" >/dev/null
    fi
    stop=$EPOCHREALTIME
    s=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v m="$s" -v c="$best" 'BEGIN { exit !(m < c) }'; then best=$s; fi
  done
  if [ "$kind" = sqlite ]; then
    size=$(wc -c <"$dir/export.sqlite")
  else
    size=$(cat "$dir"/export-csv/*.csv | wc -c)
  fi
  target=""
  [ "$kind" = sqlite ] && target=" (target: under 2 s)"
  echo "export to $kind: $size bytes, best $best s$target"
done
