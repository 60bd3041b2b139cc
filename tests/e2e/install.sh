#!/bin/bash
# The suite installed into a fresh prefix and started from a third directory with
# trainrec run: every built program is in PREFIX/lib/trainrec, the installed
# HRMENU starts the installed report and outer menu, an interrupt sent to trainrec
# does not end it while the suite runs, and when the suite ends trainrec says
# which pages the run printed and makes them a PDF; trainrec pdf makes one of
# the whole printout; the installed members and export read the department. A suite killed
# from outside gets its terminal settings back and its status handed on.
source "$(dirname "$0")/lib/tmux.bash"
build=$(dirname "$1")
prefix="$E2E_TMP/prefix"
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"

cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
[ -x "$prefix/bin/trainrec" ] || e2e_fail "no trainrec in $prefix/bin"
for built in "$1"/HRMENU "$1"/MAINSEL "$1"/SORTER "$1"/RPT[0-9][0-9]; do
  [ -e "$built" ] || continue
  cmp -s "$built" "$prefix/lib/trainrec/$(basename "$built")" ||
    e2e_fail "$(basename "$built") is not installed in $prefix/lib/trainrec"
done
[ ! -e "$prefix/bin/HRMENU" ] || e2e_fail "HRMENU was installed in bin"

"$prefix/bin/trainrec" demo "$DATA" --members 40 >/dev/null || e2e_fail "trainrec demo failed"
# The pane starts the program in the background, where a shell ignores
# interrupts: trainrec gets them as from a shell at the terminal.
cat >"$PROGRAMS/installed" <<EOF
#!/bin/bash
cd "$elsewhere" && exec env --default-signal=INT,QUIT "$prefix/bin/trainrec" run "$DATA"
EOF
chmod +x "$PROGRAMS/installed"

MENU="T R A I N I N G   R E P O R T S"
e2e_start installed
e2e_wait_text "$MENU"
kill -INT "$(cat "$RUN/pid")"
kill -QUIT "$(cat "$RUN/pid")"

# Report 1 from the installed RPT01.
e2e_choose_report 1 031585
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
e2e_type N
e2e_wait_text "$MENU"
[ ! -e "$RUN/status" ] || e2e_fail "trainrec ended while the suite ran, status $(e2e_status)"

# F1 to the installed outer menu, F1 there ends the suite.
e2e_leave_suite
data=$(cd "$DATA" && pwd -P)
pages=$(grep -ac 'NAME AND ADDRESS LIST' "$DATA/PRINTER.TXT")
run_pdf=$(cd "$DATA" && ls PRINTED-*.pdf)
expected="trainrec: this run printed $pages pages, pages 1-$pages of $data/PRINTER.TXT; they are in $data/$run_pdf (trainrec pages $data --last $pages shows them here)
trainrec: to print them: trainrec print $data/$run_pdf"
[ "$(cat "$RUN/stderr")" = "$expected" ] || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
[ ! -e "$elsewhere/PRINTER.TXT" ] && [ ! -e "$prefix/lib/trainrec/PRINTER.TXT" ] ||
  e2e_fail "the suite printed outside its data directory"

(cd "$elsewhere" && "$prefix/bin/trainrec" pdf "$DATA" >"$E2E_TMP/pdf.out" 2>&1) ||
  e2e_fail "trainrec pdf failed: $(cat "$E2E_TMP/pdf.out")"
[ "$(cat "$E2E_TMP/pdf.out")" = "trainrec: $pages pages written to $DATA/PRINTER.pdf" ] ||
  e2e_fail "trainrec pdf said: $(cat "$E2E_TMP/pdf.out")"
pdfinfo "$DATA/PRINTER.pdf" | grep -q "^Pages: *$pages\$" || e2e_fail "the PDF does not hold $pages pages"

e2e_start installed
e2e_wait_text "$MENU"
menu=$(pgrep -P "$(cat "$RUN/pid")") || e2e_fail "HRMENU is not a child of trainrec"
kill -KILL "$menu"  # no handler of its own can restore the terminal
e2e_wait_exit
[ "$(e2e_status)" = 137 ] || e2e_fail "exit status $(e2e_status) after HRMENU was killed, not 137"
cmp -s "$RUN/stty.before" "$RUN/stty.after" || e2e_fail "terminal settings not restored after a kill"
grep -qF "trainrec: this run printed nothing; reports print to $data/PRINTER.TXT" "$RUN/stderr" ||
  e2e_fail "stderr holds: $(cat "$RUN/stderr")"
# The installed commands that read the department: members finds the demo's first
# member, export writes a database whose members are the department's.
(cd "$elsewhere" && "$prefix/bin/trainrec" members "$DATA" >"$E2E_TMP/members.out" 2>&1) ||
  e2e_fail "trainrec members failed: $(cat "$E2E_TMP/members.out")"
[ "$(grep -c 'listed\|deleted' "$E2E_TMP/members.out")" = 40 ] ||
  e2e_fail "trainrec members listed: $(cat "$E2E_TMP/members.out")"
(cd "$elsewhere" && "$prefix/bin/trainrec" export "$DATA" -o dept.sqlite >"$E2E_TMP/export.out" 2>&1) ||
  e2e_fail "trainrec export failed: $(cat "$E2E_TMP/export.out")"
[ "$(sqlite3 "$elsewhere/dept.sqlite" 'SELECT count(*) FROM members')" = 40 ] ||
  e2e_fail "the exported database does not hold the 40 members"
# The installed serve: the department's pages on loopback, from a third directory,
# until SIGTERM.
(cd "$elsewhere" && exec "$prefix/bin/trainrec" serve "$DATA" --port 0 --as-of 031585) \
  >"$E2E_TMP/serve.out" 2>&1 &
serve_pid=$!
for _ in $(seq 100); do grep -q '^serving' "$E2E_TMP/serve.out" && break; sleep 0.1; done
port=$(sed -n 's/^serving .* at http:\/\/127\.0\.0\.1:\([0-9]*\)\/ - Ctrl+C stops$/\1/p' "$E2E_TMP/serve.out")
[ -n "$port" ] || e2e_fail "trainrec serve said: $(cat "$E2E_TMP/serve.out")"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /members/107 HTTP/1.1\r\nHost: localhost:%s\r\nConnection: close\r\n\r\n' "$port" >&3
page=$(cat <&3)
exec 3<&-
grep -q '^HTTP/1.1 200' <<<"$page" || e2e_fail "trainrec serve answered: $(head -c 300 <<<"$page")"
grep -q 'as of 03/15/1985' <<<"$page" || e2e_fail "the member page does not show the as-of date"
kill -TERM "$serve_pid"
wait "$serve_pid" || e2e_fail "trainrec serve ended with status $? on SIGTERM"
echo "install: ok"
