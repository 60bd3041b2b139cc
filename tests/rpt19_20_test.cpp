// RPT19 and RPT20, monthly activity by individual: the page of one member, the
// month's slot, the rates, the walk over all listed members, and the entry rules.
#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "reports/programs.h"

using activity_fixture::outline;
using activity_fixture::printed;
using activity_fixture::Scene;

namespace {

// ID 123 for March, as RPT19 prints it.
const std::string_view RPT19_PAGE = &R"(
          MONTHLY ACTIVITY BY INDIVIDUAL                 DATE 03-15-85  PAGE   1

              FOR MONTH OF MARCH

 ABERNATHY-JONES KATE

                C001     C002     C003     C004     C005     C006     C007
                  1        2        3        4        5        6        7

   LEVEL I      99.9      9.0      2.5      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0



                C008     C009     C010     C011     C012     C013     C014
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.4


   LEVEL II      0.0     25.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0     99.9      0.0      0.0      0.0      0.0



                C015     C016     C017     C018     C019     C020     C021
                 15       16       17       18       19       20       21

   LEVEL I      10.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0     33.2      0.0



                C022     C023     C024     C025     C026     C027     C028
                 22       23       24       25       26       27       28

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.8


   LEVEL II      5.5      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0     99.9      0.0



   TOTALS - LEVEL I     122.6     LEVEL II      30.5      LEVEL III     233.0
)"[1];

// ID 123 for March, as RPT20 prints it: March's rate is 10.25.
const std::string_view RPT20_PAGE = &R"(
          MONTHLY ACTIVITY BY INDIVIDUAL                 DATE 03-15-85  PAGE   1

              FOR MONTH OF MARCH

 ABERNATHY-JONES KATE

                C001     C002     C003     C004     C005     C006     C007
                  1        2        3        4        5        6        7

   LEVEL I      99.9      9.0      2.5      0.0      0.0      0.0      0.0
              1023.98    92.25    25.63     0.00     0.00     0.00     0.00

   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00


                C008     C009     C010     C011     C012     C013     C014
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.4
                 0.00     0.00     0.00     0.00     0.00     0.00     4.10

   LEVEL II      0.0     25.0      0.0      0.0      0.0      0.0      0.0
                 0.00   256.25     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0     99.9      0.0      0.0      0.0      0.0
                 0.00     0.00  1023.98     0.00     0.00     0.00     0.00


                C015     C016     C017     C018     C019     C020     C021
                 15       16       17       18       19       20       21

   LEVEL I      10.0      0.0      0.0      0.0      0.0      0.0      0.0
               102.50     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0     33.2      0.0
                 0.00     0.00     0.00     0.00     0.00   340.30     0.00


                C022     C023     C024     C025     C026     C027     C028
                 22       23       24       25       26       27       28

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.8
                 0.00     0.00     0.00     0.00     0.00     0.00     8.20

   LEVEL II      5.5      0.0      0.0      0.0      0.0      0.0      0.0
                56.38     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0     99.9      0.0
                 0.00     0.00     0.00     0.00     0.00  1023.98     0.00


   TOTALS - LEVEL I     122.6     LEVEL II      30.5      LEVEL III     233.0
                      1,256.66                 312.63                 2,388.26
)"[1];

// The bytes a program sends the printer as it leaves. They are kept apart from the page constants
// because they also come when no page was printed, as in EntryRules.
const std::string LEAVE = "\f\r\n";

}  // namespace

TEST(Rpt19, PrintsTheMembersPageForTheMonthAndLeavesWithAFormFeed) {
  Scene scene;
  // month 3, one member, ID 123; "N" to the question; F1 on the entry screen
  EXPECT_EQ(scene.run(programs::rpt19, "03N123{ENTER}N{F1}"), "HRMENU");
  // Compares the whole output byte for byte, so a second page, a stray line or an extra form feed
  // fails here as surely as a wrong figure.
  EXPECT_EQ(scene.printed(), printed(RPT19_PAGE) + LEAVE);
}

// Each category is rounded to the cent first, and the totals add up those rounded amounts. In
// LEVEL I, 1023.98 + 92.25 + 25.63 + 4.10 + 102.50 + 8.20 gives the 1,256.66 on the page, while
// 122.6 hours times 10.25 would give 1,256.65. Rounding only at the end would therefore fail this
// test.
TEST(Rpt20, PrintsTheAmountsAtTheMonthsRate) {
  Scene scene;
  EXPECT_EQ(scene.run(programs::rpt20, "03N123{ENTER}N{F1}"), "HRMENU");
  EXPECT_EQ(scene.printed(), printed(RPT20_PAGE) + LEAVE);
}

