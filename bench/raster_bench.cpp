// raster_bench: the last N pages of DIR/PRINTER.TXT made into PWG raster in
// grey at 300 dpi on Letter, as trainrec print makes it for a printer that takes
// no PDF (the PDFs of 64 pages at a time, each page rendered and written on), the
// bytes counted and thrown away. Prints the best and the median of the runs in
// milliseconds a page, and the bytes of one raster.
// usage: raster_bench DIR N [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/printout/printout.h"
#include "tools/raster/raster.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || std::atol(argv[2]) < 1) {
    std::fprintf(stderr, "usage: raster_bench DIR N [RUNS]\n");
    return 2;
  }
  const std::filesystem::path input = trainrec::printout_path(argv[1]);
  const long pages = std::atol(argv[2]);
  const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
  trainrec::PageChoice last;
  last.last = pages;
  trainrec::ChosenPages chosen;
  if (std::string error = trainrec::choose_pages(input, last, chosen); !error.empty()) {
    std::fprintf(stderr, "raster_bench: %s\n", error.c_str());
    return 1;
  }
  const raster::Form form{raster::Kind::PWG, 300, 300, "sgray_8"};
  const raster::Media letter = *raster::find_media("na_letter_8.5x11in");
  std::vector<double> ms;
  std::size_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    raster::Stream stream(form, letter, false, chosen.range.count,
                          [&](const unsigned char*, std::size_t n) {
                            bytes += n;
                            return true;
                          });
    const std::string error = trainrec::pdf_parts(
        chosen.file, 0, chosen.scan, static_cast<std::size_t>(chosen.range.first - 1),
        static_cast<std::size_t>(chosen.range.count), input, chosen.range.first,
        [&](const std::string& pdf) { return stream.add(pdf); }, 64);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!error.empty() || stream.written() != chosen.range.count) {
      std::fprintf(stderr, "raster_bench: %s\n", error.empty() ? "pages left out" : error.c_str());
      return 1;
    }
    ms.push_back(took.count() / static_cast<double>(chosen.range.count));
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.1f %.1f %zu\n", ms.front(), ms[ms.size() / 2], bytes);
  return 0;
}
