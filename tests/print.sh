#!/bin/bash
# trainrec print against printers of the test's own, each with its files in a
# temporary directory and listening on a loopback port:
# - a cupsd with one queue OFFICE (its default). Each job's document stays in
#   its spool, where it is read back as a PDF. The system's own CUPS is never
#   asked: the commands find the test's cupsd through CUPS_SERVER, read no
#   client.conf or lpoptions of the system (CUPS_SERVERROOT, HOME) and no
#   printer from LPDEST or PRINTER;
# - a driverless printer (ippeveprinter), reached by its IPP address, keeping
#   what it gets in its spool. It will not start without a DNS-SD daemon, so it
#   runs in a mount namespace of its own whose /run is a directory of the test,
#   with a message bus and an avahi-daemon (on lo only) there. Where no mount
#   namespace can be made, cupsd's queue stands in for it by its IPP address.
#
# usage: print.sh BIN_DIR
source "$(dirname "$0")/e2e/lib/tmux.bash"
e2e_init "$1" trainrec

CUPS="$E2E_TMP/cups"
IPP="$E2E_TMP/ipp"
CUPSD_PID=
IPPD_PID=
stop_cupsd() {
  [ -n "$CUPSD_PID" ] || return 0
  kill -CONT "$CUPSD_PID" 2>/dev/null
  kill "$CUPSD_PID" 2>/dev/null
  wait "$CUPSD_PID" 2>/dev/null
  CUPSD_PID=
}
# The driverless printer, and its avahi-daemon and message bus.
# The shell that started them in the namespace ends once they have.
stop_ippd() {
  local pid
  for pid in $(cat "$IPP"/*.pid 2>/dev/null); do
    kill -CONT "$pid" 2>/dev/null
    kill "$pid" 2>/dev/null
  done
  [ -z "$IPPD_PID" ] || wait "$IPPD_PID" 2>/dev/null
  rm -f "$IPP"/*.pid
  IPPD_PID=
}
trap 'stop_cupsd; stop_ippd; e2e_cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$CUPS/log/error_log" ] && tail -20 "$CUPS/log/error_log" >&2
  exit 1
}

# cupsd runs the jobs' programs as user lp: the directories it hands them are
# open to it.
mkdir -p "$CUPS"/{spool,cache,state,tmp,log,client} "$E2E_TMP/home"
chmod 755 "$E2E_TMP" "$CUPS"
chmod 1777 "$CUPS/tmp"
cat >"$CUPS/cups-files.conf" <<EOF
ServerRoot $CUPS
RequestRoot $CUPS/spool
CacheDir $CUPS/cache
StateDir $CUPS/state
TempDir $CUPS/tmp
AccessLog $CUPS/log/access_log
ErrorLog $CUPS/log/error_log
PageLog $CUPS/log/page_log
Printcap $CUPS/printcap
FileDevice Yes
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF

# Starts cupsd on a free loopback port (PORT), with more lines for cupsd.conf
# in $1; waits until it answers.
start_cupsd() {
  local extra=${1-} try i
  for ((try = 0; try < 5; try++)); do
    PORT=$((20000 + (RANDOM * 7 + $$ + try * 101) % 40000))
    { echo "Listen 127.0.0.1:$PORT"
      echo "ServerName 127.0.0.1"
      echo "Browsing No"
      echo "BrowseLocalProtocols none"
      echo "DefaultAuthType None"
      echo "WebInterface No"
      echo "LogLevel info"
      echo "PreserveJobFiles Yes"
      echo "$extra"
      printf '<Location />\n  Order allow,deny\n  Allow all\n</Location>\n'
      printf '<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n'
    } >"$CUPS/cupsd.conf"
    env -u CUPS_SERVERROOT cupsd -f -c "$CUPS/cupsd.conf" -s "$CUPS/cups-files.conf" \
      >"$CUPS/log/cupsd.out" 2>&1 &
    CUPSD_PID=$!
    export CUPS_SERVER=127.0.0.1:$PORT
    for ((i = 0; i < 100; i++)); do
      kill -0 "$CUPSD_PID" 2>/dev/null || break
      lpstat -r 2>/dev/null | grep -q "is running" && return 0
      sleep 0.05
    done
    stop_cupsd
  done
  fail "cupsd did not start: $(cat "$CUPS/log/cupsd.out")"
}

mkdir -p "$IPP"/{run/dbus,spool}
cat >"$IPP/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
printf '[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n' \
  >"$IPP/avahi.conf"
# Runs in the namespace: /run is the test's, then the bus, the daemon and the
# printer (PORT, FORMATS) start there; it ends when they have.
cat >"$IPP/start.sh" <<'EOF'
ipp=$1 port=$2 formats=$3
mount --bind "$ipp/run" /run || exit 1
dbus-daemon --config-file="$ipp/dbus.conf" --nofork --nopidfile >>"$ipp/log" 2>&1 &
echo $! >"$ipp/dbus.pid"
for ((i = 0; i < 100; i++)); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.05; done
avahi-daemon -f "$ipp/avahi.conf" --no-drop-root --no-chroot --no-rlimits >>"$ipp/log" 2>&1 &
echo $! >"$ipp/avahi.pid"
for ((i = 0; i < 100; i++)); do avahi-daemon -c 2>/dev/null && break; sleep 0.05; done
# (-c: a job is done once true has run over it, rather than after the seconds
# the printer takes to show it printing.)
ippeveprinter -p "$port" -d "$ipp/spool" -k -c /bin/true -r off -f "$formats" OFFICE-IPP \
  >>"$ipp/log" 2>&1 &
echo $! >"$ipp/printer.pid"
wait  # until all three have ended; this shell takes their ends

EOF

NAMESPACE=yes
unshare -m --propagation private true 2>/dev/null || NAMESPACE=
# Starts the driverless printer taking FORMATS on a free loopback port, its
# address in PRINTER_URI; waits until it answers. Without a namespace, the
# address is cupsd's queue.
start_ippd() {
  local formats=$1 try i
  if [ -z "$NAMESPACE" ]; then
    PRINTER_URI="ipp://127.0.0.1:$PORT/printers/OFFICE"
    return 0
  fi
  for ((try = 0; try < 5; try++)); do
    IPP_PORT=$((20000 + (RANDOM * 7 + $$ + try * 103) % 40000))
    PRINTER_URI="ipp://127.0.0.1:$IPP_PORT/ipp/print"
    unshare -m --propagation private bash "$IPP/start.sh" "$IPP" "$IPP_PORT" "$formats" \
      2>>"$IPP/log" &
    IPPD_PID=$!
    for ((i = 0; i < 100; i++)); do
      kill -0 "$IPPD_PID" 2>/dev/null || break
      ipptool -q -T 2 "$PRINTER_URI" get-printer-attributes.test 2>/dev/null && return 0
      sleep 0.05
    done
    stop_ippd
  done
  fail "the driverless printer did not start: $(cat "$IPP/log")"
}
# The document of job N as the driverless printer got it.
ipp_spooled() {
  if [ -n "$NAMESPACE" ]; then ls "$IPP/spool/$1"-*.pdf 2>/dev/null; else spooled "$1"; fi
}

export HOME="$E2E_TMP/home" CUPS_SERVERROOT="$CUPS/client"
unset LPDEST PRINTER
start_cupsd
start_ippd application/pdf
[ -n "$NAMESPACE" ] || echo "NOTE: no mount namespace: cupsd's queue stands in for the driverless printer"

trainrec() { "$PROGRAMS/trainrec" "$@" <"$E2E_TMP/no-terminal"; }
: >"$E2E_TMP/no-terminal"
# The document of job N as the printer got it.
spooled() { printf '%s/spool/d%05d-001' "$CUPS" "$1"; }
pages_of_pdf() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }
# Runs trainrec print with the words given; sets OUT (stdout and stderr),
# STATUS, and JOB, the number of the job it tells of.
print_run() {
  OUT=$(trainrec print "$@" 2>&1)
  STATUS=$?
  JOB=$(echo "$OUT" | sed -n 's/.* as job \([0-9]*\)$/\1/p')
}
expect() {  # STATUS OUTPUT: what the last print_run gave
  [ "$STATUS" = "$1" ] && [ "$OUT" = "$2" ] ||
    fail "status $STATUS and \"$OUT\", not status $1 and \"$2\""
}

# A printout of N pages, each with a report's title line.
printout() {
  local n=$1 file=$2 p
  : >"$file"
  for ((p = 1; p <= n; p++)); do
    printf '\r\n  NAME AND ADDRESS LIST  03-15-85%40sPAGE %d\r\nLINE OF PAGE %d\r\n\f\r\n' \
      "" "$p" "$p" >>"$file"
  done
}
mkdir -p "$DATA/big"
printout 3 "$DATA/PRINTER.TXT"
printout 25 "$DATA/big/PRINTER.TXT"

lpadmin -p OFFICE -v "file://$CUPS/office-out" -E 2>/dev/null || fail "lpadmin cannot add OFFICE"

# No default printer yet; then OFFICE is the default.
print_run "$DATA"
expect 1 "trainrec print: no default printer: name one with -d PRINTER, or a printer's address with -d ipp://HOST/ipp/print"
lpadmin -d OFFICE || fail "lpadmin cannot make OFFICE the default"

# The pages reach the printer as a PDF of those pages, by every way of naming it.
URI="ipp://127.0.0.1:$PORT/printers/OFFICE"
while IFS='|' read -r name pages words; do
  # shellcheck disable=SC2086
  print_run "$DATA" $words
  expect 0 "trainrec: $pages pages sent to $name as job $JOB"
  document=$(spooled "$JOB")
  [ "$name" != "$PRINTER_URI" ] || document=$(ipp_spooled "$JOB")
  [ "$(pages_of_pdf "$document")" = "$pages" ] ||
    fail "$words: job $JOB is not a PDF of $pages pages: $(pdfinfo "$document" 2>&1)"
done <<EOF
OFFICE|3|
OFFICE|2|--last 2
OFFICE|3|--run 1
OFFICE|3|-d OFFICE
$URI|3|-d $URI
$PRINTER_URI|3|-d $PRINTER_URI
$PRINTER_URI|2|--pages 2-3 -d $PRINTER_URI
EOF

# What is sent is the PDF that trainrec pdf makes of the same pages, byte for
# byte: the same sheets, outline and title.
print_run "$DATA" --pages 2-3
"$PROGRAMS/trainrec" pdf "$DATA" --pages 2-3 -o "$E2E_TMP/same.pdf" >/dev/null
cmp -s "$(spooled "$JOB")" "$E2E_TMP/same.pdf" || fail "the printed PDF differs from trainrec pdf's"
pdfinfo "$(spooled "$JOB")" | grep -q "^Title: *Printed pages 2-3 of " ||
  fail "the printed PDF's title: $(pdfinfo "$(spooled "$JOB")" | grep Title)"

# A PDF of a run goes as it is, its pages counted.
cp "$E2E_TMP/same.pdf" "$DATA/PRINTED-2027-01-01-0800.pdf"
print_run "$DATA/PRINTED-2027-01-01-0800.pdf"
expect 0 "trainrec: 2 pages sent to OFFICE as job $JOB"
cmp -s "$(spooled "$JOB")" "$DATA/PRINTED-2027-01-01-0800.pdf" || fail "the run's PDF was changed"

# More than 20 pages without a terminal: only with --yes.
jobs_before=$(ls "$CUPS/spool" | grep -c '^d')
print_run "$DATA/big"
expect 2 "trainrec print: 25 pages for OFFICE: more than 20 pages are printed without a terminal only with --yes"
[ "$(ls "$CUPS/spool" | grep -c '^d')" = "$jobs_before" ] || fail "a job was sent without --yes"
print_run "$DATA/big" --yes
expect 0 "trainrec: 25 pages sent to OFFICE as job $JOB"
[ "$(pages_of_pdf "$(spooled "$JOB")")" = 25 ] || fail "job $JOB is not a PDF of 25 pages"
print_run "$DATA/big" --last 20
expect 0 "trainrec: 20 pages sent to OFFICE as job $JOB"

# On a terminal it asks; only y or yes prints.
cat >"$PROGRAMS/asking" <<SCRIPT
#!/bin/bash
export CUPS_SERVER=$CUPS_SERVER CUPS_SERVERROOT=$CUPS_SERVERROOT HOME=$HOME
exec "$PROGRAMS/trainrec" print "$DATA/big" 2>&1
SCRIPT
chmod +x "$PROGRAMS/asking"
for answer in y N; do
  e2e_start asking
  e2e_wait_text "print 25 pages on OFFICE? [y/N]"
  e2e_type "$answer"
  e2e_keys Enter
  e2e_wait_exit
  if [ "$answer" = y ]; then
    e2e_wait_text "trainrec: 25 pages sent to OFFICE as job"
    [ "$(e2e_status)" = 0 ] || e2e_fail "status $(e2e_status) after y"
  else
    e2e_wait_text "trainrec print: nothing printed"
    [ "$(e2e_status)" = 1 ] || e2e_fail "status $(e2e_status) after N"
  fi
done

# Printers that are not there, and what is no printout.
printf '%%PDF-1.4\n%%%%EOF\n' >"$E2E_TMP/empty.pdf"
printf 'x\f%.0s' $(seq 32768) >"$E2E_TMP/huge.TXT"
while IFS='|' read -r status expected words; do
  # shellcheck disable=SC2086
  print_run $words
  expect "$status" "$expected"
done <<EOF
1|trainrec print: no printer NOPE (The printer or class does not exist.)|$DATA -d NOPE
1|trainrec print: ipp://127.0.0.1:$PORT/printers/NOPE: no such printer (The printer or class does not exist.)|$DATA -d ipp://127.0.0.1:$PORT/printers/NOPE
1|trainrec print: ftp://127.0.0.1/x: not a printer's address (ipp://HOST/ipp/print)|$DATA -d ftp://127.0.0.1/x
1|trainrec print: $E2E_TMP/empty.pdf: a PDF without a page|$E2E_TMP/empty.pdf
2|trainrec print: $E2E_TMP/empty.pdf is a PDF: --pages, --last and --run choose pages of a printout|$E2E_TMP/empty.pdf --last 1
1|trainrec print: 32768 pages are more than one PDF holds (32767): print them in parts with --pages|$E2E_TMP/huge.TXT
1|trainrec print: pages 4-5 are not within the 3 pages of $DATA/PRINTER.TXT|$DATA --pages 4-5
1|trainrec print: $DATA/PRINTER.TXT holds no run 2: it holds 1 run (trainrec pages --runs lists them)|$DATA --run 2
EOF

# A printer that refuses the document once the job is made: the job is cancelled.
big_pdf() {
  cp "$E2E_TMP/same.pdf" "$E2E_TMP/big.pdf"
  truncate -s +64M "$E2E_TMP/big.pdf"  # past every socket buffer between the two
}
big_pdf
stop_cupsd
start_cupsd "MaxRequestSize 1m"
print_run "$E2E_TMP/big.pdf"
job=$(echo "$OUT" | sed -n 's/.* did not take job \([0-9]*\): .*/\1/p')
# (Whether the printer's answer is read before the connection closes is up to
# the timing of the two.)
[ "$STATUS" = 1 ] && [[ "$OUT" = "trainrec print: OFFICE did not take job $job: "*"; the job is cancelled" ]] ||
  fail "status $STATUS and \"$OUT\" for a refused document"
grep -q "\[Job $job\] Canceled by" "$CUPS/log/error_log" || fail "job $job was not cancelled"

# A printer that stops in the middle of a job: stopped once the document
# begins to arrive (a file in its spool whose name matches PATTERN), then killed.
kill_mid_job() {
  local dest=$1 pid=$2 spool=$3 pattern=$4 printing i job
  trainrec print "$E2E_TMP/big.pdf" -d "$dest" >"$E2E_TMP/out" 2>&1 &
  printing=$!
  for ((i = 0; i < 500; i++)); do
    ls "$spool" | grep -q "$pattern" && break
    sleep 0.01
  done
  kill -STOP "$pid"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  wait "$printing"
  STATUS=$? OUT=$(cat "$E2E_TMP/out")
  job=$(echo "$OUT" | sed -n 's/.* did not take job \([0-9]*\): .*/\1/p')
  expect 1 "trainrec print: $dest did not take job $job: the printer stopped answering; the job could not be cancelled either"
}
stop_cupsd
start_cupsd
rm -f "$CUPS"/spool/[0-9]*  # what a killed cupsd left of a request
kill_mid_job OFFICE "$CUPSD_PID" "$CUPS/spool" '^[0-9]'
CUPSD_PID=
start_cupsd
if [ -n "$NAMESPACE" ]; then
  rm -f "$IPP"/spool/*
  kill_mid_job "$PRINTER_URI" "$(cat "$IPP/printer.pid")" "$IPP/spool" '\.pdf$'
  stop_ippd
  # A printer that takes no PDF.
  start_ippd image/pwg-raster
  print_run "$DATA" -d "$PRINTER_URI"
  expect 1 "trainrec print: $PRINTER_URI does not take PDF documents"
  stop_ippd
fi

# No print service at all.
stop_cupsd
print_run "$DATA"
expect 1 "trainrec print: the print service (CUPS at 127.0.0.1:$PORT) cannot be reached: Host is down"
print_run "$DATA" -d "ipp://127.0.0.1:$PORT/ipp/print"
expect 1 "trainrec print: ipp://127.0.0.1:$PORT/ipp/print: no printer answers there (Service Unavailable)"
echo "PASS"
