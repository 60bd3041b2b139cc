// The page frame and the run of a report around its printing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/forms.h"
#include "framework/printout.h"
#include "harness.h"
#include "records/handoff.h"
#include "reports/frame/page.h"
#include "reports/frame/pieces.h"
#include "reports/frame/run.h"
#include "tools/kit/kit.h"

using namespace frame;
using records::ReportDate;

TEST(PageFrame, HeadingAndTotalLine) {
  Rig rig;
  framework::Printout out(rig.con);
  PageFrame frame;
  ReportDate date{"03", "15", "85"};
  start_page(out, frame, 21, "NAME AND ADDRESS LIST", date);
  frame.entries = 7;
  print_total_line(out, frame, 9);
  start_page(out, frame, 21, "NAME AND ADDRESS LIST", date);
  framework::flush_printer(rig.con);
  const std::string title =
      std::string(20, ' ') + "NAME AND ADDRESS LIST" + std::string(18, ' ') + "03-15-85  PAGE    ";
  EXPECT_EQ(rig.printer.bytes(), "\r\n" + title +
                                     "1\r\n\r\n"
                                     "\r\n        "
                                     "   7 - TOTAL\r\n"
                                     "\f\r\n\r\n" +
                                     title + "2\r\n\r\n");
  EXPECT_EQ(frame.page, 2);
  EXPECT_TRUE(frame.first_page_done);

  show_please_wait(rig.con);
  EXPECT_EQ(rig.screen.text_at(12, 36, 11), "PLEASE WAIT");
  rig.type("xY");
  EXPECT_EQ(ask_print_another(rig.con), "Y");
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) Y");
}

// The closing loop runs the report once more for every "Y" and asks over what the
// run left on the screen, or on a cleared one; "N" returns. Each printing is a
// run of its own, noted to the printer before its first byte with the program,
// the report date and what it is for.
TEST(PageFrame, PrintUntilNoAsksWhereTheReportSays) {
  for (Closing closing : {Closing::OVER_WAIT, Closing::CLEARED_SCREEN}) {
    Rig rig;
    rig.con.program = "RPT15";
    rig.type("YYN");
    int runs = 0;
    framework::Printout out(rig.con);
    print_until_no(rig.con, closing, {"03", "15", "85"}, {.month = "03"}, [&] {
      show_please_wait(rig.con);
      framework::show_at(rig.con, 5, 1, "RUN " + std::to_string(++runs));
      out.text("RUN").end_line();
    });
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(rig.keys.left(), 0u);
    EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) N");
    EXPECT_EQ(rig.screen.text_at(5, 1, 5), closing == Closing::OVER_WAIT ? "RUN 3" : "     ");
    const platform::RunNote note{"RPT15", "03-15-85", {.month = "03"}};
    ASSERT_EQ(rig.printer.runs.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
      EXPECT_EQ(rig.printer.runs[n].at, 5 * n);  // "RUN\r\n" a run before it
      EXPECT_EQ(rig.printer.runs[n].note, note);
    }
  }
}

