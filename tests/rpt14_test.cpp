// RPT14, the training hour summary by shift: the key file and the request to
// SORTER, the shift pages and their totals, the summary page, the heading year,
// the repeated run, and the members whose records are missing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hours_fixture.h"
#include "records/files.h"
#include "records/sortreq.h"
#include "reports/programs.h"

using hours_test::member;

namespace {

const std::string FF = "\f\r\n";
const char* const DEPARTMENT_FILES[] = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "DATA02.DAT",
                                        "DATA03.DAT", "DATA04.DAT", "DATA05.DAT", "EODCTL.DAT"};

std::map<std::string, std::string> department_files(const hours_test::Department& d) {
  std::map<std::string, std::string> files;
  for (const char* name : DEPARTMENT_FILES) files[name] = d.dir.read(name);
  return files;
}

// Phase 1 and SORTER, as they run before the month is asked.
void sort_keys() {
  Rig first;
  ASSERT_EQ(first.run(programs::rpt14), "SORTER");
  Rig sorter;
  ASSERT_EQ(sorter.run(programs::sorter), "RPT14");
}

// Three shifts in record order A, B, C mixed, one deleted member, for September
// (month slot 3) asked on 03-15-88: September of 1987.
void three_shifts(hours_test::Department& d) {
  auto& young = d.add(member(60, "YOUNG, AL", "FF", "B"));
  young.set(1, 1, 3, 20);
  young.set(1, 2, 4, 10);
  d.add(member(10, "ADAMS, JOHN", "LT", "A")).set(2, 16, 3, 15);
  d.add(member(30, "CLARK, MARY", "FF", "A", "D")).set(1, 1, 3, 500);
  d.add(member(20, "BROWN, BOB", "CAPT", "A"));  // no hours
  auto& miller = d.add(member(50, "MILLER, ANN", "ENG", "C"));
  miller.set(3, 28, 3, 100);
  miller.set(1, 14, 12, 999);
  d.add(member(40, "BAKER, TOM", "FF", "B")).set(3, 1, 1, 45);
  d.write("031588");
  d.fill_unread_records(1);
}

const std::string THREE_SHIFTS = hours_test::crlf(R"(

                            TRAINING HOUR SUMMARY BY SHIFT            PAGE   1
                                 09-01-87 TO 09-30-87

       SHIFT - A    |

              NAME            RANK     M-T-D HOURS     Y-T-D HOURS

       ADAMS, JOHN            LT            1.5             1.5
       BROWN, BOB             CAPT          0.0             0.0

       SHIFT TOTAL - 2                      1.5             1.5
)") + FF + hours_test::crlf(R"(

                            TRAINING HOUR SUMMARY BY SHIFT            PAGE   2
                                 09-01-87 TO 09-30-87

       SHIFT - B    |

              NAME            RANK     M-T-D HOURS     Y-T-D HOURS

       BAKER, TOM             FF            0.0             4.5
       YOUNG, AL              FF            2.0             3.0

       SHIFT TOTAL - 2                      2.0             7.5
)") + FF + hours_test::crlf(R"(

                            TRAINING HOUR SUMMARY BY SHIFT            PAGE   3
                                 09-01-87 TO 09-30-87

       SHIFT - C    |

              NAME            RANK     M-T-D HOURS     Y-T-D HOURS

       MILLER, ANN            ENG          10.0           109.9

       SHIFT TOTAL - 1                     10.0           109.9
)") + FF + hours_test::crlf(R"(
                            TRAINING HOUR SHIFT SUMMARY               PAGE 4 |
                                 09-01-87 TO 09-30-87

             SHIFT            NO       M-T-D HOURS     Y-T-D HOURS

             A                 2           1.5              1.5
             B                 2           2.0              7.5
             C                 1          10.0            109.9

             TOTAL ACTIVE  -   5          13.5            118.9
)");

}  // namespace

