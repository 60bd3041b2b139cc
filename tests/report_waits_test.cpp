// What every report does around its run, through the shared run pieces: "PLEASE
// WAIT" is on the terminal before the work starts, and keys typed while a report
// prints are dropped before its closing question. Every report is in the table;
// a report that lands later gets a line.
#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "reports/programs.h"

namespace {

struct Report {
  const char* name;
  void (*program)(framework::Console&);
  const char* entry;  // the keys of its entry screen up to the run
};

// The reports that print in one phase; the two-phase ones print through the same
// pieces after SORTER (their end-to-end runs show it).
const Report REPORTS[] = {
    {"RPT01", programs::rpt01, ""},    {"RPT03", programs::rpt03, ""},
    {"RPT07", programs::rpt07, ""},    {"RPT11", programs::rpt11, ""},
    {"RPT12", programs::rpt12, "Y"},   {"RPT15", programs::rpt15, "02"},
    {"RPT19", programs::rpt19, "03Y"}, {"RPT20", programs::rpt20, "03Y"},
    {"RPT21", programs::rpt21, "03"},  {"RPT22", programs::rpt22, "03"},
    {"RPT23", programs::rpt23, "Y"},   {"RPT24", programs::rpt24, "Y"},
    {"RPT25", programs::rpt25, ""},    {"RPT26", programs::rpt26, ""},
};

// A printer that notes what the terminal showed (the screen at its last refresh)
// on row 12 when the first printed byte came.
class WatchingPrinter : public platform::MemoryPrinter {
 public:
  explicit WatchingPrinter(const platform::ScriptedScreen& screen) : screen_(screen) {}
  bool write(std::string_view bytes) override {
    if (!seen_) row12 = screen_.shown_row(12);
    seen_ = true;
    return MemoryPrinter::write(bytes);
  }
  std::string row12;

 private:
  const platform::ScriptedScreen& screen_;
  bool seen_ = false;
};

struct Outcome {
  std::string next;     // the program started at the end
  std::string printed;  // every byte printed
  std::string row12;    // the terminal's row 12 at the first printed byte
};

// One run of the report over the fixture department: its entry keys, then
// ahead (typed while it works, before the closing question), then "N" and F1,
// which lead back to the menu from every report.
Outcome run(const Report& report, std::string_view ahead) {
  kit::write_department(".", activity_fixture::department());
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  WatchingPrinter printer(screen);
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};
  keys.type(report.entry);
  keys.type_ahead(ahead);
  keys.type("N\x01");
  Outcome r;
  try {
    report.program(con);
    r.next = "(returned)";
  } catch (const framework::ProgramEnded& ended) {
    r.next = ended.next;
  }
  r.printed = printer.bytes();
  r.row12 = printer.row12;
  return r;
}

TEST(ReportWaits, PleaseWaitIsOnTheTerminalBeforeTheWorkStarts) {
  for (const Report& report : REPORTS) {
    kit::ScratchDir dir;
    Outcome r = run(report, "");
    EXPECT_EQ(r.next, "HRMENU") << report.name;
    EXPECT_EQ(r.row12.substr(35, 11), "PLEASE WAIT") << report.name << ": [" << r.row12 << "]";
  }
}

TEST(ReportWaits, KeysTypedDuringTheRunDoNotAnswerTheClosingQuestion) {
  for (const Report& report : REPORTS) {
    kit::ScratchDir dir;
    Outcome once = run(report, "");
    ASSERT_FALSE(once.printed.empty()) << report.name;
    // "Y" would print the report a second time, "N" end it; both are dropped, so
    // the "N" typed after the question answers it.
    for (const char* ahead : {"Y", "YY", "NY", "\r"}) {
      Outcome r = run(report, ahead);
      EXPECT_EQ(r.next, "HRMENU") << report.name << " " << ahead;
      EXPECT_EQ(r.printed, once.printed) << report.name << " " << ahead;
    }
  }
}

}  // namespace
