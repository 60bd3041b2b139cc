#!/bin/bash
# Reports 3 and 11 from the menu on a real terminal, one after the other: each
# prints its list in ID order with its total, "N" returns to the menu with a final
# form feed, and no department file changes.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT03 RPT11 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)
members() { fold -w 510 "$DATA/DATA01.DAT" | cut -c212-214,496 | grep -v 'D$'; }
listed=$(members | wc -l)
certified=$(members | grep -vc '^   ')
[ "$listed" -gt 50 ] && [ "$certified" -lt "$listed" ] ||
  e2e_fail "the demo department lists $listed members, $certified with an EMS level"

MENU="T R A I N I N G   R E P O R T S"
printout="$DATA/PRINTER.TXT"

# report number, title, members a page, members listed, total line column
list() {
  local number=$1 title=$2 per_page=$3 count=$4 column=$5 pages total
  e2e_choose_report "$number" 031585
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  [ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "report $number left HDRREC.DAT"
  grep -qaF "$title                " "$printout" || e2e_fail "report $number printed no title"
  pages=$(grep -ac "$title" "$printout")
  [ "$pages" = $((count / per_page + 1)) ] || e2e_fail "report $number: $pages pages for $count"
  total=$(printf "%$((column - 1))s%4d - TOTAL\r" '' "$count")
  grep -qaxF "$total" "$printout" || e2e_fail "report $number: no total line for $count"
  e2e_type N
  e2e_wait_text "$MENU"
  tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "report $number: no final form feed"
  rm "$printout"
}

e2e_start HRMENU
e2e_wait_text "$MENU"
list 3 "SELECTED INFORMATION LIST" 50 "$listed" 5
list 11 "E.M.S. CALL LIST" 51 "$certified" 9
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt03_11: ok"
