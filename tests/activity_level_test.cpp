// The by-level activity reports RPT21, RPT22 (monthly) and RPT25, RPT26 (annual),
// run in-process over small departments written with the data kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "members.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

using Program = void (*)(framework::Console&);

// A form feed as the printer receives it, three bytes ended by CR LF like a text line. In the list
// of printed lines the same thing is a single entry, "\f", which the line counts below allow for.
const std::string FF = "\f\r\n";
// 28 characters, the width the screen checks read from column 31. The closing underscore therefore
// falls in column 58, where the cursor is expected.
const std::string PROMPT = "PRINT ANOTHER REPORT (Y/N) _";

// Category 12 has a blank code: the codes after it keep their columns.
const std::array<std::string, 28> CODES = {"FIRE", "EMS ", "HAZM", "RESC", "DRIV", "PUMP", "LADD",
                                           "VENT", "SALV", "OVHL", "WATR", "    ", "HIGH", "CONF",
                                           "TRCH", "VEHX", "ELEV", "AIRC", "WILD", "BOAT", "DIVE",
                                           "SCBA", "ROPE", "INCM", "SAFE", "PREV", "INSP", "TRNG"};

// The name follows from the number, so member 10 is "MEMBER 10". The status "D" marks a deleted
// member; the default leaves the status empty.
test_members::Member member(int id, std::string status = "") {
  return test_members::member(id, "MEMBER " + std::to_string(id), std::move(status));
}

// A department of the given members (in DATA01.DAT record order), each with its
// activity and its rates, and the report date 03/15/85 handed over by the menu.
struct Fixture {
  // Every case builds a Fixture of its own, because a run uses up HDRREC.DAT and would leave the
  // next case without the report date.
  kit::ScratchDir dir;
  kit::Department dept;

