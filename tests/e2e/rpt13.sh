#!/bin/bash
# Report 13 from the menu on a real terminal: the first start hands over to SORTER,
# SORTER starts the report again, the teams go to PRINTER.TXT with the menu's date,
# and "N" goes back to the menu with the work files and the sort request gone and
# no department file changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT13 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 12 >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_type 13
e2e_type 031585
e2e_wait_text "DATA CORRECT (Y/N)"
e2e_type Y
e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"

printout="$DATA/PRINTER.TXT"
[ -f "$printout" ] || e2e_fail "nothing printed"
[ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "HDRREC.DAT was not deleted"
[ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "SORTPARM.DAT was left"
title=$(printf '%13s%-24s%22s%s' '' 'SPECIAL TEAM ASSIGNMENTS' '' '03-15-85  PAGE    1')
head -2 "$printout" | tail -1 | grep -qaF "$title" || e2e_fail "the second line is not the title: $(head -2 "$printout")"
# A page heading for every team and a count at its end; the counts add up to the
# member lines, among them assigned members without the certification and
# certified members who are not assigned.
teams=$(grep -ac '^             TEAM [ 1][0-9] - ' "$printout")
footers=$(grep -ac ' TEAM MEMBERS\?'$'\r''$' "$printout")
[ "$teams" -gt 1 ] && [ "$teams" = "$footers" ] || e2e_fail "$teams teams and $footers counts"
members=$(grep -a ' TEAM MEMBERS\?'$'\r''$' "$printout" | awk '{ n += $1 } END { print n }')
lines=$(grep -a '^     \(NC\|\*\*\|  \) [A-Z]' "$printout" | grep -vc 'HOME TELEPHONE')
[ "$members" = "$lines" ] || e2e_fail "the counts add up to $members for $lines member lines"
grep -qa '^     NC ' "$printout" || e2e_fail "no member marked NC"
grep -qa '^     \*\* ' "$printout" || e2e_fail "no member marked **"

printed=$(wc -c <"$printout")
e2e_type N
e2e_wait_text "$MENU"
tail -c 3 "$printout" | cmp -s - <(printf '\f\r\n') || e2e_fail "the report does not end with a form feed"
[ "$(wc -c <"$printout")" = $((printed + 3)) ] || e2e_fail "more than the form feed after the question"
e2e_check_gone WORKDETL.DAT WORKDETL.RDX SORTPARM.DAT
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "rpt13: ok"