TEST(Rpt19, EntryScreenAndTheMonthNameShownOverTheLastOne) {
  Scene scene;
  // September, Backspace in the list-all field and "N" go back to the month: May.
  scene.run(programs::rpt19, "09{BS}N05");
  // The screen checks below only mean something while the program is still waiting for a key, so
  // the test stops here if it has already left.
  ASSERT_TRUE(scene.keys_ran_out);
  const auto& screen = scene.rig.screen;
  EXPECT_EQ(screen.row(1), "FORM-C" + std::string(19, ' ') + "MONTHLY ACTIVITY BY INDIVIDUAL" +
                               std::string(15, ' ') + "F1 = MENU" + std::string(1, ' '));
  // The comparison runs to the end of the 80-column row. The 27 blanks after MAY prove that the
  // longer SEPTEMBER shown before it was wiped and left no letters behind.
  EXPECT_EQ(screen.row(7).substr(30), "SELECT MONTH   5    MAY" + std::string(27, ' '));
  // The N typed on the first pass is still shown although the field is being asked again.
  EXPECT_EQ(screen.row(9).substr(30, 26), "LIST ALL PERSONNEL (Y/N) N");
  EXPECT_EQ(screen.row(11).substr(30, 18), "ENTER ID NO  _____");
  EXPECT_EQ(screen.cursor_row(), 9);
  // Cursor positions count from 1 while substr counts from 0: the answer at index 55 of the row is
  // column 56, so the cursor stands on the old N.
  EXPECT_EQ(screen.cursor_column(), 56);
}

// Slots follow a year that starts in July, so July to December are slots 1 to 6 and January to
// June are slots 7 to 12. Since the hours logged equal the slot number, the printed figure tells
// which slot was read.
TEST(Rpt19, TheMonthChoosesItsSlot) {
  // ID 123 logged s hours of LEVEL I category 2 in month slot s (July is 1).
  struct Case {
    const char* month_keys;
    const char* heading;
    const char* hours;
  };
  // The cases take both ends of the record year (July 1, June 12) and both sides of the turn of
  // the calendar year (December 6, January 7). An offset that fails to wrap shows up in at least
  // one of them.
  const Case cases[] = {
      {"07", "              FOR MONTH OF JULY", "   1.0"},
      {"06", "              FOR MONTH OF JUNE", "  12.0"},
      {"01", "              FOR MONTH OF JANUARY", "   7.0"},
      {"12", "              FOR MONTH OF DECEMBER", "   6.0"},
      {"{F2}-03", "              FOR MONTH OF MARCH", "   9.0"},  // no month chosen: asked again
  };
  for (const Case& c : cases) {
    Scene scene;
    // The keys end at the question after the report, before the form feed, so the printer holds
    // the page alone.
    scene.run(programs::rpt19, std::string(c.month_keys) + "N123{ENTER}");
    std::vector<std::string> lines = scene.rig.printer.lines();
    // The page is 6 heading lines, 4 blocks of 13 lines and the totals line, 59 in all. A shorter
    // printout must stop the test before the lines are indexed.
    ASSERT_EQ(lines.size(), 59u) << c.month_keys;
    EXPECT_EQ(lines[2], c.heading);
    EXPECT_EQ(lines[9].substr(23, 6), c.hours) << c.month_keys;
  }
}

// Fills every LEVEL III category with 99.9 hours, the widest figure used on these pages, to check
// that neither the rows nor the total lose their alignment.
TEST(Rpt19, LevelTotalInTheThousands) {
  kit::Department d;
  d.params = activity_fixture::params();
  d.members = {activity_fixture::member(5, "ALDERSON-PRICE MARIA")};
  d.activity.resize(1);
  // Hours are stored in tenths, so 999 is 99.9. The arguments are level 3, category c and slot 9,
  // which is March.
  for (int c = 1; c <= 28; ++c) d.activity[0].set(3, c, 9, 999);
  Scene scene(d);
  scene.run(programs::rpt19, "03N5{ENTER}");
  std::vector<std::string> lines = scene.rig.printer.lines();
  ASSERT_EQ(lines.size(), 59u);
  // 28 categories of 99.9 make 2,797.2. The thousands digit and its comma take up leading blanks,
  // so the field ends in the same column as the 233.0 on the page above.
  EXPECT_EQ(lines[58].substr(58), "LEVEL III   2,797.2");
  EXPECT_EQ(lines[15],
            "   LEVEL III    99.9     99.9     99.9     99.9     99.9     99.9     99.9");
}