  Fixture() { dept.params.categories = CODES; }
  // The member's activity, to be filled before the next add (which may move it).
  kit::Activity& add(kit::Member m, std::array<std::string, 12> rates = {}) {
    // Members, rates and activity grow together, one entry each per call. The same index in all
    // three lists therefore belongs to the same DATA01.DAT record.
    dept.members.push_back(std::move(m));
    dept.rates.push_back(kit::Rates{.rates = rates, .time_lost = ""});
    // The reference points into the vector itself, so hours set through it need no copying back.
    return dept.activity.emplace_back();
  }
  // Writes the department as it stands at the call: hours set afterwards do not reach the files. A
  // test that damages or replaces DATA02.DAT has to do so after this, or the write would undo it.
  void write() {
    kit::write_department(dir.path(), dept);
    kit::write_bytes(dir.path() / "HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  }
  // Keeps the first n records of DATA02.DAT.
  void cut_activity(std::size_t n) {
    // A record of DATA02.DAT is 515 bytes and a member has 12 of them. Keeping 17 records, for
    // example, leaves 8,755 bytes: the whole first member and five records of the second.
    std::filesystem::resize_file(dir.path() / "DATA02.DAT", n * 515);
  }
};

// One rate for all twelve month slots, for tests in which the month must not influence the amount.
std::array<std::string, 12> same_rate(const std::string& rate) {
  std::array<std::string, 12> r;
  r.fill(rate);
  return r;
}

// The month of July is slot 1, June slot 12. Member 20 is deleted; its hours and
// its rate must show nowhere.
void july_department(Fixture& f) {
  // June gets a rate of its own, so that a July amount priced from the wrong slot would differ
  // from the expected page.
  std::array<std::string, 12> rates10 = same_rate("10.25");
  rates10[11] = "99.00";
  auto& a10 = f.add(member(10), rates10);
  // Hours are given in tenths, as level, category, month slot and value: 25 is 2.5 hours. Slots
  // count from July, while the month typed on the screen is the calendar number, so "7" selects
  // slot 1.
  a10.set(1, 1, 1, 25);  // 2.5 hours at 10.25 is 25.625, so 25.63
  a10.set(1, 2, 1, 25);
  a10.set(2, 15, 1, 100);
  a10.set(3, 28, 1, 12);
  for (int c = 1; c <= 28; ++c) a10.set(1, c, 12, 999);  // June: 28 x 99.9
  // If the deleted member slipped through, its 77.7 hours would raise July's first category from
  // 5.5 to 83.2, and at 50.00 would add 3,885.00 to the amount.
  auto& a20 = f.add(member(20, "D"), same_rate("50.00"));
  a20.set(1, 1, 1, 777);
  a20.set(1, 1, 12, 777);
  auto& a30 = f.add(member(30));  // blank rates: no amounts, the hours still count
  a30.set(1, 1, 1, 30);
  a30.set(1, 3, 1, 999);
  a30.set(3, 22, 1, 5);
  auto& a40 = f.add(member(40), same_rate("12.50"));
  a40.set(2, 15, 1, 800);  // 80.0 hours at 12.50: 1,000.00
  // Two members' 25.625 make 51.26 in category 2, as each is rounded first.
  f.add(member(50), same_rate("10.25")).set(1, 2, 1, 25);
  f.write();
}

// A page literal: its lines each ended by CR LF (the literal starts on a new line).
std::string crlf(std::string_view page) {
  // Drops the newline that follows the opening of the raw literal. The text must also end with a
  // newline, as both page literals do, because the loop steps past the one it has just found.
  page.remove_prefix(1);
  std::string bytes;
  for (std::size_t at = 0; at < page.size();) {
    std::size_t end = page.find('\n', at);
    bytes.append(page.substr(at, end - at)).append("\r\n");
    at = end + 1;
  }
  return bytes;
}

const std::string JULY_PAGE_21 = crlf(R"(
          MONTHLY ACTIVITY BY LEVEL AND CATEGORY         DATE 03-15-85  PAGE   1

              FOR MONTH OF JULY



                FIRE     EMS      HAZM     RESC     DRIV     PUMP     LADD
                  1        2        3        4        5        6        7

   LEVEL I       5.5      5.0     99.9      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0



                VENT     SALV     OVHL     WATR              HIGH     CONF
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0



                TRCH     VEHX     ELEV     AIRC     WILD     BOAT     DIVE
                 15       16       17       18       19       20       21

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL II     90.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0



                SCBA     ROPE     INCM     SAFE     PREV     INSP     TRNG
                 22       23       24       25       26       27       28

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0


   LEVEL III     0.5      0.0      0.0      0.0      0.0      0.0      1.2



   TOTALS - LEVEL I     110.4     LEVEL II      90.0      LEVEL III       1.7

)");

const std::string JULY_PAGE_22 = crlf(R"(
          MONTHLY ACTIVITY BY LEVEL AND CATEGORY         DATE 03-15-85  PAGE   1

              FOR MONTH OF JULY


                FIRE     EMS      HAZM     RESC     DRIV     PUMP     LADD
                  1        2        3        4        5        6        7

   LEVEL I       5.5      5.0     99.9      0.0      0.0      0.0      0.0
                25.63    51.26     0.00     0.00     0.00     0.00     0.00

   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00


                VENT     SALV     OVHL     WATR              HIGH     CONF
                  8        9       10       11       12       13       14

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00


                TRCH     VEHX     ELEV     AIRC     WILD     BOAT     DIVE
                 15       16       17       18       19       20       21

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL II     90.0      0.0      0.0      0.0      0.0      0.0      0.0
             1,102.50     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00


                SCBA     ROPE     INCM     SAFE     PREV     INSP     TRNG
                 22       23       24       25       26       27       28

   LEVEL I       0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00

   LEVEL III     0.5      0.0      0.0      0.0      0.0      0.0      1.2
                 0.00     0.00     0.00     0.00     0.00     0.00    12.30


   TOTALS - LEVEL I     110.4     LEVEL II      90.0      LEVEL III       1.7
                         76.89               1,102.50                    12.30
)");

// Lines are counted from 0 and a form feed line takes an entry. After a page of 60 lines the form
// feed is entry 60 and the next page starts at entry 61.
std::vector<std::string> printed_lines(const Rig& rig) { return rig.printer.lines(); }

// The program runs until it waits for a key the script does not have.
void run_to_wait(Rig& rig, Program program) {
  // Running out of keys is how a test stops a program in the middle of a dialogue. Screen and
  // printer stay in the rig as they were at that moment and can be examined. A program that ends
  // by itself instead fails the expectation.
  EXPECT_THROW(rig.run(program), platform::KeysExhausted);
}

// Compares the complete printed bytes, so a stray form feed before or after the page would fail
// too: none is due until the closing question has been answered.
TEST(ActivityLevel, Rpt21PrintsTheMonthOnOnePageAndAsksOverPleaseWait) {
  Fixture f;
  july_department(f);
  Rig rig;
  rig.type("7{ENTER}");
  run_to_wait(rig, programs::rpt21);
  EXPECT_EQ(rig.printer.bytes(), JULY_PAGE_21);
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), PROMPT);
  EXPECT_EQ(rig.screen.cursor_row(), 12);
  EXPECT_EQ(rig.screen.cursor_column(), 58);
  // The date file handed over by the menu must be gone once the report has taken the date from it.
  EXPECT_FALSE(f.dir.exists("HDRREC.DAT"));
}

