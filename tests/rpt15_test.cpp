// RPT15, the training hour summary: the four listings of a month over a small
// department, their pages, the sums in single precision, the month entry, the
// repeated run from the work file, and the members whose records are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hours_fixture.h"
#include "records/files.h"
#include "reports/programs.h"

using hours_test::member;
using hours_test::same_rate;

namespace {

const std::string FF = "\f\r\n";

// Seven members, one deleted, for February 1988 (month slot 8, a leap year).
void february(hours_test::Department& d) {
  std::array<std::string, 12> raised = same_rate("10.00");
  for (int s = 7; s <= 12; ++s) raised[s - 1] = "12.00";  // January to June
  auto& adams = d.add(member(10, "ADAMS, JOHN", "FF"), raised);
  for (int s = 1; s <= 12; ++s) adams.set(1, 1, s, 10);  // 1.0 hour every month: 132.00
  auto& baker = d.add(member(20, "BAKER, ANN", "LT"), same_rate("8.50"));
  baker.set(2, 15, 8, 25);  // 2.5 hours at 8.50 is 21.25
  baker.set(1, 5, 1, 30);   // and 3.0 hours in July
  d.add(member(30, "CARTER, BOB", "BC", "", "D"), same_rate("50.00")).set(1, 1, 8, 500);
  d.add(member(40, "DAVIS, RUTH", "CAPT"), same_rate("10.25")).set(3, 28, 8, 15);  // 15.375
  d.add(member(50, "EVANS, MARK", "ENG")).set(1, 2, 8, 40);  // blank rates: no dollars
  d.add(member(60, "FISHER, PAUL", "FF"), same_rate("9.00")).set(1, 3, 4, 20);  // October only
  d.add(member(70, "GARCIA, JOE", "FF"), same_rate("9.00"));                    // no hours
  d.write("021588");
  d.fill_unread_records(1);
}

const std::string FEBRUARY_MONTH = hours_test::crlf(R"(

                                 TRAINING HOUR SUMMARY                PAGE   1
                                  02-01-88 TO 02-29-88

              NAME            RANK     M-T-D HOURS     M-T-D REIMB DOLLARS

       ADAMS, JOHN            FF            1.0            12.00
       BAKER, ANN             LT            2.5            21.25
       DAVIS, RUTH            CAPT          1.5            15.38
       EVANS, MARK            ENG           4.0             0.00

       TOTAL ACTIVE - 4                     9.0            48.63
)");
const std::string FEBRUARY_YEAR = hours_test::crlf(R"(

                                 TRAINING HOUR SUMMARY                PAGE   1
                                  Y-T-D AS OF 02-29-88

              NAME            RANK     Y-T-D HOURS     Y-T-D REIMB DOLLARS

       ADAMS, JOHN            FF           12.0           132.00
       BAKER, ANN             LT            5.5            46.75
       DAVIS, RUTH            CAPT          1.5            15.38
       EVANS, MARK            ENG           4.0             0.00
       FISHER, PAUL           FF            2.0            18.00
       GARCIA, JOE            FF            0.0             0.00

       TOTAL ACTIVE - 6                    25.0           212.13
)");
const std::string FEBRUARY_NOT_TRAINED = hours_test::crlf(R"(

                                 TRAINING HOUR SUMMARY                PAGE   1
                                  02-01-88 TO 02-29-88

              NAME            RANK     M-T-D HOURS
       FISHER, PAUL           FF            0.0
       GARCIA, JOE            FF            0.0
)");
const std::string FEBRUARY_SUMMARY = hours_test::crlf(R"(

                             MONTHLY TRAINING HOUR SUMMARY            PAGE   1
                                  02-01-88 TO 02-29-88

               NAME          RANK    RATE    M-T-D HOURS   REIMB AMT

       ADAMS, JOHN           FF   12.0000         1.0         12.00
       BAKER, ANN            LT    8.5000         2.5         21.25
       DAVIS, RUTH           CAPT 10.2500         1.5         15.38
       EVANS, MARK           ENG   0.0000         4.0          0.00

       TOTAL ACTIVE - 4                           9.0         48.63
)");
const std::string FEBRUARY_COPY =
    FEBRUARY_MONTH + FF + FEBRUARY_YEAR + FF + FEBRUARY_NOT_TRAINED + FF + FEBRUARY_SUMMARY + FF;

}  // namespace

