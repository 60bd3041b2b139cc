#!/bin/bash
# A department file cut while a report reads it, on a real terminal: RPT23 lists
# every member of a department of 10000 in ID order; DATA02.DAT, mapped by the
# report at its start, loses the groups of its last ten members before the run,
# so the run prints pages for seconds until it meets a member whose records have
# gone. The report shows the message, a key brings the menu, and the terminal is
# whole at the end.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT23 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 10000 >/dev/null || e2e_fail "trainrec demo failed"
size=$(stat -c %s "$DATA/DATA02.DAT")

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_choose_report 23 031585
e2e_wait_text "LIST ALL PERSONNEL (Y/N)"

truncate -s $((size - 10 * 12 * 515)) "$DATA/DATA02.DAT"
e2e_type Y
e2e_wait_text "FILE DATA02.DAT CHANGED WHILE BEING READ - PRESS ANY KEY"
[ -e "$RUN/status" ] && e2e_fail "the report ended at the message"
pages=$(grep -ac 'ANNUAL ACTIVITY BY INDIVIDUAL' "$DATA/PRINTER.TXT")
[ "$pages" -gt 1 ] || e2e_fail "only $pages pages before the message"
e2e_type x
e2e_wait_text "$MENU"
tail -c 3 "$DATA/PRINTER.TXT" | cmp -s - <(printf '\f\r\n') || e2e_fail "the page begun was not ejected"

e2e_leave_suite
echo "shrink: ok ($pages pages before the message)"
