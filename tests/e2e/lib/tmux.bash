# Shared by the end-to-end scripts (sourced, not a test of its own): the suite's
# real programs run in a private tmux server in a terminal of a fixed size, with a
# fresh data directory as their current directory.
#
#   e2e_init BIN_DIR PROGRAM...   copy the programs into a private program directory
#   e2e_start PROGRAM [COLS ROWS] run PROGRAM in a new terminal (default 80 x 25)
#   e2e_start_beside NAME PROGRAM run PROGRAM in a second terminal NAME, beside the one
#                                 of e2e_start, on the same data directory
#   e2e_use NAME                  the functions below work on terminal NAME from now on
#                                 (e2e: the one of e2e_start)
#   e2e_keys KEY...               tmux key names: F1, Enter, C-a, ...
#   e2e_type TEXT                 literal text
#   e2e_wait_text TEXT            wait until the screen shows TEXT
#   e2e_wait_exit                 wait until the program has ended (the pane lives on)
#   e2e_check_restored            the terminal is as it was before the program ran
#   e2e_choose_report N MMDDYY    on the report menu: report N for that date, confirmed
#   e2e_print_range_list          on the date form of report 9 or 10: the range 03/15/85
#                                 to 06/15/85 printed, "N", and F1 back to the report menu
#   e2e_trainrec_runner NAME      a program NAME in the program directory that runs
#                                 trainrec run on $DATA, for e2e_start
#   e2e_leave_suite               from the report menu through the outer menu out of the
#                                 suite: status 0 and the terminal restored
#   e2e_department                the checksums of the department files in $DATA
#   e2e_check_gone FILE...        fail unless none of these is left in $DATA
#   e2e_fail MESSAGE              fail, showing the screen
#
# After e2e_start: $DATA is the data directory, $RUN holds status (the exit status),
# stderr, and stty.before / stty.after.

set -u

E2E_NAME="e2e-$(basename "$0" .sh)-$$"
E2E_STARTS=0
E2E_SOCKET="$E2E_NAME-0"
E2E_MAIN_SOCKET=$E2E_SOCKET
declare -A E2E_BESIDE=()  # the server of each terminal of e2e_start_beside
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
PROGRAMS="$E2E_TMP/bin"
DATA="$E2E_TMP/data"
RUN="$E2E_TMP/run"
mkdir -p "$PROGRAMS" "$DATA" "$RUN"

# An empty configuration of the run's own: no user's or system's tmux.conf counts.
E2E_TMUX_CONF="$E2E_TMP/tmux.conf"
: >"$E2E_TMUX_CONF"
tm() { tmux -L "$E2E_SOCKET" -f "$E2E_TMUX_CONF" "$@"; }

e2e_cleanup() {
  local socket
  for socket in "$E2E_MAIN_SOCKET" "${E2E_BESIDE[@]}"; do
    tmux -L "$socket" kill-server >/dev/null 2>&1
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

E2E_PANE=e2e
e2e_screen() { tm capture-pane -p -t "$E2E_PANE" 2>/dev/null; }

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2
  echo "----------------" >&2
  exit 1
}

