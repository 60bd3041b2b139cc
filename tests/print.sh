#!/bin/bash
# trainrec print against printers of the test's own, each with its files in a
# temporary directory and listening on a loopback port:
# - a cupsd with one queue OFFICE (its default). Each job's document stays in
#   its spool, where it is read back as a PDF. The system's own CUPS is never
#   asked: the commands find the test's cupsd through CUPS_SERVER, read no
#   client.conf or lpoptions of the system (CUPS_SERVERROOT, HOME) and no
#   printer from LPDEST or PRINTER;
# - driverless printers (ippeveprinter, in a namespace of their own: see
#   printers.bash), reached by their IPP addresses, each keeping what it gets in
#   a spool of its own: PDF takes PDF; PWG is ippeveprinter as it comes (PWG
#   raster and Apple raster, one side, one copy); URF takes Apple raster only and
#   prints on both sides; JPEG takes JPEG only; FAILING takes PWG raster and its
#   print command fails; SLOW takes PWG raster and its print command waits while
#   the test holds the job (a file hold-N). Where no mount namespace can be made, cupsd's queue
#   stands in for PDF by its IPP address and the others are left out.
#
# usage: print.sh BIN_DIR
source "$(dirname "$0")/e2e/lib/tmux.bash"
source "$(dirname "$0")/printers.bash"
e2e_init "$1" trainrec raster_pages

CUPS="$E2E_TMP/cups"
IPP="$E2E_TMP/ipp"
CUPSD_PID=
stop_cupsd() {
  [ -n "$CUPSD_PID" ] || return 0
  kill -CONT "$CUPSD_PID" 2>/dev/null
  kill "$CUPSD_PID" 2>/dev/null
  wait "$CUPSD_PID" 2>/dev/null
  CUPSD_PID=
}
trap 'stop_cupsd; stop_printers; e2e_cleanup' EXIT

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

printers_init "$IPP"

export HOME="$E2E_TMP/home" CUPS_SERVERROOT="$CUPS/client"
unset LPDEST PRINTER
start_cupsd
if [ -n "$NAMESPACE" ]; then
  printf '#!/bin/sh\necho "ERROR: the fuser is cold" >&2\nexit 3\n' >"$IPP/fail.sh"
  # (The document's name begins with the job's number.)
  printf '#!/bin/bash\njob=${1##*/}\nwhile [ -e "%s/hold-${job%%%%-*}" ]; do sleep 0.05; done\n' \
    "$IPP" >"$IPP/slow.sh"
  chmod +x "$IPP/fail.sh" "$IPP/slow.sh"
  start_namespace
  # (-c: a job is done once its command has run over it, rather than after the
  # seconds the printer takes to show it printing.)
  start_printer PDF -f application/pdf -c /bin/true
  start_printer PWG -c /bin/true
  start_printer URF -f image/urf -2 -c /bin/true
  start_printer JPEG -f image/jpeg -c /bin/true
  start_printer FAILING -f image/pwg-raster -c "$IPP/fail.sh"
  start_printer SLOW -f image/pwg-raster -c "$IPP/slow.sh"
else
  URI[PDF]="ipp://127.0.0.1:$PORT/printers/OFFICE"
  echo "NOTE: no mount namespace: cupsd's queue stands in for the printer that takes PDF," \
    "and the printers that take raster are left out"
fi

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
  JOB=$(echo "$OUT" | sed -n 's/.* job \([0-9]*\).*/\1/p' | head -1)
}
expect() {  # STATUS OUTPUT: what the last print_run gave
  [ "$STATUS" = "$1" ] && [ "$OUT" = "$2" ] ||
    fail "status $STATUS and \"$OUT\", not status $1 and \"$2\""
}
# The attribute ATTR of job N as the printer at URI tells it: job_attr URI N ATTR.
cat >"$E2E_TMP/job.test" <<'EOF'
{
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR name requesting-user-name $user
  ATTR keyword requested-attributes $attr
  STATUS successful-ok
}
EOF
job_attr() {
  ipptool -tv -d job="$2" -d attr="$3" -d user="$(id -un)" "$1" "$E2E_TMP/job.test" 2>/dev/null |
    sed -n "s/^ *$3 ([^)]*) = //p"
}

