#!/usr/bin/env bash
# trainrec import on the largest department the index holds (32,767 members; make
# bench, or bash bench/import.sh from the repository root after building build/):
# the export of it to SQLite, the import of that export unchanged ("nothing to
# change"), and the import of the export with 1,000 fields changed (400
# certification dates, 400 hours values, 200 rates), each the best of RUNS runs
# with its private memory (RssAnon). Target: each import at most twice the time of
# the export in the same run, and under 256 MB.
set -euo pipefail

cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
runs=${RUNS:-3}
members=32767
for tool in trainrec private_peak; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/trainrec" demo "$dir/d" --members "$members" >/dev/null

# best NAME SETUP COMMAND...: runs SETUP (untimed) then COMMAND, RUNS times; sets
# best_s and best_mb to the best time and its private memory, said to the output.
best() {
  local setup=$1
  shift
  best_s= best_mb=
  local s mb
  for ((i = 0; i < runs; i++)); do
    eval "$setup"
    read -r s mb < <("$bin/private_peak" "$dir/said" "$@")
    if [ -z "$best_s" ] || awk -v m="$s" -v c="$best_s" 'BEGIN { exit !(m < c) }'; then
      best_s=$s best_mb=$mb
    fi
  done
  said=$(cat "$dir/said")
}

best "rm -f $dir/x.sqlite" "$bin/trainrec" export "$dir/d" -o "$dir/x.sqlite"
export_s=$best_s export_mb=$best_mb

best ":" "$bin/trainrec" import "$dir/x.sqlite" "$dir/d"
[ "$said" = "trainrec: nothing to change" ] || { echo "bench: the unchanged import said: $said" >&2; exit 1; }
unchanged_s=$best_s unchanged_mb=$best_mb

cp "$dir/x.sqlite" "$dir/x1000.sqlite"
sqlite3 "$dir/x1000.sqlite" "
  UPDATE members SET cert_expires = '031586' WHERE record IN
    (SELECT record FROM members WHERE record % 80 = 1 AND cert_expires <> '031586' LIMIT 400);
  UPDATE activity SET hours = hours + 0.1 WHERE rowid IN
    (SELECT rowid FROM activity WHERE rowid % 2000 = 1 AND hours < 99 LIMIT 400);
  UPDATE rates SET rate = rate + 1 WHERE rowid IN
    (SELECT rowid FROM rates WHERE rowid % 1900 = 1 LIMIT 200);"
best "rm -rf $dir/d1000 && cp -r $dir/d $dir/d1000" \
  "$bin/trainrec" import "$dir/x1000.sqlite" "$dir/d1000"
case $said in
  "trainrec: 400 members changed, 400 hours values changed, 200 rates changed; "*) ;;
  *) echo "bench: the import of 1,000 fields said: $said" >&2; exit 1 ;;
esac
changed_s=$best_s changed_mb=$best_mb

echo
echo "import: $members members, best of $runs runs (target: at most 2.00 x the export, under 256 MB)"
printf '%-26s %8s %8s %11s\n' "" "s" "x export" "private MB"
row() { printf '%-26s %8s %8s %11s\n' "$1" "$2" "$(awk -v a="$2" -v b="$export_s" 'BEGIN { printf "%.2f", a / b }')" "$3"; }
row "export to SQLite" "$export_s" "$export_mb"
row "import, unchanged" "$unchanged_s" "$unchanged_mb"
row "import, 1,000 fields" "$changed_s" "$changed_mb"
