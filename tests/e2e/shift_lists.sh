#!/bin/bash
# Reports 2, 5 and 6 from the menu on a real terminal, one after the other: each
# writes its work file, SORTER sorts it and starts the report again, the list
# prints shift by shift with page numbers from 1 for every shift, "N" brings the
# menu back with the work file and the sort request gone and no department file
# changed.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT02 RPT05 RPT06 SORTER MAINSEL trainrec

# 125 members: the largest shift runs over a page in all three lists.
"$PROGRAMS/trainrec" demo "$DATA" --members 125 >/dev/null || e2e_fail "trainrec demo failed"
before=$(e2e_department)
# "shift count" for every shift, in the order the lists print them.
shifts=$(fold -w 510 "$DATA/DATA01.DAT" |
  awk '{ if (substr($0, 496, 1) != "D") c[substr($0, 169, 5)]++ }
       END { for (s in c) print s "|" c[s] }' | LC_ALL=C sort)
[ "$(echo "$shifts" | wc -l)" = 4 ] || e2e_fail "the demo department has shifts: $shifts"

MENU="T R A I N I N G   R E P O R T S"
printout="$DATA/PRINTER.TXT"
e2e_start HRMENU
e2e_wait_text "$MENU"

# One report from the menu to its question; leaves its printed bytes in $RUN/list.
print_report() {
  local number=$1 work=$2 offset=0
  [ -f "$printout" ] && offset=$(stat -c %s "$printout")
  e2e_choose_report "$number" 031585
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  [ ! -e "$DATA/HDRREC.DAT" ] || e2e_fail "report $number: HDRREC.DAT was not deleted"
  [ ! -e "$DATA/SORTPARM.DAT" ] || e2e_fail "report $number: SORTPARM.DAT was not deleted"
  [ -f "$DATA/$work" ] || e2e_fail "report $number: no sorted $work"
  e2e_type N
  e2e_wait_text "$MENU"
  [ ! -e "$DATA/$work" ] || e2e_fail "report $number: $work was not deleted"
  tail -c +$((offset + 1)) "$printout" >"$RUN/list"
  tail -c 3 "$RUN/list" | cmp -s - <(printf '\f\r\n') || e2e_fail "report $number: no final form feed"
}

# The titles of a list, each with its shift and page, against the shifts' sizes at
# per_page members a page; totals when the list has them.
check_pages() {
  local number=$1 per_page=$2 totals=$3 line shift count p expected="" total_lines=""
  while IFS='|' read -r shift count; do
    for ((p = 1; p <= count / per_page + 1; p++)); do expected+="$shift|$p"$'\n'; done
    total_lines+=$(printf '%8s%4d - TOTAL' '' "$count")$'\n'
  done <<<"$shifts"
  if [ "$number" = 02 ]; then  # the shift on the line under the title
    got=$(tr -d '\r' <"$RUN/list" | awk '/NAME AND ADDRESS LIST/ { p = $NF; getline; print substr($0, 10, 5) "|" p }')
  else
    got=$(tr -d '\r' <"$RUN/list" | awk '/LIST - SHIFT/ { print substr($0, 34, 5) "|" $NF }')
  fi
  [ "$got"$'\n' = "$expected" ] || e2e_fail "report $number pages:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
  got=$(tr -d '\r' <"$RUN/list" | grep -a -- '- TOTAL')
  if [ "$totals" = yes ]; then
    [ "$got"$'\n' = "$total_lines" ] || e2e_fail "report $number totals: $got"
  else
    [ -z "$got" ] || e2e_fail "report $number has total lines"
  fi
}

print_report 02 DATA01.RDX
check_pages 02 17 yes
print_report 05 WORKDETL.DAT
check_pages 05 50 no
print_report 06 WORKDETL.DAT
check_pages 06 51 yes
grep -aq '^          HIRE BACK LIST - SHIFT A                       DATE 03-15-85  PAGE   2'$'\r' "$RUN/list" ||
  e2e_fail "report 6 has no second page of shift A"

[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"
[ -z "$(cd "$DATA" && ls SORTPARM.DAT DATA01.RDX WORKDETL.* 2>/dev/null)" ] || e2e_fail "work files left"

e2e_leave_suite
echo "shift_lists: ok"
