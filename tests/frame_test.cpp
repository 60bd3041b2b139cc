// The page frame and the run of a report around its printing.
#include <gtest/gtest.h>

#include <string>

#include "framework/forms.h"
#include "framework/printout.h"
#include "harness.h"
#include "records/handoff.h"
#include "reports/frame/page.h"
#include "reports/frame/pieces.h"
#include "reports/frame/run.h"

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
// run left on the screen, or on a cleared one; "N" returns.
TEST(PageFrame, PrintUntilNoAsksWhereTheReportSays) {
  for (Closing closing : {Closing::OVER_WAIT, Closing::CLEARED_SCREEN}) {
    Rig rig;
    rig.type("YYN");
    int runs = 0;
    print_until_no(rig.con, closing, [&] {
      show_please_wait(rig.con);
      framework::show_at(rig.con, 5, 1, "RUN " + std::to_string(++runs));
    });
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(rig.keys.left(), 0u);
    EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) N");
    EXPECT_EQ(rig.screen.text_at(5, 1, 5), closing == Closing::OVER_WAIT ? "RUN 3" : "     ");
  }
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