// The department is the one used for RPT21, so the two expected pages differ in the amounts and
// the layout around them, not in the hours.
TEST(ActivityLevel, Rpt22PricesEachMembersHoursAtTheMonthsRate) {
  Fixture f;
  july_department(f);
  Rig rig;
  rig.type("7{ENTER}");
  run_to_wait(rig, programs::rpt22);
  EXPECT_EQ(rig.printer.bytes(), JULY_PAGE_22);
  EXPECT_EQ(rig.screen.text_at(12, 31, 28), PROMPT);
}

TEST(ActivityLevel, MonthlyEntryScreens) {
  struct Case {
    Program program;
    // Each expected row is the full 80 columns: 6 + 64 + 10 for RPT21 and 6 + 15 + 38 + 11 + 10
    // for RPT22, which has a title between form name and key hint.
    std::string row1;
  } cases[] = {
      {programs::rpt21, "FORM-D" + std::string(64, ' ') + "F1 = MENU "},
      {programs::rpt22, "FORM-D" + std::string(15, ' ') + "MONTHLY ACTIVITY BY LEVEL AND CATEGORY" +
                            std::string(11, ' ') + "F1 = MENU "},
  };
  for (const Case& c : cases) {
    Fixture f;
    july_department(f);
    Rig rig;
    // With no keys typed the program stops at its first question, so the screen seen here is the
    // untouched entry screen.
    run_to_wait(rig, c.program);
    EXPECT_EQ(rig.screen.row(1), c.row1);
    EXPECT_EQ(rig.screen.text_at(7, 31, 16), "SELECT MONTH  __");
    EXPECT_TRUE(rig.printer.bytes().empty());
  }
}

// A second digit completes the field, so "12" needs no Enter, and Enter in an empty field gives
// January. In the longer key string the 5 is gone by the time 6 is typed, or the month would not
// be June.
TEST(ActivityLevel, MonthField) {
  struct Case {
    std::string keys;
    std::string month_line;  // the third printed line
  } cases[] = {
      {"7{ENTER}", "              FOR MONTH OF JULY"},
      {"12", "              FOR MONTH OF DECEMBER"},
      {"{ENTER}", "              FOR MONTH OF JANUARY"},
      // Backspace at the start, another function key and "-" keep the field.
      {"{BS}{F3}-5-{CTRL-W}6{ENTER}", "              FOR MONTH OF JUNE"},
      // 13 is above the limit: the field starts again.
      {"136{ENTER}", "              FOR MONTH OF JUNE"},
  };
  for (const Case& c : cases) {
    // Adds the typed keys to any failure message, as the cases share the same checks.
    SCOPED_TRACE(c.keys);
    Fixture f;
    july_department(f);
    Rig rig;
    rig.type(c.keys);
    run_to_wait(rig, programs::rpt21);
    // Stops the test when fewer than three lines were printed, since the next line reads the
    // third.
    ASSERT_GT(printed_lines(rig).size(), 2u);
    EXPECT_EQ(printed_lines(rig)[2], c.month_line);
  }
}

