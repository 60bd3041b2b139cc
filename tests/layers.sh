#!/usr/bin/env bash
# The layers of the suite, held: platform < framework < records < reports/frame <
# the programs (a family of reports, the menu, the outside programs) < tools. A
# source may include its own layer and those below it; a program's folder may
# not include another's, but all of them share reports/frame and
# reports/programs.h. The tests, fuzz targets and benchmarks stand above all.
# Every target sees the whole source root, so only this check keeps an include
# from reaching upward. Prints every include that breaks the order, as
# file:line, and fails when there is one.
#
# usage: layers.sh SOURCE_ROOT
set -u
root=${1:?usage: layers.sh SOURCE_ROOT}
cd "$root" || exit 2

# The layer of a path from the root, as "rank group"; nothing for a path that is
# in no layer (the tests, a system header).
layer_of() {
  case $1 in
    platform/*) echo "0 platform" ;;
    framework/*) echo "1 framework" ;;
    records/*) echo "2 records" ;;
    reports/frame/*) echo "3 frame" ;;
    reports/programs.h) echo "4 shared" ;;
    reports/*/*)
      local family=${1#reports/}
      echo "4 reports/${family%%/*}"
      ;;
    menu/*) echo "4 menu" ;;
    outside/*) echo "4 outside" ;;
    tools/*) echo "5 tools" ;;
  esac
}

# A path without "." and "dir/.." steps.
normal_path() {
  local part out=()
  local IFS=/
  for part in $1; do
    case $part in
      "" | .) ;;
      ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  echo "${out[*]}"
}

broken=0
while IFS= read -r source; do
  source=${source#./}
  from=$(layer_of "$source")
  [ -n "$from" ] || continue
  from_rank=${from%% *} from_group=${from#* }
  while IFS=: read -r line included; do
    # Beside the including file first, then from the root, as the compiler looks.
    dir=${source%/*}
    if [ -e "$dir/$included" ]; then
      target=$(normal_path "$dir/$included")
    else
      target=$(normal_path "$included")
    fi
    to=$(layer_of "$target")
    [ -n "$to" ] || continue
    to_rank=${to%% *} to_group=${to#* }
    why=""
    if [ "$to_rank" -gt "$from_rank" ]; then
      why="reaches up from $from_group to $to_group"
    elif [ "$to_rank" -eq 4 ] && [ "$from_rank" -eq 4 ] && [ "$to_group" != shared ] &&
      [ "$to_group" != "$from_group" ]; then
      why="reaches across from $from_group to $to_group"
    fi
    if [ -n "$why" ]; then
      echo "$source:$line: #include \"$included\" $why"
      broken=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$source" |
    sed -E 's/^([0-9]+):[^"<]*["<]([^">]*)[">].*/\1:\2/')
done < <(find . \( -name build\* -o -name .git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) -print | sort)

if [ "$broken" -ne 0 ]; then
  echo "layers: includes that break the order above"
  exit 1
fi
echo "layers: every include keeps to its layer"
