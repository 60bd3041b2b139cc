// activity_bench: times RPT21, RPT25, RPT19, RPT23, RPT20 and RPT24 in-process over a
// department.
// usage: activity_bench DIR [RUNS [PROGRAM]]
//
// Each run is a whole program run from its start-up: RPT21 is given the month 7,
// "N" and F1; RPT25 is given "N"; RPT19 the month 7 and RPT23 nothing before they
// list all members ("Y"), then "N" and F1. The screen and keyboard are the scripted ones,
// the printer counts the bytes and throws them away. Prints one line a program:
// its name, the best and the median wall-clock time of the runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console.h"
#include "platform/scripted.h"
#include "reports/programs.h"

namespace {

class NullPrinter : public platform::Printer {
 public:
  bool write(std::string_view bytes) override {
    count += bytes.size();
    return true;
  }
  std::size_t count = 0;
};

using Program = void (*)(framework::Console&);

// One run of the program; the time it took in milliseconds, or a negative value
// when it did not end by starting HRMENU.
double run_once(Program program, std::string_view keys, std::size_t& printed) {
  // The menu's hand-off file, which every run reads and deletes.
  std::ofstream("HDRREC.DAT", std::ios::binary) << "\"03\",\"15\",\"85\"\r\n";

  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keyboard;
  NullPrinter printer;
  platform::ScriptedStarter starter;
  keyboard.type(keys);
  framework::Console con{screen, keyboard, printer, starter};

  std::string next;
  const auto start = std::chrono::steady_clock::now();
  try {
    program(con);
  } catch (const framework::ProgramEnded& end) {
    next = end.next;
  } catch (const platform::KeysExhausted&) {
    next.clear();
  }
  const auto stop = std::chrono::steady_clock::now();
  printed = printer.count;
  if (next != "HRMENU") {
    std::fprintf(stderr, "activity_bench: the program stopped: %s\n", screen.row(24).c_str());
    return -1;
  }
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: activity_bench DIR [RUNS [PROGRAM]]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  std::error_code ec;
  std::filesystem::current_path(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "activity_bench: cannot enter %s\n", argv[1]);
    return 2;
  }

  // The programs by their names in programs::PROGRAMS, and the keys of a run.
  struct Bench {
    const char* name;
    std::string_view keys;
  } benches[] = {
      {"RPT21", "7\rN\x01"}, {"RPT25", "N"},         {"RPT19", "7\rYN\x01"},
      {"RPT23", "YN\x01"},   {"RPT20", "7\rYN\x01"}, {"RPT24", "YN\x01"},
  };
  const std::string_view only = argc > 3 ? argv[3] : "";
  for (const Bench& b : benches) {
    if (!only.empty() && only != b.name) continue;
    std::vector<double> times;
    std::size_t printed = 0;
    const Program program = programs::find_program(b.name)->run;
    run_once(program, b.keys, printed);  // once more first, to warm the page cache
    for (int i = 0; i < runs; ++i) {
      double ms = run_once(program, b.keys, printed);
      if (ms < 0) return 1;
      times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s %.3f %.3f %zu\n", b.name, times.front(), times[times.size() / 2], printed);
  }
  return 0;
}
