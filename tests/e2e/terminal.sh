#!/bin/bash
# The terminal side of every program: the smallest terminal it runs on and the way
# out of one too small, LINES and COLUMNS that lie, the terminal given back when the
# program is stopped from outside, escape sequences that are no key, and no usable
# terminal at all.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 RPT19 MAINSEL trainrec
"$PROGRAMS/trainrec" demo "$DATA" --members 20 >/dev/null || e2e_fail "trainrec demo failed"

MENU="T R A I N I N G   R E P O R T S"
LAST_LINE="26. ANNUAL ACTIVITY BY LEVEL AND CATEGORY W/ RATES"

# Too small: a message until the terminal is 80 x 24, then the form drawn so far.
e2e_start HRMENU 60 20
e2e_wait_text "PLEASE ENLARGE THE TERMINAL TO 80 x 24"
e2e_type 7  # not taken while the form cannot be seen
tm resize-window -t e2e -x 80 -y 24
e2e_wait_text "$MENU"
e2e_wait_text "$LAST_LINE"
e2e_screen | grep -q "PLEASE ENLARGE" && e2e_fail "the message stayed after the resize"
# Smaller again and back: painted afresh, with what was typed since.
e2e_type 2
tm resize-window -t e2e -x 80 -y 23
e2e_wait_text "PLEASE ENLARGE THE TERMINAL TO 80 x 24"
tm resize-window -t e2e -x 100 -y 30
e2e_wait_text "ENTER REPORT NO 2"
e2e_screen | grep -q "ENTER REPORT NO 27" && e2e_fail "a key typed while too small was taken"

# Too small, F1 or Ctrl+A is the way out: the terminal as it was, a line on
# stderr, status 1.
for key in F1 C-a; do
  e2e_start HRMENU 79 24
  e2e_wait_text "PLEASE ENLARGE THE TERMINAL TO 80 x 24"
  e2e_keys "$key"
  e2e_wait_exit
  [ "$(e2e_status)" = 1 ] || e2e_fail "$key when too small: exit status $(e2e_status), not 1"
  grep -q "smaller than 80 x 24" "$RUN/stderr" ||
    e2e_fail "$key when too small: no line on stderr: $(cat "$RUN/stderr")"
  e2e_check_restored
done

# 80 x 24 is enough: the menu and a report, its question and the way back.
e2e_start HRMENU 80 24
e2e_wait_text "$MENU"
e2e_wait_text "$LAST_LINE"
e2e_type 1
e2e_keys Enter
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
grep -qa " - TOTAL" "$DATA/PRINTER.TXT" || e2e_fail "RPT01 printed no total on 80 x 24"
e2e_type N
e2e_wait_text "$MENU"
rm -f "$DATA/PRINTER.TXT"

# LINES and COLUMNS in the environment are not believed: the terminal's own size
# counts, smaller or larger.
for env in "LINES=20 COLUMNS=60" "LINES=60 COLUMNS=200"; do
  E2E_ENV=$env e2e_start HRMENU
  e2e_wait_text "$LAST_LINE"
  e2e_screen | head -1 | grep -q '^ FORM-M  *T R A I N I N G   R E P O R T S  *F1 = MENU$' ||
    e2e_fail "$env: row 1 is $(e2e_screen | head -1)"
  e2e_screen | grep -q "PLEASE ENLARGE" && e2e_fail "$env: the terminal was taken as too small"
done

# A mouse report, a terminal's answer and Alt+1 typed into the month field are
# dropped whole: none of their digits make a month.
e2e_start RPT19
e2e_wait_text "SELECT MONTH  __"
e2e_type $'\e[<0;12;3M'
e2e_type $'\e[12;40R'
e2e_keys M-1
e2e_type 03
e2e_wait_text "MARCH"
e2e_screen | grep -qE "JANUARY|DECEMBER" && e2e_fail "digits of an escape sequence were taken"
e2e_type N  # all personnel: no; F1 at the ID number leaves
e2e_keys F1
e2e_wait_text "$MENU"

# Stopped from outside by any signal that ends a program: the terminal is given
# back and the status tells the signal.
for sig in TERM HUP INT USR1 USR2 ALRM PIPE; do
  e2e_start HRMENU
  e2e_wait_text "$MENU"
  kill -s "$sig" "$(cat "$RUN/pid")"
  e2e_wait_exit
  want=$((128 + $(kill -l "$sig")))
  [ "$(e2e_status)" = "$want" ] || e2e_fail "SIG$sig: exit status $(e2e_status), not $want"
  e2e_check_restored
done

# A program file that cannot be run: the menu takes the terminal back and goes on.
rm -f "$DATA/PRINTER.TXT"
printf 'not a program\n' >"$PROGRAMS/RPT01"
chmod +x "$PROGRAMS/RPT01"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 1
e2e_keys Enter
e2e_type 031585Y
e2e_wait_text "PROGRAM RPT01 NOT FOUND"
e2e_wait_text "$LAST_LINE"
e2e_keys F2
e2e_wait_bytes "$DATA/PRINTER.TXT" '\f\r\n'
rm "$PROGRAMS/RPT01"

# No usable terminal (none named, one unknown, one that cannot place the cursor):
# a message on stderr and status 1, nothing left waiting, the terminal as it was.
for term in no-such-terminal "" dumb; do
  E2E_TERM=$term e2e_start HRMENU
  e2e_wait_exit
  [ "$(e2e_status)" = 1 ] || e2e_fail "TERM='$term': exit status $(e2e_status), not 1"
  grep -qE "unknown terminal type|TERM is not set|cannot place the cursor" "$RUN/stderr" ||
    e2e_fail "TERM='$term': no message on stderr: $(cat "$RUN/stderr")"
  cmp -s "$RUN/stty.before" "$RUN/stty.after" || e2e_fail "TERM='$term': terminal settings changed"
done
echo "terminal: ok"