TEST(Rpt19, ListAllSkipsDeletedMembersAndRunsAgainFromPageOne) {
  kit::Department d;
  d.params = activity_fixture::params();
  using activity_fixture::member;
  // Deleted members stand at the start, at the end and two in a row in the middle, so the walk has
  // to go on skipping until it finds a listed member or the end of the index.
  d.members = {member(5, "DELETED FIRST", "D"),         member(6, "DELETED SECOND", "D"),
               member(10, "ALDERSON-PRICE MARIA"),      member(20, "DELETED IN A ROW", "D"),
               member(21, "DELETED IN A ROW TOO", "D"), member(30, "BRANDT-MORGAN OLIVER"),
               member(40, "DELETED LAST", "D")};
  Scene scene(d);
  // all members, "Y" once more, "N", then ID 30 alone, "N", F1
  EXPECT_EQ(scene.run(programs::rpt19, "03YYN03N30{ENTER}N{F1}"), "HRMENU");
  // Skipped members use up neither a page number nor a form feed. Numbering starts again at 1 for
  // the repeated run and for the single member's page.
  const std::vector<std::string> expected = {"PAGE  1  ALDERSON-PRICE MARIA (59 lines)", "FF",
                                             "PAGE  2  BRANDT-MORGAN OLIVER (59 lines)", "FF",
                                             "PAGE  1  ALDERSON-PRICE MARIA (59 lines)", "FF",
                                             "PAGE  2  BRANDT-MORGAN OLIVER (59 lines)", "FF",
                                             "PAGE  1  BRANDT-MORGAN OLIVER (59 lines)", "FF"};
  EXPECT_EQ(outline(scene.rig.printer), expected);
}

TEST(Rpt20, ListAllPricesEachMemberAtTheirOwnRate) {
  Scene scene;  // index order: 45 OLIVER, 77 deleted, 88 ANNA (blank rates), 123 KATE
  scene.run(programs::rpt20, "03Y");
  ASSERT_TRUE(scene.keys_ran_out);  // at the question
  // No form feed follows page 3 yet: between members it comes before the next page, but after the
  // last one it waits for the answer to the question.
  const std::vector<std::string> expected = {"PAGE  1  BRANDT-MORGAN OLIVER (60 lines)", "FF",
                                             "PAGE  2  CASTELLANO-RUIZ ANNA (60 lines)", "FF",
                                             "PAGE  3  ABERNATHY-JONES KATE (60 lines)"};
  EXPECT_EQ(outline(scene.rig.printer), expected);
  // Page 1 takes indexes 0 to 59 and its form feed stands on a line of its own at 60, so page 2
  // starts at 61 and its lines are written below as 61 plus their place on the page.
  std::vector<std::string> lines = scene.rig.printer.lines();
  // OLIVER: 2.5 hours at 10.25 is 25.625, rounded half up.
  EXPECT_EQ(lines[10],
            "                 0.00     0.00    25.63     0.00     0.00     0.00     0.00");
  // ANNA: a blank rate prices at 0.00, and the hours still count.
  EXPECT_EQ(lines[61 + 9],
            "   LEVEL I      10.0      0.0      0.0      0.0      0.0      0.0      0.0");
  EXPECT_EQ(lines[61 + 10],
            "                 0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[61 + 58],
            "   TOTALS - LEVEL I      10.0     LEVEL II       0.0      LEVEL III       0.0");
  EXPECT_EQ(lines[61 + 59],
            "                          0.00                   0.00                     0.00");
}