TEST(Rpt15, FourListingsOfTheMonth) {
  hours_test::Department d;
  february(d);
  Rig rig;
  rig.type("02N");
  EXPECT_EQ(rig.run(programs::rpt15), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), FEBRUARY_COPY);
  EXPECT_FALSE(d.dir.exists("WORKDETL.DAT"));
  EXPECT_FALSE(d.dir.exists("HDRREC.DAT"));
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(Rpt15, WorkFileHoldsOneSummaryRecordAMember) {
  hours_test::Department d;
  february(d);
  Rig rig;
  rig.type("02");  // the run stops at the closing question, the work file still there
  EXPECT_THROW(programs::rpt15(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), "PRINT ANOTHER REPORT (Y/N) _");
  const std::string work = d.dir.read("WORKDETL.DAT");
  ASSERT_EQ(work.size(), 6u * 75);  // the deleted member has none
  // DAVIS, RUTH, the third: ID 40, name, rank, the month's rate 10.25, 1.5 hours
  // and 15.38 dollars in the month and in the year, bytes 49-75 blank.
  const std::string davis = work.substr(2 * 75, 75);
  auto single = [&](std::size_t at) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(davis[at + i]);
    return records::single_to_float(b);
  };
  EXPECT_EQ(single(0), 40.0f);
  EXPECT_EQ(davis.substr(4, 24), "DAVIS, RUTH         CAPT");
  EXPECT_EQ(single(28), 10.25f);
  EXPECT_EQ(single(32), 1.5f);
  EXPECT_EQ(single(36), 15.38f);
  EXPECT_EQ(single(40), 1.5f);
  EXPECT_EQ(single(44), 15.38f);
  EXPECT_EQ(davis.substr(48), std::string(27, ' '));
}

// "Y" prints the four listings again from the work file: hours logged since the
// extraction do not show in the second copy.
TEST(Rpt15, AnotherCopyComesFromTheRecordsExtracted) {
  hours_test::Department d;
  february(d);
  HookedRig rig;
  rig.keys.before_key = [&](int key) {
    if (key == 3) d.patch("DATA02.DAT", 515, 12 * 6 + 1, 8 + 3 * (14 * 7), "999");
  };
  EXPECT_EQ(rig.run(programs::rpt15, "02YN"), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), FEBRUARY_COPY + FEBRUARY_COPY);
  EXPECT_FALSE(d.dir.exists("WORKDETL.DAT"));
}

// Above 16,384 dollars a single-precision sum no longer holds every cent: the
// sums are those of single precision, each value's dollars added in turn.
TEST(Rpt15, SumsAreSinglePrecision) {
  hours_test::Department d;
  for (int id : {1, 2}) {
    auto& a = d.add(member(id, "MEMBER " + std::to_string(id), "FF"), same_rate("61.37"));
    // 13.7 hours at 61.37 is 840.769, so 840.77, in three categories every month.
    for (int s = 1; s <= 12; ++s)
      for (int c = 1; c <= 3; ++c) a.set(1, c, s, 137);
  }
  d.write("021588");
  Rig rig;
  rig.type("02N");
  rig.run(programs::rpt15);
  std::vector<std::string> lines = rig.printer.lines();
  // 36 x 840.77 is 30,267.72 and twice that 60,535.44.
  double exact = 0;
  for (int i = 0; i < 36; ++i) exact += 840.77;
  ASSERT_NEAR(exact, 30267.72, 1e-6);
  EXPECT_EQ(lines[17], "       MEMBER 1               FF          493.2         30267.71");
  EXPECT_EQ(lines[18], "       MEMBER 2               FF          493.2         30267.71");
  EXPECT_EQ(lines[20], "       TOTAL ACTIVE - 2                   986.4         60535.42");
  // The month: three values, 2,522.31 each.
  EXPECT_EQ(lines[6], "       MEMBER 1               FF           41.1          2522.31");
  EXPECT_EQ(lines[9], "       TOTAL ACTIVE - 2                    82.2          5044.62");
}

// 50 members fill a page of a listing; the 50th is followed at once by a form
// feed and the heading of the next page, even when only the totals follow.
TEST(Rpt15, FiftyMembersAPage) {
  struct Case {
    int trained, not_trained;
    std::vector<std::size_t> pieces;  // printed lines between form feeds
    std::vector<std::string> pages;   // the page numbers in print order
  };
  const Case cases[] = {
      // Listing 1, 2, 3, 4; a heading is 6 lines (5 in listing 3), the totals 2.
      {0, 0, {6 + 2, 6 + 2, 5, 6 + 2, 0}, {"   1", "   1", "   1", "   1"}},
      {49, 0, {6 + 49 + 2, 6 + 49 + 2, 5, 6 + 49 + 2, 0}, {"   1", "   1", "   1", "   1"}},
      {50,
       0,
       {6 + 50, 6 + 2, 6 + 50, 6 + 2, 5, 6 + 50, 6 + 2, 0},
       {"   1", "   2", "   1", "   2", "   1", "   1", "   2"}},
      {51,
       0,
       {6 + 50, 6 + 1 + 2, 6 + 50, 6 + 1 + 2, 5, 6 + 50, 6 + 1 + 2, 0},
       {"   1", "   2", "   1", "   2", "   1", "   1", "   2"}},
      {1,
       50,
       {6 + 1 + 2, 6 + 50, 6 + 1 + 2, 5 + 50, 5, 6 + 1 + 2, 0},
       {"   1", "   1", "   2", "   1", "   2", "   1"}},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    for (int i = 1; i <= c.trained + c.not_trained; ++i) {
      auto& a = d.add(member(i, "MEMBER " + std::to_string(i), "FF"), same_rate("10.00"));
      if (i <= c.trained) a.set(1, 1, 8, 10);
    }
    d.add(member(999, "GONE", "FF", "", "D")).set(1, 1, 8, 10);
    d.write("021588");
    Rig rig;
    rig.type("2{ENTER}N");
    rig.run(programs::rpt15);
    std::vector<std::string> lines = rig.printer.lines();
    EXPECT_EQ(hours_test::piece_lengths(lines), c.pieces) << c.trained << " " << c.not_trained;
    // Every listing numbers its pages from 1.
    std::vector<std::string> pages;
    for (const std::string& line : lines)
      if (line.size() > 70 && line.substr(70, 4) == "PAGE") pages.push_back(line.substr(74));
    EXPECT_EQ(pages, c.pages) << c.trained << " " << c.not_trained;
    if (c.trained == 0 && c.not_trained == 0) {
      EXPECT_EQ(lines[7], "       TOTAL ACTIVE - 0                     0.0             0.00");
      EXPECT_EQ(lines[lines.size() - 2],
                "       TOTAL ACTIVE - 0                           0.0          0.00");
    }
  }
}

