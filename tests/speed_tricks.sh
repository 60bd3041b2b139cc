#!/usr/bin/env bash
# The speed tricks, held to their places. The constructs that tie code to one
# compiler, one processor or one way of reaching memory (__builtin_prefetch,
# #pragma GCC, the vector intrinsics _mm_* and their headers <immintrin.h> and
# <tmmintrin.h>, __attribute__((target ...)), the processor check
# __builtin_cpu_supports, mmap, madvise, MAP_HUGETLB) stand
# only inside the functions of the table of speed tricks in CONTRIBUTING.md (a
# row: | `file` | `function` | ...), and a header of intrinsics only in a file
# that holds one of them. The suite's own sources are read (platform, framework,
# records, reports, menu, outside, tools); the tests, fuzz targets and benchmarks
# are not. A function is known by its definition, which starts at column 1 and
# ends at a "}" in column 1. Prints every other place as file:line, and fails
# when there is one.
#
# usage: speed_tricks.sh SOURCE_ROOT
set -u
root=${1:?usage: speed_tricks.sh SOURCE_ROOT}
cd "$root" || exit 2
if [ ! -f CONTRIBUTING.md ]; then
  echo "speed_tricks: no CONTRIBUTING.md in $root"
  exit 2
fi

dirs=()
for d in platform framework records reports menu outside tools; do
  [ -d "$d" ] && dirs+=("$d")
done
sources=()
if [ ${#dirs[@]} -gt 0 ]; then
  while IFS= read -r f; do sources+=("$f"); done < <(
    find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) | sort)
fi

awk '
  # The table of CONTRIBUTING.md: the file and the function of each row.
  FNR == NR {
    if ($0 ~ /^\|[ ]*`[^`]+\.(cpp|h)`[ ]*\|[ ]*`[^`]+`[ ]*\|/) {
      split($0, cell, "|")
      f = cell[2]; n = cell[3]
      gsub(/[ `]/, "", f); gsub(/[ `]/, "", n)
      allowed[f, n] = 1
      trick_file[f] = 1
      ++tricks
    }
    next
  }
  FNR == 1 { function_name = "" }
  {
    line = $0
    # A definition begins at column 1 with the name before its first "(", an
    # attribute in front of it left aside; anything else there is not in one.
    if (line ~ /^[A-Za-z_~]/) {
      function_name = ""
      at = index(line, "__attribute__((")
      if (at > 0) {
        rest = substr(line, at)
        end = index(rest, ")) ")
        if (end > 0) line = substr(line, 1, at - 1) substr(rest, end + 3)
      }
      if (match(line, /[A-Za-z_][A-Za-z0-9_:~]*\(/)) function_name = substr(line, RSTART, RLENGTH - 1)
    }
    if ($0 ~ /__builtin_prefetch|__builtin_cpu_supports|#[ \t]*pragma[ \t]+GCC|_mm_|<immintrin\.h>|<tmmintrin\.h>|__attribute__[ \t]*\(\([ \t]*target|mmap|madvise|MAP_HUGETLB/) {
      if (function_name == "")
        ok = $0 ~ /^[ \t]*#[ \t]*include/ && (FILENAME in trick_file)
      else
        ok = (FILENAME, function_name) in allowed
      if (!ok) {
        text = $0
        sub(/^[ \t]+/, "", text)
        where = function_name == "" ? "outside the functions" : "in " function_name
        printf "%s:%d: %s: %s\n", FILENAME, FNR, where, text
        broken = 1
      }
    }
    if ($0 ~ /^}/) function_name = ""
  }
  END {
    if (tricks == 0) {
      print "speed_tricks: CONTRIBUTING.md has no table of speed tricks"
      exit 2
    }
    if (broken) {
      print "speed_tricks: speed code outside the speed tricks of CONTRIBUTING.md"
      exit 1
    }
    print "speed_tricks: speed code stands only in the speed tricks of CONTRIBUTING.md"
  }
' CONTRIBUTING.md "${sources[@]}"
