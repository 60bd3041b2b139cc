#!/bin/bash
# Report 14 from the menu on a real terminal: the keys go through SORTER and the
# report comes back for the month; the shift pages (shift A of the demo runs onto
# a second page) and the summary page go to PRINTER.TXT; "N" leaves for the menu
# with a final form feed, the work files and the sort request gone and no
# department file changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT14 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)
# Listed members by shift; 49 a page, and a page is begun after every 49th.
per_shift=$(fold -w 510 "$DATA/DATA01.DAT" | awk '{ if (substr($0, 496, 1) != "D") n[substr($0, 169, 5)]++ }
  END { for (s in n) print n[s] }')
shifts=$(echo "$per_shift" | wc -l)
detail_pages=$(echo "$per_shift" | awk '{ p += int($1 / 49) + 1 } END { print p }')
[ "$detail_pages" -gt "$shifts" ] || e2e_fail "no shift of the demo runs onto a second page"

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 14
e2e_type 031588
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "SELECT MONTH  __"
e2e_screen | head -1 | grep -q '^FORM-D  *F1 = MENU' || e2e_fail "FORM-D is not on row 1"
[ -e "$DATA/DATA01.RDX" ] || e2e_fail "no DATA01.RDX after SORTER"
[ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "SORTPARM.DAT was not deleted"

e2e_type 09
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
title=$(printf '%28s%-30s%12s%s' '' 'TRAINING HOUR SUMMARY BY SHIFT' '' 'PAGE   1')
head -2 "$printout" | grep -qaF "$title" || e2e_fail "the second line is not the title: $(head -2 "$printout")"
grep -qaF "09-01-87 TO 09-30-87" "$printout" || e2e_fail "no date line of September 1987"
pages=$(grep -ac 'TRAINING HOUR SUMMARY BY SHIFT' "$printout")
[ "$pages" = "$detail_pages" ] || e2e_fail "$pages detail pages, not $detail_pages"
totals=$(grep -ac '^       SHIFT TOTAL - ' "$printout")
[ "$totals" = "$shifts" ] || e2e_fail "$totals shift totals for $shifts shifts"
summary=$(printf '%28s%-27s%15s%s' '' 'TRAINING HOUR SHIFT SUMMARY' '' "PAGE $((detail_pages + 1)) ")
grep -qaF "$summary" "$printout" || e2e_fail "no summary page numbered $((detail_pages + 1))"
listed=$(echo "$per_shift" | awk '{ n += $1 } END { print n }')
grep -qaE "^             TOTAL ACTIVE  - +$listed " "$printout" || e2e_fail "no grand total of $listed"

e2e_type N
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the report does not end with a form feed"
e2e_check_gone DATA01.RDX TEMPDETL.DAT SORTPARM.DAT
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt14: ok"
