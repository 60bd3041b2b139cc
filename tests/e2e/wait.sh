#!/bin/bash
# A long run on a real terminal: "PLEASE WAIT" reaches the terminal before the
# report is done, and a "Y" typed while it prints does not answer the closing
# question (it would print the whole report a second time).
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" RPT23 HRMENU trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 3000 >/dev/null || e2e_fail "trainrec demo failed"
listed=$(fold -w 510 "$DATA/DATA01.DAT" | cut -c496 | grep -vc D)
printout="$DATA/PRINTER.TXT"
pages() { grep -ac 'ANNUAL ACTIVITY BY INDIVIDUAL' "$printout"; }

e2e_start RPT23
tm pipe-pane -t e2e -o "cat >>$RUN/output"
e2e_wait_text "LIST ALL PERSONNEL (Y/N) _"
# "Y" for all personnel, and at once a second "Y" typed while the report prints.
e2e_type YY
e2e_wait_text "PRINT ANOTHER REPORT (Y/N) _"

# Everything the terminal was sent, in order: the wait came before the question.
sent=$(tr -d '\000' <"$RUN/output")
case $sent in
  *"PLEASE WAIT"*"PRINT ANOTHER REPORT"*) ;;
  *) e2e_fail "PLEASE WAIT never reached the terminal before the question" ;;
esac
[ "$(pages)" = "$listed" ] || e2e_fail "$(pages) pages for $listed members"

# The question waits for a key pressed after it was shown.
sleep 0.5
e2e_screen | grep -q "PRINT ANOTHER REPORT (Y/N) _" || e2e_fail "the question was answered"
[ "$(pages)" = "$listed" ] || e2e_fail "a second copy was printed: $(pages) pages"
e2e_type N
e2e_wait_text "LIST ALL PERSONNEL (Y/N) _"
[ "$(pages)" = "$listed" ] || e2e_fail "a second copy was printed: $(pages) pages"
e2e_type N
e2e_keys F1
e2e_wait_text "T R A I N I N G   R E P O R T S"
echo "wait: ok"
