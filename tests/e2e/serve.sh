#!/bin/bash
# trainrec serve in a real terminal: it says where it serves, answers a page on
# loopback, and the interrupt of Ctrl+C ends it with status 0 and a word (sent to
# it alone: Ctrl+C itself would end the pane's shell too).
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 40 >/dev/null || e2e_fail "trainrec demo failed"
# The pane starts the program in the background, where a shell ignores
# interrupts: trainrec gets them as from a shell at the terminal.
cat >"$PROGRAMS/server" <<SCRIPT
#!/bin/bash
exec env --default-signal=INT "$PROGRAMS/trainrec" serve "$DATA" --port 0 --as-of 031585
SCRIPT
chmod +x "$PROGRAMS/server"

e2e_start server 200 25
e2e_wait_text "Ctrl+C stops"
port=$(e2e_screen | sed -n 's/^serving .* at http:\/\/127\.0\.0\.1:\([0-9]*\)\/ - Ctrl+C stops$/\1/p')
[ -n "$port" ] || e2e_fail "the screen shows: $(e2e_screen)"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /teams HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$port" >&3
page=$(cat <&3)
exec 3<&-
grep -q '^HTTP/1.1 200' <<<"$page" || e2e_fail "trainrec serve answered: $(head -c 300 <<<"$page")"
grep -q 'Special teams' <<<"$page" || e2e_fail "the teams page is not there"

kill -INT "$(cat "$RUN/pid")"
e2e_wait_exit
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status) after Ctrl+C, not 0"
e2e_wait_text "trainrec serve: stopped"
echo "serve: ok"
