#!/bin/bash
# trainrec run whose pages pass what one PDF holds: the run's pages go into
# PRINTED-...-1.pdf and PRINTED-...-2.pdf, as trainrec pdf splits a printout, and
# the end of the run says so.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 5 >/dev/null || e2e_fail "trainrec demo failed"
printf '\r\nEARLIER PAGE\r\n\f\r\n' >"$DATA/PRINTER.TXT"
data=$(cd "$DATA" && pwd -P)
e2e_trainrec_runner runner

# 32,768 pages printed during the run (by hand, as a report would print them).
e2e_start runner
e2e_wait_text "T R A I N I N G   R E P O R T S"
awk 'BEGIN { for (i = 1; i <= 32768; i++) printf "\r\nRUN PAGE %d\r\n\f\r\n", i }' >>"$DATA/PRINTER.TXT"
e2e_leave_suite
first=$(cd "$DATA" && ls PRINTED-*-1.pdf 2>/dev/null)
[ -n "$first" ] || e2e_fail "no first part: $(ls "$DATA")"
second=${first%-1.pdf}-2.pdf
[ -f "$DATA/$second" ] || e2e_fail "no second part: $(ls "$DATA")"
[ "$(ls "$DATA" | grep -c '^PRINTED-')" = 2 ] || e2e_fail "PDFs of the run: $(ls "$DATA")"
expected="trainrec: this run printed 32768 pages, pages 2-32769 of $data/PRINTER.TXT; they are in $data/$first and $data/$second, as a PDF holds at most 32767 pages (trainrec pages $data --last 32768 shows them here)
trainrec: to print them: trainrec print $data/$first; trainrec print $data/$second"
[ "$(cat "$RUN/stderr")" = "$expected" ] || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
[ "$(pages "$DATA/$first")" = 32767 ] || e2e_fail "the first part has $(pages "$DATA/$first") pages"
[ "$(pages "$DATA/$second")" = 1 ] || e2e_fail "the second part has $(pages "$DATA/$second") pages"
[ "$(pdftotext "$DATA/$second" - | head -1)" = "RUN PAGE 32768" ] ||
  e2e_fail "the second part holds: $(pdftotext "$DATA/$second" - | head -3)"
pdfinfo "$DATA/$second" | grep -qF "Title:           Printed page 32769 of $data" ||
  e2e_fail "the second part's title: $(pdfinfo "$DATA/$second" | grep Title)"
echo "run_split: ok"
