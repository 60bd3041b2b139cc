// RPT23 and RPT24, annual activity by individual: the page of one member over the
// twelve months, each month priced at its own rate, the amount totals line left
// open, the walk over all listed members, and the entry rules.
#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "reports/programs.h"

using activity_fixture::outline;
using activity_fixture::printed;
using activity_fixture::Scene;

namespace {

// ID 123 over the record year, as RPT23 prints it.
const std::string_view RPT23_PAGE = &R"(
          ANNUAL ACTIVITY BY INDIVIDUAL                  DATE 03-15-85  PAGE   1



 ABERNATHY-JONES KATE

                C001     C002     C003     C004     C005     C006     C007
                  1        2        3        4        5        6        7

   LEVEL I      99.9     78.0     30.0      0.0      0.0      0.0      0.0


   LEVEL II      1.0      1.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0



                C008     C009     C010     C011     C012     C013     C014
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.4


   LEVEL II      0.0     25.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0    199.8      0.0      0.0      0.0      0.0



                C015     C016     C017     C018     C019     C020     C021
                 15       16       17       18       19       20       21

   LEVEL I      10.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0     33.2      0.0



                C022     C023     C024     C025     C026     C027     C028
                 22       23       24       25       26       27       28

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      1.1


   LEVEL II      5.5      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0   1198.8      0.0



   TOTALS - LEVEL I     219.4     LEVEL II      32.5      LEVEL III   1,431.8
)"[1];

// ID 123 over the record year, as RPT24 prints it: July is priced at 3.00, March
// at 10.25, June at 7.00 and the other months at 2.00. The amount totals line is
// left open; the line end after it is the end of the run's.
const std::string_view RPT24_PAGE = &R"(
          ANNUAL ACTIVITY BY INDIVIDUAL                  DATE 03-15-85  PAGE   1



 ABERNATHY-JONES KATE

                C001     C002     C003     C004     C005     C006     C007
                  1        2        3        4        5        6        7

   LEVEL I      99.9     78.0     30.0      0.0      0.0      0.0      0.0
             1,023.98   291.25    95.63     0.00     0.00     0.00     0.00

   LEVEL II      1.0      1.0      0.0      0.0      0.0      0.0      0.0
                 3.00     7.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00


                C008     C009     C010     C011     C012     C013     C014
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.4
                 0.00     0.00     0.00     0.00     0.00     0.00     4.10

   LEVEL II      0.0     25.0      0.0      0.0      0.0      0.0      0.0
                 0.00   256.25     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0    199.8      0.0      0.0      0.0      0.0
                 0.00     0.00 1,223.78     0.00     0.00     0.00     0.00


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

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      1.1
                 0.00     0.00     0.00     0.00     0.00     0.00     8.80

   LEVEL II      5.5      0.0      0.0      0.0      0.0      0.0      0.0
                56.38     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0   1198.8      0.0
                 0.00     0.00     0.00     0.00     0.00 3,821.18     0.00


   TOTALS - LEVEL I     219.4     LEVEL II      32.5      LEVEL III   1,431.8
                      1,526.26                 322.63                 5,385.26
)"[1];

const std::string LEAVE = "\f\r\n";

}  // namespace

TEST(Rpt23, PrintsTheMembersPageForTheYearAndLeavesWithAFormFeed) {
  Scene scene;
  // one member, ID 123; "N" to the question; F1 on the entry screen
  EXPECT_EQ(scene.run(programs::rpt23, "N123{ENTER}N{F1}"), "HRMENU");
  EXPECT_EQ(scene.printed(), printed(RPT23_PAGE) + LEAVE);
}

TEST(Rpt24, PricesEachMonthAtItsOwnRate) {
  Scene scene;
  EXPECT_EQ(scene.run(programs::rpt24, "N123{ENTER}N{F1}"), "HRMENU");
  EXPECT_EQ(scene.printed(), printed(RPT24_PAGE) + LEAVE);
}

TEST(Rpt23, ListAllSkipsDeletedMembersAndRunsAgainFromPageOne) {
  Scene scene;  // index order: 45 OLIVER, 77 deleted, 88 ANNA, 123 KATE
  EXPECT_EQ(scene.run(programs::rpt23, "YYN{F1}"), "HRMENU");
  const std::vector<std::string> expected = {"PAGE  1  BRANDT-MORGAN OLIVER (59 lines)", "FF",
                                             "PAGE  2  CASTELLANO-RUIZ ANNA (59 lines)", "FF",
                                             "PAGE  3  ABERNATHY-JONES KATE (59 lines)", "FF",
                                             "PAGE  1  BRANDT-MORGAN OLIVER (59 lines)", "FF",
                                             "PAGE  2  CASTELLANO-RUIZ ANNA (59 lines)", "FF",
                                             "PAGE  3  ABERNATHY-JONES KATE (59 lines)", "FF"};
  EXPECT_EQ(outline(scene.rig.printer), expected);
  // OLIVER's 2.5 hours in each month add up to 30.0.
  EXPECT_EQ(scene.rig.printer.lines()[9],
            "   LEVEL I       0.0      0.0     30.0      0.0      0.0      0.0      0.0");
}