// Whatever request is found, unless it is this report's own: the keys of every
// DATA01.DAT record in record order, deleted members too, and the request.
TEST(Rpt14, FirstPhaseWritesTheKeysForSorter) {
  auto request = [](std::string_view program, char kind, std::string_view file, float length) {
    return records::sort_request_record({.program = std::string(program),
                                         .kind = kind,
                                         .file = std::string(file),
                                         .record_length = length});
  };
  struct Case {
    const char* what;
    std::optional<std::string> request;  // SORTPARM.DAT as found
  };
  const Case cases[] = {
      {"no request", std::nullopt},
      {"an empty request", ""},
      {"RPT02's request of the same file and kind", request("RPT02", '1', "DATA01.RDX", 33)},
      {"our name with another kind", request("RPT14", '2', "DATA01.RDX", 33)},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    three_shifts(d);
    if (c.request) kit::write_bytes("SORTPARM.DAT", *c.request);
    kit::write_bytes("DATA01.RDX", std::string(66, 'x'));  // a sorted file of before
    auto before = department_files(d);
    Rig rig;
    EXPECT_EQ(rig.run(programs::rpt14), "SORTER") << c.what;
    EXPECT_EQ(d.dir.read("DATA01.RDX"),
              "B    YOUNG, AL           000001  "
              "A    ADAMS, JOHN         000002  "
              "A    CLARK, MARY         000003  "
              "A    BROWN, BOB          000004  "
              "C    MILLER, ANN         000005  "
              "B    BAKER, TOM          000006  ")
        << c.what;
    EXPECT_EQ(d.dir.read("SORTPARM.DAT"), request("RPT14", '1', "DATA01.RDX", 33)) << c.what;
    EXPECT_TRUE(d.dir.exists("HDRREC.DAT")) << c.what;  // read in the printing phase
    EXPECT_EQ(rig.printer.bytes(), "") << c.what;
    EXPECT_EQ(department_files(d), before) << c.what;
  }
}

TEST(Rpt14, ShiftPagesAndTheSummary) {
  hours_test::Department d;
  three_shifts(d);
  auto before = department_files(d);
  sort_keys();
  Rig rig;
  rig.type("09N");
  EXPECT_EQ(rig.run(programs::rpt14), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), THREE_SHIFTS + FF);
  for (const char* gone : {"DATA01.RDX", "TEMPDETL.DAT", "SORTPARM.DAT", "HDRREC.DAT"})
    EXPECT_FALSE(d.dir.exists(gone)) << gone;
  EXPECT_EQ(department_files(d), before);
  EXPECT_EQ(rig.keys.left(), 0u);
}

// The shift totals go through TEMPDETL.DAT: a record a shift in the order printed.
TEST(Rpt14, ShiftTotalsFile) {
  hours_test::Department d;
  three_shifts(d);
  sort_keys();
  Rig rig;
  rig.type("09");  // the run stops at the closing question
  EXPECT_THROW(programs::rpt14(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) _");
  const std::string totals = d.dir.read("TEMPDETL.DAT");
  ASSERT_EQ(totals.size(), 3u * 50);
  const std::string b = totals.substr(50, 50);
  EXPECT_EQ(b.substr(0, 5), "B    ");
  unsigned char two[4], seven_and_a_half[4];
  records::float_to_single(2.0f, two);
  records::float_to_single(7.5f, seven_and_a_half);
  EXPECT_EQ(b.substr(5, 4), std::string(reinterpret_cast<char*>(two), 4));  // members
  EXPECT_EQ(b.substr(9, 4), std::string(reinterpret_cast<char*>(two), 4));  // month
  EXPECT_EQ(b.substr(13, 4), std::string(reinterpret_cast<char*>(seven_and_a_half), 4));
  EXPECT_EQ(b.substr(17), std::string(33, ' '));
}

// A page holds 49 members; the 50th of a shift goes on a new page under the same
// shift's heading; a shift whose last member ends a page has its total alone on
// the next page.
TEST(Rpt14, AShiftRunsOntoASecondPage) {
  struct Case {
    int first_shift;
    std::vector<std::size_t> pieces;  // printed lines between form feeds
    std::vector<std::string> shifts;  // the shift line of every detail page
    std::string summary_page;
  };
  // A detail heading is 8 lines, a shift total 2, the summary of two shifts 9.
  const Case cases[] = {
      {48, {8 + 48 + 2, 8 + 1 + 2, 9, 0}, {"A", "B"}, "PAGE 3 "},
      {49, {8 + 49, 8 + 2, 8 + 1 + 2, 9, 0}, {"A", "A", "B"}, "PAGE 4 "},
      {50, {8 + 49, 8 + 1 + 2, 8 + 1 + 2, 9, 0}, {"A", "A", "B"}, "PAGE 4 "},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    for (int i = 1; i <= c.first_shift; ++i)
      d.add(member(i, "MEMBER " + std::to_string(100 + i), "FF", "A")).set(1, 1, 3, 10);
    d.add(member(999, "OTHER", "FF", "B"));
    d.write("031588");
    sort_keys();
    Rig rig;
    rig.type("9{ENTER}N");
    rig.run(programs::rpt14);
    std::vector<std::string> lines = rig.printer.lines();
    EXPECT_EQ(hours_test::piece_lengths(lines), c.pieces) << c.first_shift;
    std::vector<std::string> shifts;
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("       SHIFT - ")) shifts.push_back(lines[i].substr(15, 1));
      if (lines[i].size() > 70 && lines[i].substr(70, 4) == "PAGE")
        pages.push_back(lines[i].substr(70));
    }
    EXPECT_EQ(shifts, c.shifts) << c.first_shift;
    ASSERT_EQ(pages.size(), c.shifts.size() + 1) << c.first_shift;
    for (std::size_t p = 0; p < c.shifts.size(); ++p)
      EXPECT_EQ(pages[p], "PAGE   " + std::to_string(p + 1)) << c.first_shift;
    EXPECT_EQ(pages.back(), c.summary_page) << c.first_shift;
  }
}

