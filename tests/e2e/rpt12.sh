#!/bin/bash
# Report 12 from the menu on a real terminal: "list all personnel" on FORM-F gives
# one sheet a listed member on PRINTER.TXT with the menu's date, "N" comes back to
# FORM-F, and F1 there goes to the menu without a further form feed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT12 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 12 >/dev/null || e2e_fail "trainrec demo failed"
listed=$(fold -w 510 "$DATA/DATA01.DAT" | cut -c496 | grep -vc D)
[ "$listed" -gt 1 ] || e2e_fail "the demo department lists $listed members"
before=$(e2e_department)

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 12
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "LIST ALL PERSONNEL (Y/N)"
e2e_screen | head -1 | grep -q '^FORM-F  *MASTER/SUMMARY SHEET  *F1 = MENU' ||
  e2e_fail "FORM-F is not on row 1"
e2e_type Y
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
title=$(printf '%30s%-24s%5s%s' '' 'M A S T E R  R E C O R D' '' '03-15-85  PAGE    1')
head -1 "$printout" | grep -qaF "$title" || e2e_fail "the first line is not the title: $(head -1 "$printout")"
sheets=$(grep -ac 'M A S T E R  R E C O R D' "$printout")
[ "$sheets" = "$listed" ] || e2e_fail "$sheets sheets for $listed members"
summaries=$(grep -ac '^                     A C H I E V E M E N T   S U M M A R Y'$'\r''$' "$printout")
[ "$summaries" = "$listed" ] || e2e_fail "$summaries summaries for $listed members"
# A form feed between the sheets, none yet after the last.
feeds=$(tr -cd '\f' <"$printout" | wc -c)
[ "$feeds" = $((listed - 1)) ] || e2e_fail "$feeds form feeds for $listed sheets"

e2e_type N
e2e_wait_text "ENTER ID NO"
printed=$(wc -c <"$printout")
[ "$(tr -cd '\f' <"$printout" | wc -c)" = "$listed" ] || e2e_fail "\"N\" did not end the page"
e2e_keys F1
e2e_wait_text "$MENU"
[ "$(wc -c <"$printout")" = "$printed" ] || e2e_fail "F1 printed something"
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt12: ok"