TEST(ActivityLevel, F1InTheMonthFieldLeavesWithAFormFeed) {
  for (Program program : {programs::rpt21, programs::rpt22}) {
    Fixture f;
    july_department(f);
    Rig rig;
    // The digit comes first to show that F1 also leaves a field that is partly filled.
    rig.type("1{F1}");
    EXPECT_EQ(rig.run(program), "HRMENU");
    EXPECT_EQ(rig.printer.bytes(), FF);
  }
}

// Every page is followed by exactly one form feed, whether "Y" or "N" answers the question. The
// last "N" and the F1 after it also give one between them, not two. Tables carried over after "N"
// would double the hours of the third page.
TEST(ActivityLevel, MonthlyYPrintsACopyAndNStartsTheNextMonthFromZero) {
  struct Case {
    Program program;
    const std::string& page;
  } cases[] = {{programs::rpt21, JULY_PAGE_21}, {programs::rpt22, JULY_PAGE_22}};
  for (const Case& c : cases) {
    Fixture f;
    july_department(f);
    Rig rig;
    // July, a copy, July again after "N": the tables start from zero each month.
    rig.type("7{ENTER}YN7{ENTER}N{F1}");
    EXPECT_EQ(rig.run(c.program), "HRMENU");
    EXPECT_EQ(rig.printer.bytes(), c.page + FF + c.page + FF + c.page + FF);
  }
}

TEST(ActivityLevel, Rpt21AnotherMonthCountsOnlyThatMonth) {
  Fixture f;
  july_department(f);
  Rig rig;
  rig.type("7{ENTER}N6{ENTER}");
  run_to_wait(rig, programs::rpt21);
  // After the July page and its form feed, the June page.
  const std::string bytes = rig.printer.bytes();
  // The 3 is the length of FF. This check also guarantees the 61 lines that are erased below.
  ASSERT_EQ(bytes.substr(0, JULY_PAGE_21.size() + 3), JULY_PAGE_21 + FF);
  std::vector<std::string> june = printed_lines(rig);
  // Drops the 60 lines of July and the form feed line, so the indexes that follow count from the
  // top of the June page.
  june.erase(june.begin(), june.begin() + 61);
  ASSERT_EQ(june.size(), 60u);
  EXPECT_EQ(june[2], "              FOR MONTH OF JUNE");
  // Member 10 alone makes this line. The 77.7 June hours of deleted member 20 would show in the
  // first column.
  EXPECT_EQ(june[9], "   LEVEL I      99.9     99.9     99.9     99.9     99.9     99.9     99.9");
  EXPECT_EQ(june[12], "   LEVEL II      0.0      0.0      0.0      0.0      0.0      0.0      0.0");
  // 28 categories of 99.9 hours are 2,797.2; nothing of July's 110.4 is left in it.
  EXPECT_EQ(june[58],
            "   TOTALS - LEVEL I   2,797.2     LEVEL II       0.0      LEVEL III       0.0");
  EXPECT_EQ(june[59], "");
}