// The one way back to the menu: what it prints by what the run printed before it
// and by how it is asked to leave. A message while the run has a page begun puts
// the line that says the report ended early on that page, its open line ended
// first; the layers below the reports leave the same way once a page is begun.
TEST(WayOut, ThePaperSaysWhatEndedTheReport) {
  const std::string missing = "RECORD 2 OF DATA05.DAT IS MISSING - PRESS ANY KEY";
  const std::string ended = "REPORT ENDED EARLY: RECORD 2 OF DATA05.DAT IS MISSING\r\n";
  const std::string FF = "\f\r\n";
  // A page begun with text on it, the line ended or left open, the page ended.
  enum Then { OPEN_LINE, LINE_END, FORM_FEED };
  auto page_with = [](std::string_view text, Then then) {
    return [text, then](framework::Printout& out) {
      float page = 0;
      begin_page(out, PageStart::ON_THE_PAPER, page);
      out.text(text);
      if (then != OPEN_LINE) out.end_line();
      if (then == FORM_FEED) out.form_feed();
    };
  };
  struct Case {
    const char* what;
    std::function<void(framework::Printout&)> before;
    std::function<void(framework::Console&, framework::Printout&)> leave;
    std::string printed;
  };
  auto leave_with = [&](Eject eject) {
    return [&missing, eject](framework::Console& con, framework::Printout& out) {
      leave_for_menu(con, out, {.message = missing, .eject = eject});
    };
  };
  auto below_the_frame = [&](framework::Console& con, framework::Printout&) {
    framework::leave_with_message(con, missing);
  };
  const Case cases[] = {
      {"the end of a report", [](auto&) {},
       [](framework::Console& con, framework::Printout& out) { leave_to_menu(con, out); }, FF},
      {"a message before anything is printed", [](auto&) {}, leave_with(Eject::PAGE_BEGUN), ""},
      {"the same, ejecting always", [](auto&) {}, leave_with(Eject::ALWAYS), FF},
      {"a message on a page begun", page_with("LINE", LINE_END), leave_with(Eject::PAGE_BEGUN),
       "LINE\r\n" + ended + FF},
      {"a message on an open line", page_with("   LEVEL I", OPEN_LINE), leave_with(Eject::ALWAYS),
       "   LEVEL I\r\n" + ended + FF},
      {"a message from below the frame on a page begun", page_with("LINE", LINE_END),
       below_the_frame, "LINE\r\n" + ended + FF},
      {"a message on a page already ended", page_with("LINE", FORM_FEED),
       leave_with(Eject::PAGE_BEGUN), "LINE\r\n\f\r\n"},
      {"a message after the run, its page left open",
       [&](framework::Printout& out) {
         page_with("LINE", LINE_END)(out);
         show_please_wait(out.console());  // the next run begins
       },
       leave_with(Eject::PAGE_BEGUN), "LINE\r\n" + FF},
      {"a message too long for the line", page_with("LINE", LINE_END),
       [](framework::Console& con, framework::Printout& out) {
         leave_for_menu(con, out, {.message = std::string(70, 'X') + " - PRESS ANY KEY"});
       },
       "LINE\r\nREPORT ENDED EARLY: " + std::string(60, 'X') + "\r\n" + FF},
      {"F1 on an entry screen, a page left open", page_with("LINE", LINE_END),
       [](framework::Console& con, framework::Printout& out) {
         leave_for_menu(con, out, {.eject = Eject::NEVER});
       },
       "LINE\r\n"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.type("x");
    framework::Printout out(rig.con);
    c.before(out);
    EXPECT_EQ(rig.run([&](framework::Console& con) { c.leave(con, out); }), "HRMENU") << c.what;
    EXPECT_EQ(rig.printer.bytes(), c.printed) << c.what;
  }
}

TEST(WayOut, TheWorkFilesGoFirst) {
  kit::ScratchDir dir;
  kit::write_bytes("WORKDETL.DAT", "x");
  kit::write_bytes("TEMPDETL.DAT", "x");
  Rig rig;
  framework::Printout out(rig.con);
  const records::WorkFile work[] = {records::WorkFile::WORKDETL_DAT};
  EXPECT_EQ(
      rig.run([&](framework::Console& con) { leave_for_menu(con, out, {.work_files = work}); }),
      "HRMENU");
  EXPECT_FALSE(dir.exists("WORKDETL.DAT"));
  EXPECT_TRUE(dir.exists("TEMPDETL.DAT"));
  EXPECT_EQ(rig.printer.bytes(), "\f\r\n");
}

// A number printed on its own: the sign place, the digits as trim_number gives
// them and one blank after.
TEST(Pieces, PlainNumber) {
  struct Case {
    float value;
    std::string text;
  };
  for (const Case& c : {Case{7, " 7 "}, Case{0, " 0 "}, Case{-3, "-3 "}, Case{1234, " 1234 "},
                        Case{40.5f, " 40.5 "}})
    EXPECT_EQ(plain_number(c.value), c.text) << c.value;
}
