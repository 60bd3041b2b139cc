#!/bin/bash
# Report 19 from the menu on a real terminal: the month and "all personnel" on
# FORM-C, one page of 59 lines a listed member on PRINTER.TXT with the menu's date,
# "N" back to FORM-C, and F1 there to the menu with a final form feed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT19 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 12 >/dev/null || e2e_fail "trainrec demo failed"
listed=$(fold -w 510 "$DATA/DATA01.DAT" | cut -c496 | grep -vc D)
[ "$listed" -gt 1 ] || e2e_fail "the demo department lists $listed members"
before=$(cksum <"$DATA/DATA02.DAT")

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_choose_report 19 031585
e2e_wait_text "SELECT MONTH"
e2e_screen | head -1 | grep -q '^FORM-C  *MONTHLY ACTIVITY BY INDIVIDUAL  *F1 = MENU' ||
  e2e_fail "FORM-C is not on row 1"

e2e_type 03
e2e_wait_text "MARCH"
e2e_type Y
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
title=$(printf '%10s%-30s%17s%s' '' 'MONTHLY ACTIVITY BY INDIVIDUAL' '' 'DATE 03-15-85  PAGE   1')
head -1 "$printout" | grep -qaF "$title" || e2e_fail "the first line is not the title: $(head -1 "$printout")"
pages=$(grep -ac 'MONTHLY ACTIVITY BY INDIVIDUAL' "$printout")
[ "$pages" = "$listed" ] || e2e_fail "$pages pages for $listed members"
months=$(grep -ac '^              FOR MONTH OF MARCH'$'\r''$' "$printout")
[ "$months" = "$listed" ] || e2e_fail "$months month lines for $listed members"
# 59 lines a page, and a form feed line before every page but the first.
lines=$(tr -cd '\n' <"$printout" | wc -c)
[ "$lines" = $((59 * listed + listed - 1)) ] || e2e_fail "$lines lines for $listed pages"
grep -qa 'TOTALS - LEVEL I ' "$printout" || e2e_fail "no totals line"

# "N": the entry screen again, nothing of the last entry shown; F1 leaves.
e2e_type N
e2e_wait_text "SELECT MONTH  __"
e2e_screen | grep -q MARCH && e2e_fail "the month name stayed on the entry screen"
e2e_keys F1
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the report does not end with a form feed"
[ "$(tr -cd '\n' <"$printout" | wc -c)" = $((lines + 1)) ] || e2e_fail "more than the form feed after the report"
[ "$(cksum <"$DATA/DATA02.DAT")" = "$before" ] || e2e_fail "DATA02.DAT changed"

e2e_leave_suite
echo "rpt19: ok"
