#!/bin/bash
# Reports 7 and 8 from the menu on a real terminal: the manual check list with its
# closing question, then the MCS evaluation list chosen on FORM-A, which comes back
# after the list until F1 ejects the page and returns to the menu.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT07 RPT08 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
members() { fold -w 510 "$DATA/DATA01.DAT" | awk "substr(\$0, 496, 1) != \"D\" && $1 { n++ } END { print n + 0 }"; }
no_manual=$(members 'substr($0, 221, 1) != "Y"')
no_first=$(members 'substr($0, 240, 1) != "Y"')
[ "$no_manual" -gt 1 ] && [ "$no_first" -gt 1 ] || e2e_fail "the demo lists $no_manual and $no_first"
before=$(e2e_department)
printout="$DATA/PRINTER.TXT"
total() { printf '%8s%4d - TOTAL\r' '' "$1"; }

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 7
e2e_keys Enter
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
title=$(printf '%21s%-38s%s' '' 'CHECK LIST - MANUAL' '03-15-85  PAGE    1')
head -2 "$printout" | grep -qaF "$title" || e2e_fail "no title line: $(head -2 "$printout")"
grep -qaF "$(total "$no_manual")" "$printout" || e2e_fail "no total line for $no_manual members"
e2e_type N
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the list does not end with a form feed"
lines=$(tr -cd '\n' <"$printout" | wc -c)

e2e_type 8
e2e_keys Enter
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "1 - ENG"
e2e_wait_text "2 - TRK"
e2e_type 1
for ((i = 0; i < 100; i++)); do
  [ "$(grep -ac ' - TOTAL' "$printout")" = 2 ] && break
  sleep 0.1
done
grep -qaF "$(total "$no_first")" "$printout" || e2e_fail "no total line for $no_first members"
e2e_wait_text "_ SELECT MONTH"
[ "$(tail -c 3 "$printout" | od -An -c | tr -d ' ')" != '\f\r\n' ] || e2e_fail "the list was ejected before F1"
e2e_keys F1
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "F1 did not eject the list"
pages=$(grep -ac "CHECK LIST - MCS EVALUATION  *03-15-85" "$printout")
[ "$(tr -cd '\n' <"$printout" | wc -c)" = $((lines + 9 * pages + pages - 1 + no_first + 2 + 1)) ] ||
  e2e_fail "$(tr -cd '\n' <"$printout" | wc -c) lines after $lines for $no_first members"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt07_08: ok"
