#!/bin/bash
# The report menu and the outer menu on a real terminal: the date handed to a
# report, a program that is not there, the paper advance, the way between the
# two menus and out of the suite with the terminal as it was.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU MAINSEL  # no report programs: RPT01 is missing on purpose

MENU="T R A I N I N G   R E P O R T S"
OUTER="T R A I N I N G   R E C O R D S"

e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_screen | head -1 | grep -q '^ FORM-M' || e2e_fail "FORM-M is not at row 1, column 2"

# Ctrl+C is a key like any other here (F3 to the menu, which asks again).
e2e_keys C-c
# F2 advances the paper: a form feed line on the printer file, and a new pass.
e2e_keys F2
e2e_wait_bytes "$DATA/PRINTER.TXT" '\f\r\n'

# Report 1 for 03/15/85: the hand-off file is written before the report is started.
e2e_type 1
e2e_keys Enter
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "PROGRAM RPT01 NOT FOUND"
e2e_wait_text "$MENU"
e2e_wait_bytes "$DATA/HDRREC.DAT" '"03","15","85"\r\n'

# F1 goes to the outer menu, 1 there back to the report menu, Ctrl+A acts as F1.
e2e_keys F1
e2e_wait_text "$OUTER"
e2e_type 1
e2e_wait_text "$MENU"
e2e_keys C-a
e2e_wait_text "$OUTER"

# F1 on the outer menu ends the suite: status 0, terminal restored.
e2e_keys F1
e2e_wait_exit
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), not 0"
e2e_check_restored
[ ! -s "$RUN/stderr" ] || e2e_fail "messages on stderr: $(cat "$RUN/stderr")"
cmp -s <(printf '\f\r\n') "$DATA/PRINTER.TXT" || e2e_fail "PRINTER.TXT changed after F2"
echo "menu: ok"