# A printout of N pages, each with a report's title line.
printout() {
  local n=$1 file=$2 p
  for ((p = 1; p <= n; p++)); do
    printf '\r\n  NAME AND ADDRESS LIST  03-15-85%40sPAGE %d\r\nLINE OF PAGE %d\r\n\f\r\n' \
      "" "$p" "$p"
  done >"$file"
}
mkdir -p "$DATA/big" "$DATA/long"
printout 3 "$DATA/PRINTER.TXT"
printout 25 "$DATA/big/PRINTER.TXT"
printout 5000 "$DATA/long/PRINTER.TXT"  # longer to make than any test waits for it

lpadmin -p OFFICE -v "file://$CUPS/office-out" -E 2>/dev/null || fail "lpadmin cannot add OFFICE"

# No default printer yet; then OFFICE is the default.
print_run "$DATA"
expect 1 "trainrec print: no default printer: name one with -d PRINTER, or a printer's address with -d ipp://HOST/ipp/print"
lpadmin -d OFFICE || fail "lpadmin cannot make OFFICE the default"

# The pages reach a printer that takes PDF as a PDF of those pages, by every way
# of naming it.
OFFICE_URI="ipp://127.0.0.1:$PORT/printers/OFFICE"
while IFS='|' read -r name pages how words; do
  # shellcheck disable=SC2086
  print_run "$DATA" $words
  expect 0 "trainrec: $pages pages sent to $name as job $JOB ($how)"
  document=$(spooled "$JOB")
  [ "$name" != "${URI[PDF]}" ] || [ -z "$NAMESPACE" ] || document=$(ipp_spooled PDF "$JOB" pdf)
  [ "$(pages_of_pdf "$document")" = "$pages" ] ||
    fail "$words: job $JOB is not a PDF of $pages pages: $(pdfinfo "$document" 2>&1)"
done <<EOF
OFFICE|3|PDF|
OFFICE|2|PDF|--last 2
OFFICE|3|PDF|--run 1
OFFICE|3|PDF|-d OFFICE
$OFFICE_URI|3|PDF|-d $OFFICE_URI
${URI[PDF]}|3|PDF|-d ${URI[PDF]}
${URI[PDF]}|2|PDF|--pages 2-3 -d ${URI[PDF]}
EOF
# Copies, sides and media go with the PDF where the printer offers them.
print_run "$DATA" --copies 2 --media A4 -d "${URI[PDF]}"
expect 0 "trainrec: 3 pages sent to ${URI[PDF]} as job $JOB (PDF, A4, 2 copies)"
[ "$(job_attr "${URI[PDF]}" "$JOB" copies)" = 2 ] || fail "job $JOB is not of 2 copies"
[ "$(job_attr "${URI[PDF]}" "$JOB" media)" = iso_a4_210x297mm ] || fail "job $JOB is not on A4"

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
expect 0 "trainrec: 2 pages sent to OFFICE as job $JOB (PDF)"
cmp -s "$(spooled "$JOB")" "$DATA/PRINTED-2027-01-01-0800.pdf" || fail "the run's PDF was changed"

