#!/bin/bash
# Reports 9 and 10 from the menu on a real terminal: the date form, SORTER between
# the two phases, the printout in level and date order, "N" back to the date form
# with its fields empty, and F1 there to the menu, with the work files, the sort
# request and the hand-off file gone and no department file changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT09 RPT10 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
# Members who are not deleted, whose date at column $1 (MMDDYY) lies from 03/15/85
# to 06/15/85, and who pass the test $2.
in_range() {
  fold -w 510 "$DATA/DATA01.DAT" | awk -v at="$1" "
    { d = substr(\$0, at, 6); v = substr(d, 5, 2) substr(d, 1, 4) }
    substr(\$0, 496, 1) != \"D\" && v >= \"850315\" && v <= \"850615\" && $2 { n++ }
    END { print n + 0 }"
}
certified=$(in_range 206 1)
ems=$(in_range 215 'substr($0, 212, 3) != "   "')
[ "$certified" -gt 2 ] && [ "$ems" -gt 2 ] || e2e_fail "the demo lists $certified and $ems"
before=$(e2e_department)
printout="$DATA/PRINTER.TXT"
MENU="T R A I N I N G   R E P O R T S"
BLANK_RANGE="__/__/__    __/__/__"

# One report from the menu to its printout, "N" and F1. $1 report number, $2 title,
# $3 the members it lists, $4 the awk text of a detail line's sort key.
expiration_list() {
  local report=$1 title=$2 listed=$3 key=$4 lines_before
  lines_before=$( [ -f "$printout" ] && tr -cd '\n' <"$printout" | wc -c || echo 0)
  e2e_type "$report"
  e2e_type 031585
  e2e_wait_text "DATA CORRECT (Y/N)"
  e2e_type Y
  e2e_wait_text "$BLANK_RANGE"
  e2e_screen | grep -qF "$title" || e2e_fail "no title on the date form"
  e2e_type 031585061585
  e2e_wait_text "03/15/85    06/15/85"
  e2e_wait_text "DATES CORRECT (Y/N)"
  e2e_type Y
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  [ -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was deleted before the date form was left"
  [ ! -e "$DATA/TESTDATE.DAT" ] || e2e_fail "TESTDATE.DAT was not deleted"
  [ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "SORTPARM.DAT was not deleted"
  local run
  run=$(tail -n +$((lines_before + 1)) "$printout")
  grep -qaF " 03-15-85 AND 06-15-85:" <<<"$run" || e2e_fail "no range line"
  grep -qaF "$(printf '%8s%4d - TOTAL\r' '' "$listed")" <<<"$run" || e2e_fail "no total line for $listed"
  # The detail lines, by level and then by date.
  grep -aE '^ {8}.{20} .*[0-9]{2}-[0-9]{2}-[0-9]{2}'$'\r''$' <<<"$run" | awk "{ print $key }" >"$RUN/keys"
  [ "$(wc -l <"$RUN/keys")" = "$listed" ] || e2e_fail "$(wc -l <"$RUN/keys") detail lines for $listed"
  LC_ALL=C sort -c "$RUN/keys" || e2e_fail "not in level and date order: $(cat "$RUN/keys")"

  e2e_type N
  e2e_wait_text "$BLANK_RANGE"
  e2e_screen | grep -q "PRINT ANOTHER" && e2e_fail "the question stayed on the date form"
  [ ! -e "$DATA/WORKDETL.DAT" ] || e2e_fail "WORKDETL.DAT was not deleted"
  tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the list does not end with a form feed"
  local lines
  lines=$(tr -cd '\n' <"$printout" | wc -c)
  e2e_keys F1
  e2e_wait_text "$MENU"
  [ "$(tr -cd '\n' <"$printout" | wc -c)" = "$lines" ] || e2e_fail "F1 on the date form printed"
  [ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
}

e2e_start HRMENU
e2e_wait_text "$MENU"
# The key: level, then the date as YYMMDD.
expiration_list 09 "CHECK LIST - EXPIRATION DATES" "$certified" \
  'substr($0, 40, 6) substr($0, 64, 2) substr($0, 58, 2) substr($0, 61, 2)'
expiration_list 10 "CHECK LIST - EMS EXPIRATION DATES" "$ems" \
  'substr($0, 39, 3) substr($0, 71, 2) substr($0, 65, 2) substr($0, 68, 2)'
for f in SORTPARM.DAT TESTDATE.DAT WORKDETL.DAT HDRREC.DAT; do
  [ ! -e "$DATA/$f" ] || e2e_fail "$f was left behind"
done
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt09_10: ok"