// The chosen month is placed in the record year, July to June, that holds the
// report date; the year before 00 is 99.
TEST(Rpt14, HeadingYear) {
  struct Case {
    const char* date;
    const char* month;
    const char* range;
  };
  const Case cases[] = {
      {"031588", "09", "09-01-87 TO 09-30-87"}, {"101587", "03", "03-01-88 TO 03-31-88"},
      {"101587", "02", "02-01-88 TO 02-29-88"}, {"031589", "02", "02-01-89 TO 02-28-89"},
      {"071588", "07", "07-01-88 TO 07-31-88"}, {"061588", "06", "06-01-88 TO 06-30-88"},
      {"031500", "09", "09-01-99 TO 09-30-99"}, {"031500", "02", "02-01-00 TO 02-29-00"},
      {"121599", "01", "01-01-00 TO 01-31-00"}, {"111599", "11", "11-01-99 TO 11-30-99"},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    d.add(member(1, "MEMBER 1", "FF", "A"));
    d.write(c.date);
    sort_keys();
    Rig rig;
    rig.type(c.month).type("N");
    EXPECT_EQ(rig.run(programs::rpt14), "HRMENU") << c.date << " " << c.month;
    std::vector<std::string> lines = rig.printer.lines();
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[2], std::string(33, ' ') + c.range) << c.date << " " << c.month;
  }
}

// No listed member: no detail page, the total of an empty shift, and the summary
// with its line.
TEST(Rpt14, NoMemberAtAll) {
  const std::string expected = hours_test::crlf(R"(

       SHIFT TOTAL - 0                      0.0             0.0
)") + FF + hours_test::crlf(R"(
                            TRAINING HOUR SHIFT SUMMARY               PAGE 1 |
                                 01-01-88 TO 01-31-88

             SHIFT            NO       M-T-D HOURS     Y-T-D HOURS

                               0           0.0              0.0

             TOTAL ACTIVE  -   0           0.0              0.0
)") + FF;
  for (bool deleted_members : {false, true}) {
    hours_test::Department d;
    if (deleted_members) {
      d.add(member(1, "GONE", "FF", "A", "D")).set(1, 1, 7, 10);
      d.add(member(2, "GONE TOO", "FF", "B", "D"));
    }
    d.write("031588");
    sort_keys();
    Rig rig;
    rig.type("1{ENTER}N");
    EXPECT_EQ(rig.run(programs::rpt14), "HRMENU");
    EXPECT_EQ(rig.printer.bytes(), expected) << deleted_members;
  }
}

// A shift of 30 members with 40 hours each in the month: the summary line shows
// its 1,200 hours as its total line does.
TEST(Rpt14, SummaryLineShowsAThousandHoursAndMore) {
  hours_test::Department d;
  for (int i = 1; i <= 30; ++i)
    d.add(member(i, "MEMBER " + std::to_string(i), "FF", "A")).set(1, 1, 3, 400);
  d.write("031588");
  sort_keys();
  Rig rig;
  rig.type("09N");
  rig.run(programs::rpt14);
  std::vector<std::string> lines = rig.printer.lines();
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[8 + 30 + 1], "       SHIFT TOTAL - 30                  1200.0          1200.0");
  EXPECT_EQ(lines[lines.size() - 4],
            "             A                30        1200.0           1200.0");
  EXPECT_EQ(lines[lines.size() - 2],
            "             TOTAL ACTIVE  -  30        1200.0           1200.0");
}

// Thirty members with 839.2 hours each from July to September: the shift's
// 25,176 hours of the year show on its total line and on the summary line, one
// place further left than a member's.
TEST(Rpt14, ShiftYearHoursOfTenThousandAndMore) {
  hours_test::Department d;
  for (int i = 1; i <= 30; ++i) {
    auto& a = d.add(member(i, "MEMBER " + std::to_string(i), "FF", "A"));
    a.set(1, 1, 3, 400);
    for (int slot = 1; slot <= 2; ++slot)
      for (int category = 1; category <= 4; ++category) a.set(1, category, slot, 999);
  }
  d.write("031588");
  sort_keys();
  Rig rig;
  rig.type("09N");
  rig.run(programs::rpt14);
  std::vector<std::string> lines = rig.printer.lines();
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[8], "       MEMBER 1               FF           40.0           839.2");
  EXPECT_EQ(lines[8 + 30 + 1], "       SHIFT TOTAL - 30                  1200.0         25176.0");
  EXPECT_EQ(lines[lines.size() - 4],
            "             A                30        1200.0          25176.0");
  EXPECT_EQ(lines[lines.size() - 2],
            "             TOTAL ACTIVE  -  30        1200.0          25176.0");
}