# More than 20 pages without a terminal: only with --yes; copies count.
jobs_before=$(ls "$CUPS/spool" | grep -c '^d')
print_run "$DATA/big"
expect 2 "trainrec print: 25 pages for OFFICE: more than 20 pages are printed without a terminal only with --yes"
print_run "$DATA/big" --last 7 --copies 3
expect 2 "trainrec print: 3 copies of 7 pages for OFFICE: more than 20 pages are printed without a terminal only with --yes"
[ "$(ls "$CUPS/spool" | grep -c '^d')" = "$jobs_before" ] || fail "a job was sent without --yes"
print_run "$DATA/big" --yes
expect 0 "trainrec: 25 pages sent to OFFICE as job $JOB (PDF)"
[ "$(pages_of_pdf "$(spooled "$JOB")")" = 25 ] || fail "job $JOB is not a PDF of 25 pages"
print_run "$DATA/big" --last 20
expect 0 "trainrec: 20 pages sent to OFFICE as job $JOB (PDF)"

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
1|trainrec print: no printer NOPE (The printer or class does not exist.): lpstat -p lists them|$DATA -d NOPE
1|trainrec print: ipp://127.0.0.1:$PORT/printers/NOPE: no such printer (The printer or class does not exist.)|$DATA -d ipp://127.0.0.1:$PORT/printers/NOPE
1|trainrec print: ftp://127.0.0.1/x: not a printer's address (ipp://HOST/ipp/print)|$DATA -d ftp://127.0.0.1/x
1|trainrec print: $E2E_TMP/empty.pdf: not a PDF that can be read|$E2E_TMP/empty.pdf
2|trainrec print: $E2E_TMP/empty.pdf is a PDF: --pages, --last and --run choose pages of a printout|$E2E_TMP/empty.pdf --last 1
1|trainrec print: 32768 pages are more than one PDF holds (32767): print them in parts with --pages|$E2E_TMP/huge.TXT
1|trainrec print: pages 4-5 are not within the 3 pages of $DATA/PRINTER.TXT|$DATA --pages 4-5
1|trainrec print: $DATA/PRINTER.TXT holds no run 2: it holds 1 run (trainrec pages --runs lists them)|$DATA --run 2
EOF

# A stopped queue: what to do, and nothing sent.
cupsdisable OFFICE || fail "cupsdisable cannot stop OFFICE"
print_run "$DATA"
expect 1 "trainrec print: OFFICE is stopped (Paused): start it with cupsenable OFFICE, or name another with -d"
cupsenable OFFICE || fail "cupsenable cannot start OFFICE"

