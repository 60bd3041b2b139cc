// sorted_check: times the printing phase's test of its work file (whole records
// in ascending byte order) against a plain read of the same file.
// usage: sorted_check DIR LENGTH [RUNS]
//
// DIR holds WORKDETL.DAT of LENGTH-byte records, sorted (bench/sorter.sh leaves
// one). Prints the median milliseconds of each and their ratio (target: 2.00 or
// less: the check maps the file and compares each record with the one before;
// 2.8 ms against a read's 1.6 ms on a million records of 40 bytes).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/sortreq.h"

namespace {

double ms_of(void (*work)(std::size_t), std::size_t length) {
  const auto start = std::chrono::steady_clock::now();
  work(length);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

volatile unsigned char sink;

void check(std::size_t length) {
  if (!records::work_file_sorted(records::WorkFile::WORKDETL_DAT, length)) {
    std::fprintf(stderr, "sorted_check: WORKDETL.DAT is not sorted records of %zu\n", length);
    std::exit(1);
  }
}

// The file read in pieces of 256 KB, the last byte of each looked at.
void plain_read(std::size_t length) {
  int fd = ::open("WORKDETL.DAT", O_RDONLY | O_CLOEXEC);
  std::string piece(std::max<std::size_t>(1, (1 << 18) / length) * length, '\0');
  for (ssize_t n; (n = ::read(fd, piece.data(), piece.size())) > 0;) sink = piece[n - 1];
  ::close(fd);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sorted_check DIR LENGTH [RUNS]\n");
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  const std::size_t length = std::strtoul(argv[2], nullptr, 10);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::vector<double> checked, read;
  plain_read(length);  // the file in the page cache for both
  for (int i = 0; i < runs; ++i) {
    checked.push_back(ms_of(check, length));
    read.push_back(ms_of(plain_read, length));
  }
  const double c = median(checked), r = median(read);
  std::printf("%-26s %10.1f\n", "plain read", r);
  std::printf("%-26s %10.1f   ratio %.2f (target: 2.00 or less)\n", "check of the sorted file", c,
              c / r);
  return 0;
}
