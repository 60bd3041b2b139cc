#!/usr/bin/env bash
# speed_tricks.sh over a small tree: it names, by file and line, every speed
# construct outside the functions of the table of speed tricks, and passes the
# tree once they are gone.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 2
mkdir -p platform framework records reports/activity tests

cat >CONTRIBUTING.md <<'SRC'
| file | function | what |
|---|---|---|
| `records/fast.cpp` | `quick` | four at a time |
| `records/files.cpp` | `RandomFile::open` | mapped |
SRC
cat >records/fast.cpp <<'SRC'
#include <tmmintrin.h>

namespace records {

__attribute__((target("ssse3"))) int quick(const char* p) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  __builtin_prefetch(p);
  return _mm_cvtsi128_si32(_mm_setzero_si128());
}

int slow(const char* p) {
  __builtin_prefetch(p);
  return __builtin_cpu_supports("ssse3") ? quick(p) : 0;
}

}  // namespace records
SRC
cat >records/files.cpp <<'SRC'
bool RandomFile::open(int fd) {
  return mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, fd, 0) != nullptr;
}
void RandomFile::close() { madvise(data_, size_, MADV_HUGEPAGE); }
SRC
cat >reports/activity/bylevel.cpp <<'SRC'
void add_group(float* sums) {
  for (int slot = 1; slot <= 12; ++slot)
#pragma GCC unroll 14
    for (int j = 0; j < 14; ++j) sums[j] += 1.0f;
}
SRC
printf '#include <immintrin.h>\nint plain() { return 0; }\n' >framework/printout.cpp
printf '#pragma GCC optimize("O3")\n__attribute__((target("avx2"))) int wide() { return 0; }\n' \
  >platform/keys.cpp
printf 'void cut() { mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, 3, 0); }\n' >tests/any_test.cpp

expected='framework/printout.cpp:1: outside the functions: #include <immintrin.h>
platform/keys.cpp:1: outside the functions: #pragma GCC optimize("O3")
platform/keys.cpp:2: in wide: __attribute__((target("avx2"))) int wide() { return 0; }
records/fast.cpp:12: in slow: __builtin_prefetch(p);
records/fast.cpp:13: in slow: return __builtin_cpu_supports("ssse3") ? quick(p) : 0;
records/files.cpp:4: in RandomFile::close: void RandomFile::close() { madvise(data_, size_, MADV_HUGEPAGE); }
reports/activity/bylevel.cpp:3: in add_group: #pragma GCC unroll 14
speed_tricks: speed code outside the speed tricks of CONTRIBUTING.md'
got=$(bash "$here/speed_tricks.sh" "$tree")
status=$?
if [ "$got" != "$expected" ] || [ "$status" -ne 1 ]; then
  echo "speed_tricks.sh said (status $status):"
  echo "$got"
  echo "expected (status 1):"
  echo "$expected"
  exit 1
fi

# The same tree with the stray pieces taken out passes.
sed -i '/unroll/d' reports/activity/bylevel.cpp
sed -i '/madvise/d' records/files.cpp
sed -i -e '12d' -e '13s/.*/  return 0;/' records/fast.cpp  # the prefetch and the check in slow
printf 'int plain() { return 0; }\n' >framework/printout.cpp
printf 'int wide() { return 0; }\n' >platform/keys.cpp
got=$(bash "$here/speed_tricks.sh" "$tree")
status=$?
if [ "$status" -ne 0 ]; then
  echo "speed_tricks.sh failed a tree without stray speed code (status $status):"
  echo "$got"
  exit 1
fi
echo "speed_tricks_test: passed"
