#!/bin/bash
# trainrec run when the suite is killed outright (kill -9 of HRMENU): the
# terminal comes back as it was, normal screen, keypad in normal mode, cursor
# shown. trainrec pages on a terminal: a pager that fails gives status 1 and a
# line saying so (one ended by a signal names it); one that cannot be started
# leaves the text to the terminal.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 10 >/dev/null || e2e_fail "trainrec demo failed"
printf '\r\nTHE PAGE\r\n\f\r\n' >"$DATA/PRINTER.TXT"
e2e_trainrec_runner runner

e2e_start runner
e2e_wait_text "T R A I N I N G   R E P O R T S"
[ "$(tm display-message -p -t e2e '#{alternate_on}#{keypad_flag}')" = 11 ] ||
  e2e_fail "the menu is not on the alternate screen with the keypad on"
menu=$(pgrep -P "$(cat "$RUN/pid")" HRMENU) || e2e_fail "no HRMENU under trainrec"
kill -9 "$menu"
e2e_wait_exit
[ "$(e2e_status)" = 137 ] || e2e_fail "exit status $(e2e_status), not 137"
e2e_check_restored
for ((i = 0; i < 20; i++)); do
  [ "$(tm display-message -p -t e2e '#{keypad_flag}#{keypad_cursor_flag}')" = 00 ] && break
  sleep 0.1
done
[ "$(tm display-message -p -t e2e '#{keypad_flag}#{keypad_cursor_flag}')" = 00 ] ||
  e2e_fail "the keypad is left in application mode"

pages_with() {
  cat >"$PROGRAMS/pager" <<SCRIPT
#!/bin/bash
PAGER='$1' exec "$PROGRAMS/trainrec" pages "$DATA"
SCRIPT
  chmod +x "$PROGRAMS/pager"
  e2e_start pager
  e2e_wait_exit
}
pages_with false
[ "$(e2e_status)" = 1 ] || e2e_fail "a failing pager: status $(e2e_status)"
grep -qF 'trainrec: the pager "false" failed with status 1; the text may not all have been shown' \
  "$RUN/stderr" || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
pages_with 'kill -TERM $$'
[ "$(e2e_status)" = 1 ] || e2e_fail "a pager killed: status $(e2e_status)"
grep -qF 'trainrec: the pager "kill -TERM $$" was ended by SIGTERM; the text may not all' \
  "$RUN/stderr" || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
# A pager killed under the shell that starts it: the shell tells it as status 137.
printf '#!/bin/sh\nkill -KILL $$\n' >"$PROGRAMS/killed-pager"
chmod +x "$PROGRAMS/killed-pager"
pages_with "$PROGRAMS/killed-pager"
[ "$(e2e_status)" = 1 ] || e2e_fail "a pager killed under its shell: status $(e2e_status)"
grep -qF "trainrec: the pager \"$PROGRAMS/killed-pager\" was ended by SIGKILL; the text may not" \
  "$RUN/stderr" || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
pages_with no-such-pager-program
[ "$(e2e_status)" = 0 ] || e2e_fail "a pager not there: status $(e2e_status)"
e2e_wait_text "THE PAGE"
grep -qF 'trainrec: the pager "no-such-pager-program" cannot be started; the text follows' \
  "$RUN/stderr" || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
echo "run_killed: ok"
