#!/bin/bash
# A sort request left by a run that ended between SORTER and the report (its work
# file empty, as the extraction of a range with no member leaves it): reports 4
# and 10 started from the menu of a new run remove it, ask again what they ask and
# print what a run alone prints, through SORTER and their printing phase.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT04 RPT10 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
printout="$DATA/PRINTER.TXT"
MENU="T R A I N I N G   R E P O R T S"

# The request of an earlier run: program, work file, its record length as the
# four bytes of the single-precision value, and the work file left empty.
stale_request() {
  { printf '%-10s1%-14s' "$1" "$2"; printf "$3"; printf '%21s' ''; } >"$DATA/SORTPARM.DAT"
  : >"$DATA/$2"
}
# Report 4 from the menu: it prints at once and asks the closing question.
seniority_list() {
  e2e_choose_report 4 031585
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  e2e_type N
  e2e_wait_text "$MENU"
}
# Report 10 from the menu: its date form, the range, the list, "N" and F1.
ems_list() {
  e2e_choose_report 10 031585
  e2e_wait_text "__/__/__    __/__/__"
  e2e_print_range_list
}

for report in seniority_list ems_list; do
  rm -f "$printout"
  e2e_start HRMENU
  e2e_wait_text "$MENU"
  $report
  e2e_leave_suite
  mv "$printout" "$E2E_TMP/alone.txt"

  if [ "$report" = seniority_list ]; then
    stale_request RPT04 DATA01.RDX '\0\0\060\204'
  else
    stale_request RPT10 WORKDETL.DAT '\0\0\040\206'
  fi
  e2e_start HRMENU
  e2e_wait_text "$MENU"
  $report
  e2e_leave_suite
  cmp -s "$E2E_TMP/alone.txt" "$printout" || e2e_fail "$report over a stale request printed otherwise"
  e2e_check_gone SORTPARM.DAT DATA01.RDX WORKDETL.DAT TESTDATE.DAT
done
echo "stale request: ok"