// "Y" works the hours out again from the files: hours logged meanwhile show in
// the second copy, which starts on a new page with page 1.
TEST(Rpt14, AnotherCopyWorksTheHoursOutAgain) {
  hours_test::Department d;
  three_shifts(d);
  sort_keys();
  HookedRig rig;
  // BROWN, BOB (record 4) gets 5.0 hours in September, LEVEL I category 1.
  rig.keys.before_key = [&](int key) {
    if (key == 3) d.patch("DATA02.DAT", 515, 12 * 3 + 1, 8 + 3 * (14 * 2), "050");
  };
  EXPECT_EQ(rig.run(programs::rpt14, "09YN"), "HRMENU");
  std::string second = THREE_SHIFTS;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::size_t at = second.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    second.replace(at, from.size(), to);
  };
  replace("       BROWN, BOB             CAPT          0.0             0.0",
          "       BROWN, BOB             CAPT          5.0             5.0");
  replace("       SHIFT TOTAL - 2                      1.5             1.5",
          "       SHIFT TOTAL - 2                      6.5             6.5");
  replace("             A                 2           1.5              1.5",
          "             A                 2           6.5              6.5");
  replace("             TOTAL ACTIVE  -   5          13.5            118.9",
          "             TOTAL ACTIVE  -   5          18.5            123.9");
  EXPECT_EQ(rig.printer.bytes(), THREE_SHIFTS + FF + second + FF);
  EXPECT_FALSE(d.dir.exists("TEMPDETL.DAT"));
}

TEST(Rpt14, F1OnTheMonthRemovesTheKeysAndLeavesTheDate) {
  hours_test::Department d;
  three_shifts(d);
  sort_keys();
  Rig rig;
  rig.type("{F1}");
  EXPECT_EQ(rig.run(programs::rpt14), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_FALSE(d.dir.exists("DATA01.RDX"));
  EXPECT_TRUE(d.dir.exists("HDRREC.DAT"));
  EXPECT_FALSE(d.dir.exists("SORTPARM.DAT"));
  EXPECT_FALSE(d.dir.exists("TEMPDETL.DAT"));
}

// A member whose activity records are missing, or a key naming no member, ends
// the report with a message, the page begun ejected and the shift totals removed.
TEST(Rpt14, MissingRecordsEndTheReport) {
  struct Case {
    const char* what;
    std::function<void(hours_test::Department&)> damage;  // after sorting
    const char* message;
    std::size_t printed_lines;  // of the report before the line that ends it, none when 0
  };
  const Case cases[] = {
      // The member at record 4, BROWN, BOB, second in shift A.
      {"LEVEL III, categories 15-28, of BROWN",
       [](auto& d) { d.cut("DATA02.DAT", 515, 12 * 3 + 9); },
       "ACTIVITY RECORDS OF ID NO 20 ARE MISSING - PRESS ANY KEY", 8 + 1},
      {"a key of the second member naming record 99",
       [](auto& d) { d.patch("DATA01.RDX", 33, 2, 26, "000099"); },
       "RECORD 99 OF DATA01.DAT IS MISSING - PRESS ANY KEY", 8 + 1},
      {"the first key naming record 0", [](auto& d) { d.patch("DATA01.RDX", 33, 1, 26, "000000"); },
       "RECORD 0 OF DATA01.DAT IS MISSING - PRESS ANY KEY", 0},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    three_shifts(d);
    sort_keys();
    c.damage(d);
    Rig rig;
    rig.type("09X");
    EXPECT_EQ(rig.run(programs::rpt14), "HRMENU") << c.what;
    EXPECT_EQ(rig.last_message(), c.message) << c.what;
    std::vector<std::string> lines = rig.printer.lines();
    if (c.printed_lines == 0) {
      EXPECT_TRUE(lines.empty()) << c.what;
    } else {
      // The page so far, then the line that says the report is not whole.
      std::string message = c.message;
      message.resize(message.size() - std::string_view(" - PRESS ANY KEY").size());
      std::size_t kept = 0;
      for (std::size_t n = 0; n < c.printed_lines; ++n) kept = THREE_SHIFTS.find("\r\n", kept) + 2;
      EXPECT_EQ(rig.printer.bytes(),
                THREE_SHIFTS.substr(0, kept) + "REPORT ENDED EARLY: " + message + "\r\n" + FF)
          << c.what;
    }
    EXPECT_FALSE(d.dir.exists("TEMPDETL.DAT")) << c.what;
    EXPECT_EQ(rig.keys.left(), 0u) << c.what;
  }
}