TEST(Rpt15, MonthAndItsLastDay) {
  struct Case {
    const char* keys;
    const char* date;   // the report date handed over
    const char* range;  // the date line of the first listing
  };
  const Case cases[] = {
      {"02", "021588", "02-01-88 TO 02-29-88"},
      {"02", "021500", "02-01-00 TO 02-29-00"},
      {"02", "021589", "02-01-89 TO 02-28-89"},
      // The year is printed as handed over, whatever the month.
      {"09", "021588", "09-01-88 TO 09-30-88"},
      {"11", "021588", "11-01-88 TO 11-30-88"},
      {"6{ENTER}", "021588", "06-01-88 TO 06-30-88"},
      {"07", "021588", "07-01-88 TO 07-31-88"},
      // Enter alone, and a function key other than F1, choose January.
      {"{ENTER}", "021588", "01-01-88 TO 01-31-88"},
      {"{F2}", "021588", "01-01-88 TO 01-31-88"},
      // 13 is above the limit and Backspace at the start asks again; a month made
      // negative is refused.
      {"13{BS}4{ENTER}", "021588", "04-01-88 TO 04-30-88"},
      {"5-12", "021588", "12-01-88 TO 12-31-88"},
      {"-03", "021588", "03-01-88 TO 03-31-88"},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    d.add(member(1, "MEMBER 1", "FF"), same_rate("10.00")).set(1, 1, 8, 10);
    d.write(c.date);
    Rig rig;
    rig.type(c.keys).type("N");
    EXPECT_EQ(rig.run(programs::rpt15), "HRMENU") << c.keys;
    std::vector<std::string> lines = rig.printer.lines();
    ASSERT_GT(lines.size(), 2u) << c.keys;
    EXPECT_EQ(lines[2], std::string(34, ' ') + c.range) << c.keys;
    EXPECT_EQ(rig.keys.left(), 0u) << c.keys;
  }
}

TEST(Rpt15, F1OnTheMonthLeavesWithoutPrinting) {
  hours_test::Department d;
  february(d);
  Rig rig;
  rig.type("1{F1}");
  EXPECT_EQ(rig.run(programs::rpt15), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_FALSE(d.dir.exists("WORKDETL.DAT"));
  EXPECT_FALSE(d.dir.exists("HDRREC.DAT"));  // read before the entry screen
}

// A member whose rate record or activity records are missing ends the report
// with a message; listings without that member would look complete.
TEST(Rpt15, MissingRecordsEndTheReport) {
  struct Case {
    const char* what;
    const char* file;
    std::size_t length, records;  // the file is cut to this many records
    const char* message;          // empty: the report prints in full
  };
  const Case cases[] = {
      // The deleted member at record 3 needs no rate record.
      {"rates of the fourth member", "DATA05.DAT", 200, 2,
       "RECORD 4 OF DATA05.DAT IS MISSING - PRESS ANY KEY"},
      {"LEVEL II, categories 15-28, of the fourth member", "DATA02.DAT", 515, 12 * 3 + 5,
       "ACTIVITY RECORDS OF ID NO 40 ARE MISSING - PRESS ANY KEY"},
      {"LEVEL I of the first member", "DATA02.DAT", 515, 0,
       "ACTIVITY RECORDS OF ID NO 10 ARE MISSING - PRESS ANY KEY"},
      // The last two records of a group hold nothing the report reads.
      {"the last two records of the last group", "DATA02.DAT", 515, 12 * 7 - 2, ""},
  };
  for (const Case& c : cases) {
    hours_test::Department d;
    february(d);
    d.cut(c.file, c.length, c.records);
    Rig rig;
    rig.type("02").type(*c.message ? "X" : "N");
    EXPECT_EQ(rig.run(programs::rpt15), "HRMENU") << c.what;
    if (*c.message) {
      EXPECT_EQ(rig.last_message(), c.message) << c.what;
      EXPECT_EQ(rig.printer.bytes(), "") << c.what;
    } else {
      EXPECT_EQ(rig.printer.bytes(), FEBRUARY_COPY) << c.what;
    }
    EXPECT_FALSE(d.dir.exists("WORKDETL.DAT")) << c.what;
    EXPECT_EQ(rig.keys.left(), 0u) << c.what;
  }
}
