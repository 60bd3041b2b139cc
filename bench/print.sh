#!/usr/bin/env bash
# trainrec print to a driverless printer that takes PWG raster only (make bench,
# or bash bench/print.sh from the repository root after building build/): the
# pages of report 19 over a made-up department of 2000 members, to an
# ippeveprinter as it comes on a loopback port (tests/printers.bash). Rows, each
# the best of RUNS runs:
# - the raster made in-process (raster_bench), in ms a page: the PDFs of the
#   pages rendered with poppler and written with libcups, grey at 300 dpi on
#   Letter, the bytes thrown away;
# - the whole command, 20 pages and 200: its wall time, to the printer's answer
#   that the job is done, and the peak of its private memory (RssAnon).
# Targets: under 100 ms a page, under 64 MB however many pages.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
runs=${RUNS:-5}
for tool in trainrec rpt19_printout raster_bench peak_run; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

fail() {
  echo "bench: $*" >&2
  exit 1
}
source tests/printers.bash
dir=$(mktemp -d)
# (|| true: a printer already gone fails its kill, which must not end the clean-up.)
trap 'stop_printers || true; rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir/dept" --members 2000 >/dev/null
"$bin/rpt19_printout" "$dir/dept"

echo
echo "print: report 19 as PWG raster (grey, 300 dpi, Letter), best of $runs runs;" \
  "targets under 100 ms a page, under 64 MB"
printf '%-26s %10s %8s %11s\n' "" "ms a page" "s" "private MB"
read -r best _median _bytes < <("$bin/raster_bench" "$dir/dept" 20 "$runs")
printf '%-26s %10s\n' "raster of 20 pages" "$best"

printers_init "$dir/printers"
if [ -z "$NAMESPACE" ]; then
  echo "(no mount namespace for a printer of the bench's own: the rows of the command are left out)"
  exit 0
fi
start_namespace
start_printer PWG -f image/pwg-raster -c /bin/true
for pages in 20 200; do
  best_s= best_mb=
  for ((i = 0; i < runs; i++)); do
    rm -f "$dir/printers/spool-PWG"/*
    read -r s mb < <("$bin/peak_run" --private "$dir/said" "$bin/trainrec" print "$dir/dept" \
      --last "$pages" --yes -d "${URI[PWG]}")
    grep -q "^trainrec: $pages pages sent to .* (PWG raster, 300 dpi, Letter)$" "$dir/said" ||
      fail "trainrec print said: $(cat "$dir/said")"
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
    if [ -z "$best_mb" ] || awk -v a="$mb" -v b="$best_mb" 'BEGIN { exit !(a < b) }'; then best_mb=$mb; fi
  done
  printf '%-26s %10s %8s %11s\n' "trainrec print --last $pages" \
    "$(awk -v s="$best_s" -v n="$pages" 'BEGIN { printf "%.1f", s * 1000 / n }')" "$best_s" "$best_mb"
done