// The stranger stands behind a valid member, so the run has already added up hours when it meets
// the unknown ID. Even so no part of a page may be printed.
TEST(ActivityLevel, UnknownIdIsHeldUntilAKeyThenLeavesWithAFormFeed) {
  struct Case {
    Program program;
    std::string keys;
    std::string message;
  } cases[] = {
      {programs::rpt21, "7{ENTER}", "INVALID ID NUMBER"},
      {programs::rpt22, "7{ENTER}", "INVALID ID NUMBER"},
      {programs::rpt25, "", "INVALID ID NO"},
      {programs::rpt26, "", "INVALID ID NO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Fixture f;
    july_department(f);
    // A group for ID 99, which the index does not know, after the first member.
    std::string data02 = f.dir.read("DATA02.DAT");
    std::string stranger;
    for (const std::string& r : kit::activity_records(99, kit::Activity{})) stranger += r;
    // The first member's group takes 12 records, so byte 12 * 515 = 6,180 is where the second
    // group starts. Inserting there keeps every group whole.
    data02.insert(12 * 515, stranger);
    kit::write_bytes(f.dir.path() / "DATA02.DAT", data02);

    Rig rig;
    rig.type(c.keys);
    run_to_wait(rig, c.program);
    // Reads one column more than the message, to prove that nothing follows it on the row.
    EXPECT_EQ(rig.screen.text_at(24, 1, static_cast<int>(c.message.size()) + 1), c.message + " ");
    EXPECT_TRUE(rig.printer.bytes().empty());

    // A new rig brings an empty printer and a new key script while the data files stay as they
    // are. "X" stands for any key that releases the message.
    Rig again;
    again.type(c.keys + "X");
    EXPECT_EQ(again.run(c.program), "HRMENU");
    EXPECT_EQ(again.printer.bytes(), FF);
  }
}

// The LEVEL I line of categories 1-7 (line 9 of the monthly pages, 8 of the annual)
// and, in the rate reports, the amounts line under it.
struct LevelOneCase {
  // The four reports share their expectations through this table. The annual ones have no keys,
  // since they ask for no month and start at once.
  Program program;
  std::string keys;
  // Counted from 0 in the list of printed lines; with rates set, the amounts are at line + 1.
  std::size_t line;
  bool rates;
};
const LevelOneCase LEVEL_ONE_CASES[] = {
    {programs::rpt21, "7{ENTER}", 9, false},
    {programs::rpt22, "7{ENTER}", 8, true},
    {programs::rpt25, "", 8, false},
    {programs::rpt26, "", 8, true},
};

// Only IDs 2 and 5 are live, at 10.00 and 20.00, which gives 2.0 hours and 30.00. One deleted
// member counted by mistake would add 10.0 hours and 990.00. All hours are in slot 1, so the July
// page and the annual sum agree.
TEST(ActivityLevel, DeletedMembersFirstLastAndInARowAddNothing) {
  for (const LevelOneCase& c : LEVEL_ONE_CASES) {
    Fixture f;
    int id = 1;
    // Deleted members have 10.0 hours at 99.00; the others 1.0 at 10.00 and 20.00.
    for (std::string status : {"D", "", "D", "D", "", "D", "D"}) {
      bool deleted = status == "D";
      // Uses the ID before it is advanced below: of the live members, 2 is under 4 and gets 10.00,
      // and 5 gets 20.00.
      std::string rate = deleted ? "99.00" : (id < 4 ? "10.00" : "20.00");
      f.add(member(id++, status), same_rate(rate)).set(1, 1, 1, deleted ? 100 : 10);
    }
    f.write();
    Rig rig;
    rig.type(c.keys);
    run_to_wait(rig, c.program);
    std::vector<std::string> lines = printed_lines(rig);
    ASSERT_GT(lines.size(), c.line + 1);
    EXPECT_EQ(lines[c.line],
              "   LEVEL I       2.0      0.0      0.0      0.0      0.0      0.0      0.0");
    if (c.rates) {
      EXPECT_EQ(lines[c.line + 1],
                "                30.00     0.00     0.00     0.00     0.00     0.00     0.00");
    }
  }
}

TEST(ActivityLevel, AGroupCutShortByTheEndOfTheFileCountsAsZeros) {
  for (const LevelOneCase& c : LEVEL_ONE_CASES) {
    Fixture f;
    auto& first = f.add(member(1), same_rate("1.00"));
    first.set(2, 15, 1, 100);
    first.set(3, 1, 1, 200);
    auto& cut = f.add(member(2), same_rate("1.00"));
    cut.set(1, 1, 1, 50);
    cut.set(2, 1, 1, 30);
    cut.set(2, 15, 1, 700);  // record 18 and later are cut off
    cut.set(3, 1, 1, 700);
    f.write();
    // Has to come after write, which creates the file at full length.
    f.cut_activity(12 + 5);  // the second group keeps its records g to g+4

    Rig rig;
    rig.type(c.keys);
    run_to_wait(rig, c.program);
    std::vector<std::string> lines = printed_lines(rig);
    const std::size_t step = 3;  // a level block is three lines
    ASSERT_GT(lines.size(), c.line + 2 * step);
    EXPECT_EQ(lines[c.line],
              "   LEVEL I       5.0      0.0      0.0      0.0      0.0      0.0      0.0");
    EXPECT_EQ(lines[c.line + step],
              "   LEVEL II      3.0      0.0      0.0      0.0      0.0      0.0      0.0");
    EXPECT_EQ(lines[c.line + 2 * step],
              "   LEVEL III    20.0      0.0      0.0      0.0      0.0      0.0      0.0");
    // The hours totals: LEVEL II is 3.0 + 10.0 of the first member only.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "   TOTALS - LEVEL I       5.0     LEVEL II      13.0      LEVEL III"
                        "      20.0"),
              lines.end());
  }
}

