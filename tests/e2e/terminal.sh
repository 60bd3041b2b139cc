#!/bin/bash
# The terminal side of every program: a terminal too small for the screen, the
# terminal given back when the program is stopped from outside, and no usable
# terminal at all.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU

MENU="T R A I N I N G   R E P O R T S"

# Too small: a message until the terminal is 80 x 25, then the form drawn so far.
e2e_start HRMENU 60 20
e2e_wait_text "PLEASE ENLARGE THE TERMINAL TO 80 x 25"
e2e_type 7  # not taken while the form cannot be seen
tm resize-window -t e2e -x 80 -y 25
e2e_wait_text "$MENU"
e2e_wait_text "26. ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES"
e2e_screen | grep -q "PLEASE ENLARGE" && e2e_fail "the message stayed after the resize"
# Smaller again and back: painted afresh, with what was typed since.
e2e_type 2
tm resize-window -t e2e -x 70 -y 25
e2e_wait_text "PLEASE ENLARGE THE TERMINAL TO 80 x 25"
tm resize-window -t e2e -x 100 -y 30
e2e_wait_text "ENTER REPORT NO 2"
e2e_screen | grep -q "ENTER REPORT NO 27" && e2e_fail "a key typed while too small was taken"

# A program file that cannot be run: the menu takes the terminal back and goes on.
printf 'not a program\n' >"$PROGRAMS/RPT01"
chmod +x "$PROGRAMS/RPT01"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 1
e2e_keys Enter
e2e_type 031585Y
e2e_wait_text "PROGRAM RPT01 NOT FOUND"
e2e_wait_text "26. ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES"
e2e_keys F2
e2e_wait_bytes "$DATA/PRINTER.TXT" '\f\r\n'
rm "$PROGRAMS/RPT01"

# Stopped from outside: the terminal is given back and the status tells the signal.
for sig in TERM HUP INT; do
  e2e_start HRMENU
  e2e_wait_text "$MENU"
  kill -s "$sig" "$(cat "$RUN/pid")"
  e2e_wait_exit
  want=$((128 + $(kill -l "$sig")))
  [ "$(e2e_status)" = "$want" ] || e2e_fail "SIG$sig: exit status $(e2e_status), not $want"
  e2e_check_restored
done

# No usable terminal: a message on stderr and status 1, nothing left waiting.
for term in no-such-terminal ""; do
  E2E_TERM=$term e2e_start HRMENU
  e2e_wait_exit
  [ "$(e2e_status)" = 1 ] || e2e_fail "TERM='$term': exit status $(e2e_status), not 1"
  grep -qE "unknown terminal type|TERM is not set" "$RUN/stderr" ||
    e2e_fail "TERM='$term': no message on stderr: $(cat "$RUN/stderr")"
done
echo "terminal: ok"
