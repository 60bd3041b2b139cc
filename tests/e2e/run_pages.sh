#!/bin/bash
# trainrec run on a printout that holds earlier pages: when the suite ends it
# tells which pages this run printed and writes exactly those as a PDF beside
# PRINTER.TXT, with a bookmark for each report run named by its title, its date
# and when it was printed; a run that prints nothing writes none; a PRINTER.TXT
# removed during a run counts from its new start. trainrec pages goes through
# PAGER on a terminal.
source "$(dirname "$0")/lib/tmux.bash"
e2e_init "$1" HRMENU RPT01 RPT07 MAINSEL trainrec

"$PROGRAMS/trainrec" demo "$DATA" --members 60 >/dev/null || e2e_fail "trainrec demo failed"
printf '\r\nEARLIER PAGE\r\n\f\r\n' >"$DATA/PRINTER.TXT"
data=$(cd "$DATA" && pwd -P)
e2e_trainrec_runner runner

# The titles of a PDF's outline entries, in order (libharu writes them as
# UTF-16 in hexadecimal; these are ASCII).
outline_titles() {
  LC_ALL=C awk 'BEGIN { RS = "endobj" } /\/Parent/ && /\/Title <FEFF/' "$1" |
    grep -ao '/Title <FEFF[0-9A-F]*>' | sed 's/^\/Title <FEFF//; s/>$//' |
    while read -r hex; do printf "$(echo "$hex" | sed 's/..\(..\)/\\x\1/g')\n"; done
}
# The titles without the time each run was printed, which every title must end in.
untimed() {
  while read -r title; do
    [[ "$title" =~ ^(.*)"  (printed "20[0-9][0-9]-[01][0-9]-[0-3][0-9]" "[0-2][0-9]:[0-5][0-9]")"$ ]] ||
      e2e_fail "no time printed in the bookmark: $title"
    echo "${BASH_REMATCH[1]}"
  done
}
pages_of() { "$PROGRAMS/trainrec" pages "$DATA" | grep -c '^---- page '; }
run_pdfs() { ls "$DATA" | grep -c '^PRINTED-.*\.pdf$'; }
MENU="T R A I N I N G   R E P O R T S"
print_report() {
  e2e_choose_report "$1" 031585
  e2e_wait_text "PRINT ANOTHER REPORT (Y/N)"
  e2e_type N
  e2e_wait_text "$MENU"
}

# What a killed writer of a run's PDF left beside it a day ago goes with the next
# run's PDF; one too young to tell from a writer at work, and the names a person
# might use there, stay.
gone=.PRINTED-2026-01-01-0000.pdf.trainrec-abc123
live=.PRINTED-2026-01-01-0000.pdf.trainrec-abc125
young=.PRINTED-2026-01-01-0000-2.pdf.trainrec-abc124
notes=.PRINTED-2026-01-01-0000.pdf.trainrec-Notes1
kept=(.PRINTED-2026-01-01-0000.pdf.abc123 .PRINTED-2026-01-01-0000.pdf.backup "$live" "$young")
for name in "$gone" "${kept[@]}"; do printf 'half' >"$DATA/$name"; done
mkdir -p "$DATA/$notes/sub" && printf 'n\n' >"$DATA/$notes/sub/notes.txt"
kept+=("$notes/sub/notes.txt")
for name in "$gone" "${kept[@]:0:3}" "$notes/sub/notes.txt" "$notes/sub" "$notes"; do
  touch -d '2 days ago' "$DATA/$name"
done
exec {writer}<"$DATA/$live"
flock -n "$writer" || e2e_fail "cannot lock $live"  # a live writer holds it

# Two reports: the PDF holds their pages and no earlier one.
e2e_start runner
e2e_wait_text "$MENU"
print_report 1
print_report 7
e2e_leave_suite
total=$(pages_of)
printed=$((total - 1))
pdf=$(ls "$DATA"/PRINTED-*.pdf 2>/dev/null)
[ "$(run_pdfs)" = 1 ] || e2e_fail "no PDF of the run: $(ls "$DATA")"
[ ! -e "$DATA/$gone" ] || e2e_fail "a leftover of a run's PDF stays"
for name in "${kept[@]}"; do [ -e "$DATA/$name" ] || e2e_fail "$name was removed"; done
exec {writer}<&-
expected="trainrec: this run printed $printed pages, pages 2-$total of $data/PRINTER.TXT; they are in $data/$(basename "$pdf") (trainrec pages $data --last $printed shows them here)
trainrec: to print them: trainrec print $data/$(basename "$pdf")"
[ "$(cat "$RUN/stderr")" = "$expected" ] || e2e_fail "stderr holds: $(cat "$RUN/stderr")"
"$PROGRAMS/trainrec" pdf "$DATA" >/dev/null || e2e_fail "trainrec pdf failed"
cmp -s <(pdftotext -layout "$pdf" -) <(pdftotext -layout -f 2 -l "$total" "$DATA/PRINTER.pdf" -) ||
  e2e_fail "the run's PDF does not hold pages 2-$total"
[ "$(outline_titles "$pdf" | untimed)" = "$(printf 'NAME AND ADDRESS LIST  03-15-85\nCHECK LIST - MANUAL  03-15-85')" ] ||
  e2e_fail "the bookmarks are: $(outline_titles "$pdf")"
pdfinfo "$pdf" | grep -qF "Title:           Printed pages 2-$total of $data" ||
  e2e_fail "the PDF's title: $(pdfinfo "$pdf" | grep Title)"

# Nothing printed: no PDF.
e2e_start runner
e2e_wait_text "$MENU"
e2e_leave_suite
[ "$(cat "$RUN/stderr")" = "trainrec: this run printed nothing; reports print to $data/PRINTER.TXT" ] ||
  e2e_fail "stderr holds: $(cat "$RUN/stderr")"
[ "$(run_pdfs)" = 1 ] || e2e_fail "a PDF of a run that printed nothing: $(ls "$DATA")"

# PRINTER.TXT removed during the run: the new file's pages, from its start.
e2e_start runner
e2e_wait_text "$MENU"
print_report 1
rm "$DATA/PRINTER.TXT"
print_report 7
e2e_leave_suite
[ "$(run_pdfs)" = 2 ] || e2e_fail "no second PDF: $(ls "$DATA")"
grep -qF "trainrec: this run printed 1 page, page 1 of $data/PRINTER.TXT; they are in" "$RUN/stderr" ||
  e2e_fail "stderr holds: $(cat "$RUN/stderr")"
pdf=$(ls -t "$DATA"/PRINTED-*.pdf | head -1)
[ "$(outline_titles "$pdf" | untimed)" = "CHECK LIST - MANUAL  03-15-85" ] ||
  e2e_fail "the bookmarks are: $(outline_titles "$pdf")"

# trainrec pages on a terminal goes through the pager.
cat >"$PROGRAMS/pager" <<SCRIPT
#!/bin/bash
PAGER="sed 's/^/PAGED /' >$E2E_TMP/paged" exec "$PROGRAMS/trainrec" pages "$DATA"
SCRIPT
chmod +x "$PROGRAMS/pager"
e2e_start pager
e2e_wait_exit
[ "$(head -1 "$E2E_TMP/paged")" = "PAGED ---- page 1 ----" ] || e2e_fail "the pager got: $(head -3 "$E2E_TMP/paged")"
echo "run_pages: ok"
