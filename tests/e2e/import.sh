#!/bin/bash
# trainrec import, then the reports on a real terminal: a certification date
# changed in an SQLite export and imported shows in report 9 from the menu; a
# report that finds the journal of an import cut short reads nothing, says so on
# the bottom line and goes back to the menu.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 RPT09 SORTER MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
export_file="$RUN/dept.sqlite"
"$PROGRAMS/trainrec" export "$DATA" -o "$export_file" >/dev/null || e2e_fail "export failed"
# A member not deleted whose certification falls outside 03/15/85 to 06/15/85.
read -r record name < <(sqlite3 -separator ' ' "$export_file" \
  "SELECT record, name FROM members WHERE deleted = 0 AND cert_level <> '' AND
   (cert_expires_iso IS NULL OR cert_expires_iso NOT BETWEEN '1985-03-15' AND '1985-06-15')
   LIMIT 1")
[ -n "$record" ] || e2e_fail "no member to change"
sqlite3 "$export_file" "UPDATE members SET cert_expires = '041085' WHERE record = $record"
said=$("$PROGRAMS/trainrec" import "$export_file" "$DATA" --dry-run) || e2e_fail "dry run: $said"
grep -qF ": cert_expires " <<<"$said" || e2e_fail "the dry run tells no change: $said"
said=$("$PROGRAMS/trainrec" import "$export_file" "$DATA") || e2e_fail "import: $said"
grep -q "^trainrec: 1 member changed; the files before are in .*/IMPORT.BAK/" <<<"$said" ||
  e2e_fail "import said: $said"
"$PROGRAMS/trainrec" check "$DATA" >/dev/null || e2e_fail "check does not pass after the import"
before=$(e2e_department)

MENU="T R A I N I N G   R E P O R T S"
e2e_start HRMENU
e2e_wait_text "$MENU"
e2e_choose_report 09 031585
e2e_wait_text "__/__/__    __/__/__"
e2e_print_range_list
printout="$DATA/PRINTER.TXT"
line=$(grep -aF "$name" "$printout") || e2e_fail "report 9 does not list $name"
grep -qF "04-10-85" <<<"$line" || e2e_fail "report 9 prints $line, not the new date"

# The journal of an import cut short: the report reads nothing.
lines=$(tr -cd '\n' <"$printout" | wc -c)
: >"$DATA/IMPORT.JNL"
e2e_choose_report 1 031585
e2e_wait_text "AN IMPORT WAS CUT SHORT - RUN TRAINREC CHECK - PRESS ANY KEY"
e2e_type x
e2e_wait_text "$MENU"
[ "$(tr -cd '\n' <"$printout" | wc -c)" = "$lines" ] || e2e_fail "the report printed"
rm "$DATA/IMPORT.JNL"
[ "$(e2e_department)" = "$before" ] || e2e_fail "a department file changed"

e2e_leave_suite
echo "import: ok"