// Both programs go through the same table, since the entry screen must behave alike whether or not
// amounts are printed.
TEST(MonthlyByIndividual, EntryRules) {
  struct Case {
    const char* keys;
    const char* started;  // "" when the program still waits for a key
    // Counted from 1, and not checked for the cases that leave to the menu, where both are 0.
    int row, column;      // where it waits
    const char* message;  // row 24
  };
  const Case cases[] = {
      {"{F1}", "HRMENU", 0, 0, ""},                    // F1 in the month field
      {"03N{F1}", "HRMENU", 0, 0, ""},                 // F1 in the ID number field
      {"03{F1}", "", 9, 56, ""},                       // not in the list-all field
      {"03y{ENTER}", "", 9, 56, ""},                   // only capitals answer
      {"03N999{ENTER}", "", 11, 44, "INVALID ID NO"},  // not in the index
      {"03N77{ENTER}", "", 11, 44, "INVALID ID NO"},   // deleted
  };
  for (auto program : {programs::rpt19, programs::rpt20}) {
    for (const Case& c : cases) {
      // A new Scene for each case keeps a message or printed bytes from one case out of the next.
      Scene scene;
      EXPECT_EQ(scene.run(program, c.keys), c.started) << c.keys;
      if (*c.started) {
        EXPECT_EQ(scene.printed(), LEAVE) << c.keys;  // the form feed even with nothing printed
        continue;
      }
      // While the program waits, even the form feed must not have been sent, as it belongs to
      // leaving.
      EXPECT_TRUE(scene.printed().empty()) << c.keys;
      EXPECT_EQ(scene.rig.screen.cursor_row(), c.row) << c.keys;
      EXPECT_EQ(scene.rig.screen.cursor_column(), c.column) << c.keys;
      EXPECT_EQ(activity_fixture::trimmed(scene.rig.screen.row(24)), c.message) << c.keys;
    }
  }
}

// A refused number brings back only the ID field, so the month and the "N" are not typed again.
// 999 is not in the index and 77 is deleted, and neither leaves a trace on the printer.
TEST(Rpt19, AnInvalidIdIsAskedAgainUntilAValidOne) {
  Scene scene;
  EXPECT_EQ(scene.run(programs::rpt19, "03N999{ENTER}77{ENTER}45{ENTER}N{F1}"), "HRMENU");
  const std::vector<std::string> expected = {"PAGE  1  BRANDT-MORGAN OLIVER (59 lines)", "FF"};
  EXPECT_EQ(outline(scene.rig.printer), expected);
}

TEST(Rpt19, EmptyIndexGoesStraightToTheQuestion) {
  Scene scene;
  // Replaced after the Scene is set up and before the run, so that the program finds an index of
  // zero bytes.
  kit::write_bytes("DATA01.IDX", "");
  scene.run(programs::rpt19, "03Y");
  ASSERT_TRUE(scene.keys_ran_out);
  EXPECT_EQ(scene.rig.screen.row(12).substr(30, 28), "PRINT ANOTHER REPORT (Y/N) _");
  // With no member to print there is no heading and no form feed either, although the question is
  // still asked.
  EXPECT_TRUE(scene.printed().empty());
}

TEST(Rpt19, MissingActivityRecordsAreNamedThenTheProgramLeaves) {
  // DATA02.DAT ends after the LEVEL I records of ID 123.
  const std::string cut = "ACTIVITY RECORDS OF ID NO 123 ARE MISSING - PRESS ANY KEY";
  // The first pass stops at the message to read it from the screen, and the second presses a key
  // to see what happens next.
  for (bool key_pressed : {false, true}) {
    Scene scene;
    // Keeps the first 4 * 515 = 2060 bytes of the file, so the read for LEVEL II finds nothing.
    kit::write_bytes("DATA02.DAT", scene.dir.read("DATA02.DAT").substr(0, 4 * 515));
    std::string next = scene.run(programs::rpt19, key_pressed ? "03N123{ENTER}x" : "03N123{ENTER}");
    if (!key_pressed) {
      ASSERT_TRUE(scene.keys_ran_out);
      EXPECT_EQ(scene.rig.screen.row(24).substr(0, cut.size()), cut);
      continue;
    }
    // After the key the program goes straight to the menu: no question is asked and no F1 is
    // needed.
    EXPECT_EQ(next, "HRMENU");
    // The open level line is ended, and the page says the report is not whole.
    EXPECT_EQ(scene.printed(),
              printed(activity_fixture::first_lines(RPT19_PAGE, 12)) +
                  "   LEVEL II\r\n"
                  "REPORT ENDED EARLY: ACTIVITY RECORDS OF ID NO 123 ARE MISSING\r\n" +
                  LEAVE);
  }
}