// DATA01.DAT still lists a member, but there is no activity record to read. The report must print
// a complete page of zeros and not end without output.
TEST(ActivityLevel, AnEmptyActivityFilePrintsZeros) {
  struct Case {
    Program program;
    std::string keys;
    std::size_t page_lines;
  } cases[] = {
      {programs::rpt21, "7{ENTER}", 60},
      {programs::rpt22, "7{ENTER}", 59},
      {programs::rpt25, "", 58},
      {programs::rpt26, "", 59},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.add(member(10), same_rate("10.00")).set(1, 1, 1, 50);
    f.write();
    kit::write_bytes(f.dir.path() / "DATA02.DAT", "");
    Rig rig;
    rig.type(c.keys);
    run_to_wait(rig, c.program);
    std::vector<std::string> lines = printed_lines(rig);
    ASSERT_EQ(lines.size(), c.page_lines);
    int level_lines = 0;
    for (const std::string& line : lines) {
      // True for lines that begin with the text. The totals line begins with "TOTALS" and is
      // passed over.
      if (line.rfind("   LEVEL", 0) != 0) continue;
      ++level_lines;
      // From column 14 on, the three level lines are alike, because the longer labels have fewer
      // blanks after them.
      EXPECT_EQ(line.substr(14), "   0.0      0.0      0.0      0.0      0.0      0.0      0.0");
    }
    // Four blocks of seven categories with three levels each.
    EXPECT_EQ(level_lines, 12);
    // Searched for and not indexed, because the totals line is entry 58 in RPT21 and entry 57 in
    // the other three.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "   TOTALS - LEVEL I       0.0     LEVEL II       0.0      LEVEL III"
                        "       0.0"),
              lines.end());
  }
}

