#!/bin/bash
# Report 15 from the menu on a real terminal: the month on FORM-D, the four
# listings on PRINTER.TXT, WORKDETL.DAT while the question stands, and "N" back
# to the menu with the work file gone and no department file changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT15 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)
listed=$(fold -w 510 "$DATA/DATA01.DAT" | cut -c496 | grep -vc D)

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 15
e2e_type 031588
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "SELECT MONTH  __"
e2e_type 02
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
[ "$(stat -c %s "$DATA/WORKDETL.DAT")" = $((75 * listed)) ] || e2e_fail "WORKDETL.DAT is not one record a member"
[ "$(grep -ac '^                                  02-01-88 TO 02-29-88' "$printout")" -ge 3 ] ||
  e2e_fail "no date lines of February 1988"
grep -qaF "Y-T-D AS OF 02-29-88" "$printout" || e2e_fail "no year-to-date listing"
grep -qa "MONTHLY TRAINING HOUR SUMMARY" "$printout" || e2e_fail "no monthly summary"
grep -qaE "^       TOTAL ACTIVE - $listed " "$printout" || e2e_fail "the year to date does not count $listed"
lines=$(grep -ac '' "$printout")

e2e_type N
e2e_wait_text "$MENU"
[ "$(grep -ac '' "$printout")" = "$lines" ] || e2e_fail "printed more after \"N\""
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the report does not end with a form feed"
e2e_check_gone WORKDETL.DAT
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt15: ok"
