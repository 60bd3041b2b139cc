#!/bin/bash
# Report 1 from the menu on a real terminal: the date reaches the heading, the
# listing goes to PRINTER.TXT with its total and final form feed, the hand-off
# file is gone, and the menu is back.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 40 >/dev/null || e2e_fail "trainrec demo failed"
listed=$(fold -w 510 "$DATA/DATA01.DAT" | cut -c496 | grep -vc D)
before=$(cksum <"$DATA/DATA01.DAT")

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_choose_report 1 031585
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
head -c 2 "$printout" | cmp -s - <(printf '\r\n') || e2e_fail "the first page does not start with an empty line"
title=$(printf '%20s%-21s%18s%s' '' 'NAME AND ADDRESS LIST' '' '03-15-85  PAGE    1')
grep -qaF "$title" "$printout" || e2e_fail "no title line with the date: $(head -3 "$printout" | od -c | head)"
pages=$(grep -ac 'NAME AND ADDRESS LIST' "$printout")
# 17 members a page; a page is begun after every 17th member.
[ "$pages" = $((listed / 17 + 1)) ] || e2e_fail "$pages pages for $listed members"
total=$(printf '%8s%4d - TOTAL\r' '' "$listed")
grep -qaF "$total" "$printout" || e2e_fail "no total line for $listed members"

e2e_type N
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the listing does not end with a form feed"
[ "$(cksum <"$DATA/DATA01.DAT")" = "$before" ] || e2e_fail "DATA01.DAT changed"

e2e_leave_suite
echo "rpt01: ok"
