// printout_log: the log of runs for a printout made of COPIES copies of the
// printout RUN, one after the other, to standard output (bench/printout.sh): a run
// noted at the start of every copy, or with --every-page at the start of every
// page of every copy, as if each page were a report run of its own, the most
// runs a printout of that size can hold.
// usage: printout_log RUN COPIES [--every-page]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/run_log.h"

int main(int argc, char** argv) {
  const bool every_page = argc == 4 && std::string(argv[3]) == "--every-page";
  if ((argc != 3 && !every_page) || std::atol(argv[2]) < 1) {
    std::fprintf(stderr, "usage: printout_log RUN COPIES [--every-page]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string run = read.str();
  const long copies = std::atol(argv[2]);
  // Where the pages of a copy begin, each with its line after where it begins.
  struct Page {
    std::size_t at;
    std::string rest;
  };
  std::vector<Page> pages;
  const std::string fields =
      platform::run_line_fields({"RPT19", "03-15-85", {.month = "03", .all_members = true}}, 0);
  for (std::size_t at = 0; at < run.size();) {
    const std::size_t checked = std::min(platform::RUN_CHECKED, run.size() - at);
    char start[platform::RUN_LINE_START];
    const std::size_t length = platform::format_run_start(
        start, 0, checked, platform::run_check(std::string_view(run).substr(at, checked)));
    const std::string line(start, length);
    pages.push_back({at, line.substr(line.find('\t')) + fields});
    const std::size_t feed = run.find("\f\r\n", at);
    if (feed == std::string::npos || !every_page) break;
    at = feed + 3;
  }
  for (long copy = 0; copy < copies; ++copy)
    for (const Page& page : pages) std::cout << "at=" << copy * run.size() + page.at << page.rest;
  return std::cout.good() ? 0 : 1;
}