# Copies: a program finds the next one in its own directory, so this directory
# holds exactly the programs a test means to have.
e2e_init() {
  local bin=$1 p
  shift
  for p in "$@"; do
    [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p is not built" >&2; exit 1; }
    cp "$bin/$p" "$PROGRAMS/$p"
  done
}

# The pane runs this: it notes the terminal settings before and after the program
# and the program's exit status. E2E_TERM gives the program's TERM (empty: unset);
# E2E_ENV more NAME=VALUE words for its environment.
cat >"$E2E_TMP/pane.sh" <<'PANE'
#!/bin/bash
run=$1 prog=$2
# Ctrl+C typed to a program that takes it as a signal ends that program, not the
# pane that notes its end.
trap '' INT
while [ ! -e "$run/go" ]; do sleep 0.05; done
stty -g >"$run/stty.before"
if [ -n "$E2E_TERM" ]; then export TERM=$E2E_TERM; else unset TERM; fi
for word in $E2E_ENV; do export "$word"; done
"$prog" </dev/tty 2>"$run/stderr" &
echo $! >"$run/pid"
wait $!
status=$?
stty -g >"$run/stty.after"
echo $status >"$run/status"
# The pane stays alive for a look at the terminal's state: tmux changes it for a
# dead pane.
while [ ! -e "$run/done" ]; do sleep 0.05; done
exit $status
PANE

e2e_start() {
  local prog=$1 cols=${2:-80} rows=${3:-25}
  e2e_use e2e
  tm kill-server >/dev/null 2>&1
  # A server of its own for every start: a server still shutting down cannot
  # take the new session.
  E2E_STARTS=$((E2E_STARTS + 1))
  E2E_MAIN_SOCKET="$E2E_NAME-$E2E_STARTS"
  E2E_SOCKET=$E2E_MAIN_SOCKET
  rm -f "$RUN"/*
  tm new-session -d -s e2e -x "$cols" -y "$rows" -c "$DATA" \
    "E2E_TERM=${E2E_TERM-screen} E2E_ENV='${E2E_ENV-}' bash $E2E_TMP/pane.sh $RUN $PROGRAMS/$prog" \; \
    set-option -g remain-on-exit on \; set-option -g window-size manual ||
    e2e_fail "tmux could not start"
  touch "$RUN/go"
}

e2e_use() {
  E2E_PANE=$1
  if [ "$1" = e2e ]; then
    RUN="$E2E_TMP/run"
    E2E_SOCKET=$E2E_MAIN_SOCKET
  else
    RUN="$E2E_TMP/run-$1"
    E2E_SOCKET=${E2E_BESIDE[$1]}
  fi
}

# A server of its own too: tmux 3.3 with window-size manual fails on a second
# session in one server.
e2e_start_beside() {
  local name=$1 prog=$2 run="$E2E_TMP/run-$1"
  [ -z "${E2E_BESIDE[$name]-}" ] || tmux -L "${E2E_BESIDE[$name]}" kill-server >/dev/null 2>&1
  E2E_STARTS=$((E2E_STARTS + 1))
  E2E_BESIDE[$name]="$E2E_NAME-$E2E_STARTS"
  mkdir -p "$run"
  rm -f "$run"/*
  tmux -L "${E2E_BESIDE[$name]}" -f "$E2E_TMUX_CONF" new-session -d -s "$name" -x 80 -y 25 -c "$DATA" \
    "E2E_TERM=${E2E_TERM-screen} E2E_ENV='${E2E_ENV-}' bash $E2E_TMP/pane.sh $run $PROGRAMS/$prog" \; \
    set-option -g remain-on-exit on \; set-option -g window-size manual ||
    e2e_fail "tmux could not start the terminal $name"
  touch "$run/go"
}

e2e_keys() { tm send-keys -t "$E2E_PANE" "$@"; }
e2e_type() { tm send-keys -t "$E2E_PANE" -l "$1"; }

e2e_wait_text() {
  local i
  for ((i = 0; i < 100; i++)); do
    e2e_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  e2e_fail "the screen never showed: $1"
}

e2e_wait_exit() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -e "$RUN/status" ] && return 0
    sleep 0.1
  done
  e2e_fail "the program did not end"
}

e2e_status() { cat "$RUN/status"; }

# tmux may see the program end before it has taken the last bytes it wrote.
e2e_check_restored() {
  local i
  cmp -s "$RUN/stty.before" "$RUN/stty.after" ||
    e2e_fail "terminal settings not restored: $(cat "$RUN/stty.before") / $(cat "$RUN/stty.after")"
  for ((i = 0; i < 20; i++)); do
    [ "$(tm display-message -p -t "$E2E_PANE" '#{alternate_on}#{cursor_flag}')" = 01 ] && return 0
    sleep 0.1
  done
  e2e_fail "screen not restored (alternate screen on, cursor flag): \
$(tm display-message -p -t "$E2E_PANE" '#{alternate_on} #{cursor_flag}')"
}

# Waits up to 10 s until FILE holds exactly the bytes printf makes of FORMAT.
e2e_wait_bytes() {
  local file=$1 format=$2 i
  printf "$format" >"$RUN/expected"
  for ((i = 0; i < 100; i++)); do
    cmp -s "$RUN/expected" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  e2e_fail "$file holds $(od -c "$file" 2>/dev/null | head -5), not $(od -c "$RUN/expected" | head -5)"
}

e2e_choose_report() {
  e2e_type "$1"
  [ "${#1}" = 2 ] || e2e_keys Enter
  e2e_type "$2"
  e2e_wait_text "DATA CORRECT (Y/N)"
  e2e_type Y
}

e2e_print_range_list() {
  e2e_type 031585061585
  e2e_wait_text "DATES CORRECT (Y/N)"
  e2e_type Y
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  e2e_type N
  e2e_wait_text "__/__/__    __/__/__"
  e2e_keys F1
  e2e_wait_text "T R A I N I N G   R E P O R T S"
}

e2e_trainrec_runner() {
  cat >"$PROGRAMS/$1" <<SCRIPT
#!/bin/bash
exec "$PROGRAMS/trainrec" run "$DATA"
SCRIPT
  chmod +x "$PROGRAMS/$1"
}

e2e_leave_suite() {
  e2e_keys F1
  e2e_wait_text "T R A I N I N G   R E C O R D S"
  e2e_keys F1
  e2e_wait_exit
  [ "$(e2e_status)" = 0 ] || e2e_fail "exit status $(e2e_status), not 0"
  e2e_check_restored
}

# The checksums of every department file in the data directory, to compare before
# and after a run: the programs must never change one.
e2e_department() {
  (cd "$DATA" && cksum DATA00.DAT DATA01.DAT DATA01.IDX DATA02.DAT DATA03.DAT DATA04.DAT \
    DATA05.DAT EODCTL.DAT 2>&1)
}

# The work files, the sort request, the hand-off file: gone once a report is left.
e2e_check_gone() {
  local f
  for f in "$@"; do
    [ ! -e "$DATA/$f" ] && [ ! -L "$DATA/$f" ] || e2e_fail "$f was left in the data directory"
  done
}