TEST(Rpt24, TheAmountTotalsLineIsContinuedByTheNextPageOrEndedByTheRun) {
  Scene scene;
  EXPECT_EQ(scene.run(programs::rpt24, "YYN{F1}"), "HRMENU");
  // Between members the form feed follows the amount totals; after the run's
  // line end the next run's first form feed stands on its own line.
  const std::vector<std::string> expected = {"PAGE  1  BRANDT-MORGAN OLIVER (60 lines)", "FF after",
                                             "PAGE  2  CASTELLANO-RUIZ ANNA (60 lines)", "FF after",
                                             "PAGE  3  ABERNATHY-JONES KATE (60 lines)", "FF",
                                             "PAGE  1  BRANDT-MORGAN OLIVER (60 lines)", "FF after",
                                             "PAGE  2  CASTELLANO-RUIZ ANNA (60 lines)", "FF after",
                                             "PAGE  3  ABERNATHY-JONES KATE (60 lines)", "FF"};
  EXPECT_EQ(outline(scene.rig.printer), expected);
  std::vector<std::string> lines = scene.rig.printer.lines();
  // OLIVER: twelve months of 2.5 hours at 10.25, each rounded to 25.63 first.
  EXPECT_EQ(lines[10],
            "                 0.00     0.00   307.56     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[59],
            "                        307.56                   0.00                     0.00\f");
  EXPECT_EQ(lines[60],
            "          ANNUAL ACTIVITY BY INDIVIDUAL                  DATE 03-15-85  PAGE   2");
}

TEST(AnnualByIndividual, EntryRules) {
  struct Expect {
    const char* started;  // "" when the program still waits for a key
    int row, column;      // where it waits
    const char* message;  // row 24
  };
  struct Case {
    const char* keys;
    Expect rpt23, rpt24;
  };
  const Expect menu = {"HRMENU", 0, 0, ""};
  const Expect list_all = {"", 7, 56, ""};
  const Expect id = {"", 9, 44, ""};
  const Expect invalid = {"", 9, 44, "INVALID ID NO"};
  const Case cases[] = {
      {"{F1}", menu, menu},               // F1 in the list-all field leaves
      {"N{F1}", menu, menu},              // and in the ID number field
      {"y{ENTER}", list_all, list_all},   // only capitals answer
      {"{F2}", id, id},                   // another function key ends the list-all field
      {"{BS}", list_all, list_all},       // Backspace asks it again
      {"N999{ENTER}", invalid, invalid},  // not in the index
      {"N77{ENTER}", invalid, invalid},   // deleted
      // RPT23 looks up an accepted number only (and keeps the field); RPT24 looks
      // up whatever ended the entry: the current value 1, or 9 made negative.
      {"N{F2}", id, invalid},
      {"N9-", id, invalid},
      {"N{BS}", list_all, invalid},
  };
  for (const Case& c : cases) {
    for (bool annual_with_rates : {false, true}) {
      const Expect& e = annual_with_rates ? c.rpt24 : c.rpt23;
      const std::string which = std::string(annual_with_rates ? "RPT24 " : "RPT23 ") + c.keys;
      Scene scene;
      EXPECT_EQ(scene.run(annual_with_rates ? programs::rpt24 : programs::rpt23, c.keys), e.started)
          << which;
      if (*e.started) {
        EXPECT_EQ(scene.printed(), LEAVE) << which;  // the form feed even with nothing printed
        continue;
      }
      EXPECT_TRUE(scene.printed().empty()) << which;
      EXPECT_EQ(scene.rig.screen.cursor_row(), e.row) << which;
      EXPECT_EQ(scene.rig.screen.cursor_column(), e.column) << which;
      EXPECT_EQ(activity_fixture::trimmed(scene.rig.screen.row(24)), e.message) << which;
    }
  }
}

TEST(Rpt23, EntryScreenAndAnInvalidIdAskedAgain) {
  Scene scene;
  EXPECT_EQ(scene.run(programs::rpt23, "N999{ENTER}{F2}45{ENTER}N{F1}"), "HRMENU");
  const std::vector<std::string> expected = {"PAGE  1  BRANDT-MORGAN OLIVER (59 lines)", "FF"};
  EXPECT_EQ(outline(scene.rig.printer), expected);

  Scene waiting;
  waiting.run(programs::rpt23, "");
  const auto& screen = waiting.rig.screen;
  EXPECT_EQ(activity_fixture::trimmed(screen.row(1)), "FORM-E" + std::string(20, ' ') +
                                                          "ANNUAL ACTIVITY BY INDIVIDUAL" +
                                                          std::string(15, ' ') + "F1 = MENU");
  EXPECT_EQ(activity_fixture::trimmed(screen.row(7)),
            std::string(30, ' ') + "LIST ALL PERSONNEL (Y/N) _");
  EXPECT_EQ(activity_fixture::trimmed(screen.row(9)), std::string(30, ' ') + "ENTER ID NO  _____");
}

// After a run of all members, "N" shows the entry screen again; a function key in
// its list-all field goes on to the ID number, as on a first screen, rather than
// taking the "Y" before and printing everyone again after the ID number.
TEST(AnnualByIndividual, AFunctionKeyAfterAListAllRunAsksForTheIdNumber) {
  for (auto program : {programs::rpt23, programs::rpt24}) {
    Scene answered;
    EXPECT_EQ(answered.run(program, "YNN45{ENTER}N{F1}"), "HRMENU");
    Scene scene;
    EXPECT_EQ(scene.run(program, "YN{F2}45{ENTER}N{F1}"), "HRMENU");
    EXPECT_EQ(scene.printed(), answered.printed());
  }
}
