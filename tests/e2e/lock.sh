#!/bin/bash
# One run of the suite a data directory. While a run prints report 10 (which sorts,
# so SORTER and a second start of RPT10 come in between), a second HRMENU in the
# same directory says the reports are in use and leaves with status 1 after a key,
# and trainrec run there says so without taking the terminal; the first run prints
# exactly what it prints alone. The lock goes with the run's last program: after a
# kill -9 of the program, or of trainrec while its HRMENU lives on, as long as that
# HRMENU lives. REPORTS.LCK removed, given a second name or replaced while a run
# goes: no second run begins, and the first prints what it prints alone. A link or
# a pipe at REPORTS.LCK is refused, not followed; a second name left after the run
# is refused with that name and the way out.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT10 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
printout="$DATA/PRINTER.TXT"
MENU="T R A I N I N G   R E P O R T S"
IN_USE="REPORTS ARE IN USE IN THIS DIRECTORY - PRESS ANY KEY"
BUSY_LINE="reports are in use in this directory (another run holds REPORTS.LCK)"

# Report 10 from the menu to the date form.
to_date_form() {
  e2e_choose_report 10 031585
  e2e_wait_text "__/__/__    __/__/__"
}
# Terminal $1 ran $2, which found the directory busy: the message on row 24, then
# after a key status 1, the line on stderr and the terminal as it was.
check_refused() {
  e2e_use "$1"
  e2e_wait_text "$IN_USE"
  [ "$(e2e_screen | sed -n 24p)" = "$IN_USE" ] || e2e_fail "the message is not on row 24"
  e2e_type x
  e2e_wait_exit
  [ "$(e2e_status)" = 1 ] || e2e_fail "$2 ended with status $(e2e_status), not 1"
  [ "$(cat "$RUN/stderr")" = "$2: $BUSY_LINE" ] || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
  e2e_check_restored
}

# The list printed by a run alone.
e2e_start HRMENU
e2e_wait_text "$MENU"
to_date_form
e2e_print_range_list
e2e_leave_suite
mv "$printout" "$E2E_TMP/alone.txt"