if [ -n "$NAMESPACE" ]; then
  # A printer that takes no PDF gets the pages as the raster it takes: as many
  # pages in the raster as were asked, at a resolution it offers, on its medium.
  while IFS='|' read -r name pages how kind page words; do
    # shellcheck disable=SC2086
    print_run $words -d "${URI[$name]}"
    expect 0 "trainrec: $pages pages sent to ${URI[$name]} as job $JOB ($how)"
    document=$(ipp_spooled "$name" "$JOB" "$kind")
    [ -n "$document" ] || fail "$words: job $JOB of $name is no $kind file: $(ls "$IPP/spool-$name")"
    "$PROGRAMS/raster_pages" "$document" >"$E2E_TMP/pages" || fail "$document cannot be read"
    [ "$(wc -l <"$E2E_TMP/pages")" = "$pages" ] ||
      fail "$words: job $JOB has $(wc -l <"$E2E_TMP/pages") pages, not $pages"
    [ "$(sort -u "$E2E_TMP/pages")" = "$page" ] ||
      fail "$words: job $JOB's pages are $(sort -u "$E2E_TMP/pages"), not $page"
    dpi=${page%%x*}
    if [ "$kind" = pwg ]; then
      offered=$(ipptool -tv "${URI[$name]}" get-printer-attributes.test |
        sed -n 's/.*pwg-raster-document-resolution-supported ([^)]*) = //p')
    else
      offered=$(ipptool -tv "${URI[$name]}" get-printer-attributes.test |
        sed -n 's/.*urf-supported ([^)]*) = .*RS\([0-9-]*\).*/\1/p' | tr - ,)
    fi
    offered=${offered//dpi/}
    [[ ",$offered," = *",$dpi,"* ]] || fail "$name offers $offered dpi, not $dpi"
  done <<EOF
PWG|3|PWG raster, 300 dpi, Letter|pwg|300x300 dpi, 2550x3300, na_letter_8.5x11in, one-sided, inked|$DATA
PWG|2|PWG raster, 300 dpi, A4|pwg|300x300 dpi, 2480x3507, iso_a4_210x297mm, one-sided, inked|$DATA --pages 2-3 --media A4
PWG|2|PWG raster, 300 dpi, Letter|pwg|300x300 dpi, 2550x3300, na_letter_8.5x11in, one-sided, inked|$DATA/PRINTED-2027-01-01-0800.pdf
URF|3|Apple raster, 600 dpi, Letter|urf|600x600 dpi, 5100x6600, na_letter_8.5x11in, one-sided, inked|$DATA --sides one
URF|3|Apple raster, 600 dpi, Letter, two-sided|urf|600x600 dpi, 5100x6600, na_letter_8.5x11in, two-sided, inked|$DATA --sides two
EOF

  # What a printer does not offer is refused before anything is sent; a printer
  # that takes none of the three is told with what it takes.
  while IFS='|' read -r status expected words; do
    # shellcheck disable=SC2086
    print_run $words
    expect "$status" "$expected"
  done <<EOF
1|trainrec print: --copies 2: ${URI[PWG]} makes one copy a job|$DATA --copies 2 -d ${URI[PWG]}
1|trainrec print: --copies 1000: ${URI[PDF]} makes at most 999 copies a job|$DATA --copies 1000 -d ${URI[PDF]}
1|trainrec print: --sides two: ${URI[PWG]} prints on one side only|$DATA --sides two -d ${URI[PWG]}
1|trainrec print: --media A5: ${URI[PWG]} offers Letter, Legal, A4, Env10, EnvDL|$DATA --media A5 -d ${URI[PWG]}
1|trainrec print: ${URI[JPEG]} takes none of PDF, PWG raster and Apple raster: it takes image/jpeg|$DATA -d ${URI[JPEG]}
EOF
  [ -z "$(ls "$IPP/spool-JPEG")" ] || fail "a job was sent to JPEG"

  # A printer whose print command fails aborts the job: told as such. A job that
  # stays as it is for the --timeout is left to the printer, and said so.
  print_run "$DATA" -d "${URI[FAILING]}"
  expect 1 "trainrec print: ${URI[FAILING]} aborted job $JOB: the fuser is cold (aborted-by-system)"
  touch "$IPP/hold-1"
  print_run "$DATA" --timeout 1 -d "${URI[SLOW]}"
  expect 0 "trainrec: 3 pages sent to ${URI[SLOW]} as job $JOB (PWG raster, 300 dpi, Letter)
trainrec print: job $JOB is left to ${URI[SLOW]}, still printing after 1 s without a change: Job printing. (job-printing)"
  rm "$IPP/hold-1"

  # Ctrl+C on the terminal (in the foreground, as a shell starts it: the pane
  # starts programs in the background, where Ctrl+C is ignored) in the middle of
  # the send: the job is cancelled at the printer, never printed from a cut
  # document.
  cat >"$PROGRAMS/sending" <<SCRIPT
#!/bin/bash
export CUPS_SERVER=$CUPS_SERVER CUPS_SERVERROOT=$CUPS_SERVERROOT HOME=$HOME
exec env --default-signal=INT "$PROGRAMS/trainrec" print "$DATA/long" --yes -d "${URI[PWG]}"
SCRIPT
  chmod +x "$PROGRAMS/sending"
  # Waits until job N's raster is arriving at PWG.
  wait_arriving() {
    local i
    for ((i = 0; i < 200; i++)); do
      [ -s "$(ipp_spooled PWG "$1" pwg)" ] && return 0
      sleep 0.05
    done
    fail "job $1 never came to PWG"
  }
  job=$(($(ls "$IPP/spool-PWG" | grep -c '\.pwg$') + 1))
  e2e_start sending
  wait_arriving "$job"
  e2e_keys C-c
  e2e_wait_exit
  [ "$(e2e_status)" = 130 ] || e2e_fail "status $(e2e_status) after Ctrl+C"
  [ "$(cat "$RUN/stderr")" = "trainrec print: stopped by Ctrl+C; job $job is cancelled at ${URI[PWG]}" ] ||
    e2e_fail "after Ctrl+C: $(cat "$RUN/stderr")"
  [ "$(job_attr "${URI[PWG]}" "$job" job-state)" = canceled ] ||
    fail "job $job is $(job_attr "${URI[PWG]}" "$job" job-state) after Ctrl+C"

  # SIGTERM while the job is followed: it was printing, it is cancelled.
  job=2  # the second at SLOW
  touch "$IPP/hold-$job"
  "$PROGRAMS/trainrec" print "$DATA" -d "${URI[SLOW]}" <"$E2E_TMP/no-terminal" >"$E2E_TMP/out" 2>&1 &
  printing=$!
  for ((i = 0; i < 200; i++)); do
    [ "$(job_attr "${URI[SLOW]}" "$job" job-state)" = processing ] && break
    sleep 0.05
  done
  kill -TERM "$printing"
  wait "$printing"
  STATUS=$? OUT=$(cat "$E2E_TMP/out")
  expect 143 "trainrec print: stopped by SIGTERM; job $job is cancelled at ${URI[SLOW]}"
  # (The printer ends a job it prints once its print command has stopped.)
  rm "$IPP/hold-$job"
  for ((i = 0; i < 200; i++)); do
    state=$(job_attr "${URI[SLOW]}" "$job" job-state)
    [ "$state" = processing ] || break
    sleep 0.05
  done
  [ "$state" = canceled ] || fail "job $job is $state after SIGTERM"

  # A printer that freezes, before the connection and in the middle of a job:
  # given up after --timeout seconds of silence (and as long again for the
  # cancel that it cannot take either).
  kill -STOP "${PID[PDF]}"
  start=$SECONDS
  print_run "$DATA" --timeout 2 -d "${URI[PDF]}"
  expect 1 "trainrec print: ${URI[PDF]}: no printer answers there (nothing for 2 s): see that it is on and the address is right"
  kill -CONT "${PID[PDF]}"
  cp "$E2E_TMP/same.pdf" "$E2E_TMP/big.pdf"
  truncate -s +64M "$E2E_TMP/big.pdf"  # past every socket buffer between the two
  rm -f "$IPP/spool-PDF"/*
  trainrec print "$E2E_TMP/big.pdf" --timeout 2 -d "${URI[PDF]}" >"$E2E_TMP/out" 2>&1 &
  printing=$!
  for ((i = 0; i < 500; i++)); do
    ls "$IPP/spool-PDF" | grep -q '\.pdf$' && break
    sleep 0.01
  done
  kill -STOP "${PID[PDF]}"
  wait "$printing"
  STATUS=$? OUT=$(cat "$E2E_TMP/out")
  kill -CONT "${PID[PDF]}"
  job=$(echo "$OUT" | sed -n 's/.* did not take job \([0-9]*\): .*/\1/p')
  expect 1 "trainrec print: ${URI[PDF]} did not take job $job: nothing came from the printer for 2 s; the job could not be cancelled either"
  [ $((SECONDS - start)) -lt 15 ] || fail "the frozen printer was given up after $((SECONDS - start)) s"
fi

# A printer that refuses the document once the job is made: the job is cancelled.
[ -f "$E2E_TMP/big.pdf" ] || { cp "$E2E_TMP/same.pdf" "$E2E_TMP/big.pdf" && truncate -s +64M "$E2E_TMP/big.pdf"; }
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
  rm -f "$IPP/spool-PDF"/*
  kill_mid_job "${URI[PDF]}" "${PID[PDF]}" "$IPP/spool-PDF" '\.pdf$'
  stop_printers
fi

# No print service at all.
stop_cupsd
print_run "$DATA"
expect 1 "trainrec print: no print service answers at 127.0.0.1:$PORT: start CUPS, or give a printer with -d ipp://HOST/ipp/print"
print_run "$DATA" -d "ipp://127.0.0.1:$PORT/ipp/print"
expect 1 "trainrec print: ipp://127.0.0.1:$PORT/ipp/print: no printer answers there (Service Unavailable): see that it is on and the address is right"
echo "PASS"
