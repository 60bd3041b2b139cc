#!/bin/bash
# The report runs of the real programs, found exactly: each run is noted in
# PRINTER.LOG beside PRINTER.TXT as it prints, so that trainrec pages --runs and
# the PDF's outline list each run with its program, what it was for and when it
# was printed, whatever its headings: report 1 and report 2 (which prints the
# same title) are two runs, report 12 for one member printed twice by "Y" two.
# Pages printed before the log began keep their reading by headings.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 RPT02 RPT12 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 40 >/dev/null || e2e_fail "trainrec demo failed"
member=$(PAGER=cat "$PROGRAMS/trainrec" members "$DATA" | awk '$1 == 107 { print $2, $3, $4 }')
[ -n "$member" ] || e2e_fail "the demo department has no member 107"
MENU="T R A I N I N G   R E P O R T S"

runs_noted() { [ -f "$DATA/PRINTER.LOG" ] && wc -l <"$DATA/PRINTER.LOG" || echo 0; }
# Waits until PRINTER.LOG notes n runs: a run is noted once its first page is
# printed, as the program asks its question.
wait_runs() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(runs_noted)" = "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "PRINTER.LOG notes $(runs_noted) runs, not $1"
}
print_report() {
  e2e_choose_report "$1" 031585
  wait_runs "$2"
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  e2e_type N
  e2e_wait_text "$MENU"
}
# trainrec pages --runs with the times printed as TIME, after checking them, and
# one blank between its columns.
runs() {
  PAGER=cat "$PROGRAMS/trainrec" pages "$DATA" --runs >"$RUN/runs" || e2e_fail "pages --runs failed"
  sed -E 's/20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]/TIME/; s/ +/ /g' "$RUN/runs"
}

# Reports 1 and 2 printed before the log began: their pages, by their headings,
# are one run.
e2e_start HRMENU
e2e_wait_text "$MENU"
print_report 1 1
print_report 2 2
e2e_leave_suite
before=$(cat "$DATA/PRINTER.TXT")
rm "$DATA/PRINTER.LOG"
earlier=$(grep -ac 'NAME AND ADDRESS LIST' "$DATA/PRINTER.TXT")

# Then report 1 again, and report 12 for member 107, twice.
e2e_start HRMENU
e2e_wait_text "$MENU"
print_report 1 1
e2e_choose_report 12 031585
e2e_wait_text "LIST ALL PERSONNEL (Y/N)"
e2e_type N
e2e_type 107
e2e_keys Enter
wait_runs 2
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
e2e_type Y
wait_runs 3
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
e2e_type N
e2e_wait_text "ENTER ID NO"
e2e_keys F1
e2e_wait_text "$MENU"
e2e_leave_suite
[ "$(head -c ${#before} "$DATA/PRINTER.TXT")" = "$before" ] || e2e_fail "the earlier pages changed"

again=$(($(grep -ac 'NAME AND ADDRESS LIST' "$DATA/PRINTER.TXT") - earlier))
first=$((earlier + 1))
last=$((earlier + again))
expected=$(printf '%s\n' \
  "RUN PAGES PRINTED PROGRAM REPORT" \
  " 1 1-$earlier - - NAME AND ADDRESS LIST 03-15-85" \
  " 2 $first-$last TIME RPT01 NAME AND ADDRESS LIST 03-15-85" \
  " 3 $((last + 1)) TIME RPT12 MASTER RECORD - 107 $member 03-15-85" \
  " 4 $((last + 2)) TIME RPT12 MASTER RECORD - 107 $member 03-15-85")
[ "$(runs)" = "$expected" ] || e2e_fail "trainrec pages --runs lists:
$(cat "$RUN/runs")
not:
$expected"

# The PDF's outline: an entry a run, report 2's shifts under the run it is in.
"$PROGRAMS/trainrec" pdf "$DATA" >/dev/null || e2e_fail "trainrec pdf failed"
titles=$(LC_ALL=C awk 'BEGIN { RS = "endobj" } /\/Parent/ && /\/Title <FEFF/' "$DATA/PRINTER.pdf" |
  grep -ao '/Title <FEFF[0-9A-F]*>' | sed 's/^\/Title <FEFF//; s/>$//' |
  while read -r hex; do printf "$(echo "$hex" | sed 's/..\(..\)/\\x\1/g')\n"; done)
top=$(echo "$titles" | grep -v '^SHIFT' | sed -E 's/  \(printed [0-9-]+ [0-9:]+\)$//')
[ "$top" = "$(printf '%s\n' "NAME AND ADDRESS LIST  03-15-85" "NAME AND ADDRESS LIST  03-15-85" \
  "MASTER RECORD - 107 $member  03-15-85" "MASTER RECORD - 107 $member  03-15-85")" ] ||
  e2e_fail "the outline holds: $titles"
[ "$(echo "$titles" | grep -c '(printed ')" = 3 ] || e2e_fail "the outline holds: $titles"
# One run on its own.
"$PROGRAMS/trainrec" pages "$DATA" --run 4 | grep -q "^---- page $((last + 2)) ----$" ||
  e2e_fail "pages --run 4 is not page $((last + 2))"
echo "runs: ok"