# The same list with a second run and trainrec run trying the directory meanwhile.
e2e_start HRMENU
e2e_wait_text "$MENU"
to_date_form
e2e_start_beside second HRMENU
check_refused second HRMENU
e2e_trainrec_runner run-here
e2e_start_beside third run-here
e2e_use third
e2e_wait_exit
[ "$(e2e_status)" = 1 ] || e2e_fail "trainrec run ended with status $(e2e_status), not 1"
[ "$(cat "$RUN/stderr")" = "trainrec run: $BUSY_LINE" ] || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
cmp -s "$RUN/stty.before" "$RUN/stty.after" || e2e_fail "trainrec run changed the terminal settings"
[ -z "$(e2e_screen | tr -d ' \n')" ] || e2e_fail "trainrec run wrote on the terminal"
[ "$(tm display-message -p -t third "#{alternate_on}")" = 0 ] || e2e_fail "trainrec run took the terminal"

e2e_use e2e
e2e_print_range_list
cmp -s "$E2E_TMP/alone.txt" "$printout" || e2e_fail "the list printed beside a second run differs"

# Killed in the middle of the report, the run leaves no lock behind.
to_date_form
kill -KILL "$(cat "$RUN/pid")"
e2e_wait_exit
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_leave_suite

# trainrec killed: its HRMENU keeps the lock until it ends.
e2e_start run-here
e2e_wait_text "$MENU"
launcher=$(cat "$RUN/pid")
menu=$(pgrep -P "$launcher") || e2e_fail "HRMENU is not a child of trainrec"
kill -KILL "$launcher"
e2e_start_beside second HRMENU
check_refused second HRMENU
kill -KILL "$menu"
while kill -0 "$menu" 2>/dev/null; do sleep 0.05; done
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_leave_suite

# Done to REPORTS.LCK while report 10 waits on its date form: a second HRMENU is
# refused, and the run goes on through SORTER and RPT10 to the menu and prints
# what it prints alone.
undone_during_run() {
  local what=$1 undo=$2
  rm -f "$printout"
  e2e_start HRMENU
  e2e_wait_text "$MENU"
  to_date_form
  eval "$undo"
  e2e_start_beside second HRMENU
  check_refused second HRMENU
  e2e_use e2e
  e2e_print_range_list
  e2e_start_beside second HRMENU
  check_refused second HRMENU
  e2e_use e2e
  cmp -s "$E2E_TMP/alone.txt" "$printout" || e2e_fail "REPORTS.LCK $what: the list differs"
  e2e_leave_suite
}
undone_during_run removed 'rm "$DATA/REPORTS.LCK"'
undone_during_run replaced ': >"$E2E_TMP/new.lck" && mv "$E2E_TMP/new.lck" "$DATA/REPORTS.LCK"'
undone_during_run "given a second name" 'ln "$DATA/REPORTS.LCK" "$DATA/LCK.BAK"'

# The second name outlives the run: the next run is told which name it is and
# what to do, and begins once it is done.
e2e_start HRMENU
e2e_wait_text "REPORTS.LCK IS ALSO NAMED LCK.BAK - REMOVE REPORTS.LCK - PRESS ANY KEY"
e2e_type x
e2e_wait_exit
[ "$(e2e_status)" = 1 ] || e2e_fail "status $(e2e_status) with a second name LCK.BAK"
[ "$(cat "$RUN/stderr")" = "HRMENU: cannot lock the directory: REPORTS.LCK has a second name (a hard link), LCK.BAK: remove REPORTS.LCK and the next run makes it anew" ] ||
  e2e_fail "stderr holds: $(cat "$RUN/stderr")"
rm "$DATA/REPORTS.LCK"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_leave_suite
[ -e "$DATA/LCK.BAK" ] || e2e_fail "the other name is gone"
rm "$DATA/LCK.BAK"

# Something other than a plain file at the name: refused, and nothing made or
# changed through it.
refused_name() {
  local what=$1 make=$2 message=${3:-"REPORTS.LCK IS NOT A PLAIN FILE - PRESS ANY KEY"}
  rm -rf "$DATA/REPORTS.LCK"
  eval "$make"
  e2e_start HRMENU
  e2e_wait_text "$message"
  e2e_type x
  e2e_wait_exit
  [ "$(e2e_status)" = 1 ] || e2e_fail "status $(e2e_status) with $what at REPORTS.LCK"
  [ "$(cat "$RUN/stderr")" = "HRMENU: cannot lock the directory: REPORTS.LCK $what" ] ||
    e2e_fail "stderr holds: $(cat "$RUN/stderr")"
  e2e_check_restored
}
printf 'keep\n' >"$E2E_TMP/target"
LINK="is a symbolic link, not a plain file"
refused_name "$LINK" 'ln -s "$E2E_TMP/target" "$DATA/REPORTS.LCK"'
[ "$(cat "$E2E_TMP/target")" = keep ] || e2e_fail "the link's target was changed"
refused_name "$LINK" 'ln -s "$E2E_TMP/made" "$DATA/REPORTS.LCK"'
[ ! -e "$E2E_TMP/made" ] || e2e_fail "a file was made through a dangling link"
refused_name "has a second name (a hard link) outside this directory: remove REPORTS.LCK and the next run makes it anew" \
  'ln "$E2E_TMP/target" "$DATA/REPORTS.LCK"' "REPORTS.LCK HAS A SECOND NAME - REMOVE REPORTS.LCK - PRESS ANY KEY"
refused_name "is a named pipe, not a plain file" 'mkfifo "$DATA/REPORTS.LCK"'
refused_name "is a directory, not a plain file" 'mkdir "$DATA/REPORTS.LCK"'
echo "lock: ok"
