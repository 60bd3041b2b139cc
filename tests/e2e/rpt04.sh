#!/bin/bash
# Report 4 from the menu on a real terminal: the key file goes through SORTER and
# the seniority list comes back printed in the order of the stored seniority
# numbers; "N" returns to the menu with the key file and the sort request gone and
# no department file changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT04 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)
# The listed members in the order of seniority number, then record number.
fold -w 510 "$DATA/DATA01.DAT" | awk '{ if (substr($0, 496, 1) != "D")
  printf "%s%06d %s\n", substr($0, 506, 3), NR, substr($0, 6, 20) }' |
  LC_ALL=C sort | cut -c11- >"$E2E_TMP/expected"
listed=$(wc -l <"$E2E_TMP/expected")
[ "$listed" -gt 51 ] || e2e_fail "the demo department lists only $listed members"

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_choose_report 4 031585
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
[ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "SORTPARM.DAT was not deleted"
title=$(printf '%31s%-14s%14s%s' '' 'SENIORITY LIST' '' '03-15-85  PAGE    1')
head -2 "$printout" | grep -qaF "$title" || e2e_fail "no title line with the date: $(head -2 "$printout")"
# 51 members a page; a page is begun after every 51st member.
pages=$(grep -ac 'SENIORITY LIST' "$printout")
[ "$pages" = $((listed / 51 + 1)) ] || e2e_fail "$pages pages for $listed members"
grep -aE '^.{21}[0-9]{2}-[0-9]{2}-[0-9]{2} ' "$printout" | cut -c1-20 >"$E2E_TMP/printed"
cmp -s "$E2E_TMP/expected" "$E2E_TMP/printed" ||
  e2e_fail "not in seniority order: $(diff "$E2E_TMP/expected" "$E2E_TMP/printed" | head -5)"
total=$(printf '%3s%4d - TOTAL\r' '' "$listed")
grep -qaF "$total" "$printout" || e2e_fail "no total line for $listed members"

e2e_type N
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the list does not end with a form feed"
[ ! -e "$DATA/DATA01.RDX" ] || e2e_fail "DATA01.RDX was not deleted"
[ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "SORTPARM.DAT is back"
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt04: ok"