TEST(ActivityLevel, Rpt25AddsTheTwelveMonths) {
  Fixture f;
  auto& a = f.add(member(10));
  for (int slot = 1; slot <= 12; ++slot) {
    a.set(1, 1, slot, 25);   // 12 x 2.5
    a.set(2, 3, slot, 999);  // 12 x 99.9
  }
  f.add(member(20, "D")).set(1, 1, 1, 500);
  auto& b = f.add(member(30));
  b.set(3, 28, 1, 10);   // July
  b.set(3, 28, 12, 12);  // June
  b.set(3, 27, 5, -1);   // a blank field counts as 0.0
  f.write();

  Rig rig;
  // "Y" prints a copy and "N" leaves for the menu, so this run ends by itself and returns the
  // program it starts.
  rig.type("YN");
  EXPECT_EQ(rig.run(programs::rpt25), "HRMENU");
  std::vector<std::string> lines = printed_lines(rig);
  // Two identical copies, each numbered page 1, the second after a form feed,
  // and the form feed of leaving.
  ASSERT_EQ(lines.size(), 58u + 1 + 58 + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 58),
            std::vector<std::string>(lines.begin() + 59, lines.begin() + 117));
  EXPECT_EQ(lines[58], "\f");
  EXPECT_EQ(lines[117], "\f");

  EXPECT_EQ(lines[0],
            "          ANNUAL ACTIVITY BY LEVEL AND CATEGORY          DATE 03-15-85  PAGE   1");
  // The annual page has four blank lines where the monthly one names its month.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[5], "                FIRE     EMS      HAZM     RESC     DRIV     PUMP     LADD");
  EXPECT_EQ(lines[8], "   LEVEL I      30.0      0.0      0.0      0.0      0.0      0.0      0.0");
  EXPECT_EQ(lines[11],
            "   LEVEL II      0.0      0.0   1198.8      0.0      0.0      0.0      0.0");
  // The blocks are 13 lines apart, so LEVEL III of the last block is 14 + 3 * 13 = 53. Its 2.2 is
  // 1.0 of July plus 1.2 of June.
  EXPECT_EQ(lines[53],
            "   LEVEL III     0.0      0.0      0.0      0.0      0.0      0.0      2.2");
  // The totals have a thousands comma, 1,198.8, while the category column above shows the same sum
  // as 1198.8.
  EXPECT_EQ(lines[57],
            "   TOTALS - LEVEL I      30.0     LEVEL II   1,198.8      LEVEL III       2.2");
}

TEST(ActivityLevel, Rpt26RoundsEveryMonthsAmountBeforeAddingIt) {
  Fixture f;
  // 1.0 hour a month: six months at 10.00 and six at 12.50 make 135.00.
  std::array<std::string, 12> rates;
  // Index 0 is July, so July to December cost 10.00 and January to June 12.50. A single rate used
  // for the whole year would give 120.00 or 150.00 in place of 135.00.
  for (int s = 0; s < 12; ++s) rates[s] = s < 6 ? "10.00" : "12.50";
  kit::Activity& a = f.add(member(10), rates);
  for (int slot = 1; slot <= 12; ++slot) a.set(2, 3, slot, 10);
  a.set(3, 1, 7, 999);  // 99.9 hours in January at 12.50: 1248.75, with no thousands comma
  // 2.5 hours a month at 10.25: twelve times 25.63 is 307.56, not 307.50.
  kit::Activity& b = f.add(member(20), same_rate("10.25"));
  for (int slot = 1; slot <= 12; ++slot) b.set(1, 1, slot, 25);
  f.write();

  Rig rig;
  rig.type("YN");
  EXPECT_EQ(rig.run(programs::rpt26), "HRMENU");
  std::vector<std::string> lines = printed_lines(rig);
  // Two copies of 59 lines, each followed by a form feed line, 120 entries in all; the second copy
  // starts at entry 60.
  ASSERT_EQ(lines.size(), 59u + 1 + 59 + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 59),
            std::vector<std::string>(lines.begin() + 60, lines.begin() + 119));
  EXPECT_EQ(lines[119], "\f");

  EXPECT_EQ(lines[8], "   LEVEL I      30.0      0.0      0.0      0.0      0.0      0.0      0.0");
  EXPECT_EQ(lines[9],
            "               307.56     0.00     0.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[11],
            "   LEVEL II      0.0      0.0     12.0      0.0      0.0      0.0      0.0");
  EXPECT_EQ(lines[12],
            "                 0.00     0.00   135.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[14],
            "   LEVEL III    99.9      0.0      0.0      0.0      0.0      0.0      0.0");
  EXPECT_EQ(lines[15],
            "              1248.75     0.00     0.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[57],
            "   TOTALS - LEVEL I      30.0     LEVEL II      12.0      LEVEL III      99.9");
  // Amounts are totalled per level under the hours. Each level has amounts in one category only,
  // so these repeat the columns above, now with a comma in 1,248.75.
  EXPECT_EQ(lines[58],
            "                        307.56                 135.00                 1,248.75");
}

}  // namespace
