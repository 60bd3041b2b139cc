// The check lists: RPT07 (manual) and RPT08 (MCS evaluation) in ID order over
// the whole index, RPT09 and RPT10 (expiration dates) in two phases around
// SORTER, run in-process over small departments written with the data kit.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/printout.h"
#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;
using Program = void (*)(framework::Console&);

// Three quoted fields, month, day and year, ended by CR LF. The headings print them as 03-15-85.
const std::string HDRREC = "\"03\",\"15\",\"85\"\r\n";
// The form feed has a CR LF of its own, so a printout split into lines shows it as a separate line
// "\f".
const std::string FF = "\f\r\n";

// Printed lines, each ended by CR LF.
std::string lines(std::initializer_list<std::string_view> texts) {
  // An empty text gives a bare CR LF, a blank line on the paper. An empty list would give no bytes
  // at all.
  std::string bytes;
  for (std::string_view t : texts) bytes.append(t).append("\r\n");
  return bytes;
}

using test_members::member;

// A department in DATA01.DAT record order, and the menu's date 03/15/85.
void write_members(const std::vector<kit::Member>& members, kit::Params params = {}) {
  // Everything goes to the current directory, so a test makes its ScratchDir before calling this.
  // HDRREC.DAT has to be written again for each directory, since the reports delete it when they
  // leave for the menu.
  kit::Department d;
  d.members = members;
  d.params = std::move(params);
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", HDRREC);
}

// Members 1 to n, alike but for number and name. Their expiration date 04/10/85 lies inside the
// range 01/01/85 to 12/31/85, so RPT09 lists them all when that range is typed.
std::vector<kit::Member> numbered_members(int n) {
  std::vector<kit::Member> members;
  for (int i = 1; i <= n; ++i) {
    kit::Member m = member(i, "MEMBER " + std::to_string(i));
    m.cert_level = "FF I";
    m.cert_expires = "041085";
    members.push_back(m);
  }
  return members;
}

// The two names RPT08 offers as choices 1 and 2 and prints over its columns. The other parameters
// keep their defaults.
kit::Params evaluations() {
  kit::Params p;
  p.mcs1 = "ENG";
  p.mcs2 = "TRK";
  return p;
}

// The department files, to show that no report changes them.
std::vector<std::string> department_bytes(const kit::ScratchDir& dir) {
  // The order of the names is fixed, so two of these lists can be compared whole. A test that
  // alters one of the files itself must take its first list after that.
  std::vector<std::string> bytes;
  for (const char* name : {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX", "EODCTL.DAT"})
    bytes.push_back(dir.read(name));
  return bytes;
}

// ---------------------------------------------------------------------------
// RPT07

const std::string RPT07_TOP = lines({
    "",
    "                     CHECK LIST - MANUAL                   03-15-85  PAGE    1",
    "",
    "     AS OF 03-15-85, THE RECORDS OF THE FOLLOWING PERSON(S) INDICATE THAT A",
    "      MANUAL HAS NOT BEEN ISSUED:",
    "",
    "        NAME                  DATE APPOINTED",
    "",
});

// The records are out of ID order on purpose: the printout must follow the index, 10, 25, 40, 50.
// ID 20 is deleted and ID 30 has the manual, which leaves four of the six members.
TEST(Rpt07, ListsEveryoneWithoutTheManualOverTheWholeIndex) {
  kit::ScratchDir dir;
  std::vector<kit::Member> m = {member(40, "DAVIS, ANN"), member(10, "ADAMS, JOHN"),
                                member(20, "BROWN, BOB"), member(30, "CLARK, MARY"),
                                member(50, "EVANS, TOM"), member(25, "BAKER, SUE")};
  m[0].appointed_date = "090182";
  m[1].manual_issued = "";  // blank: not issued
  m[1].appointed_date = "060178";
  m[2].status = "D";  // deleted, whatever the flag
  m[3].manual_issued = "Y";
  m[4].manual_issued = "y";  // only a capital Y counts
  m[5].appointed_date = "111580";
  write_members(m);
  // The control record counts one entry: the list walks the index all the same.
  kit::write_file("EODCTL.DAT", {kit::control_record(1)});
  // Taken after EODCTL.DAT was rewritten, so the comparison at the end is with the altered control
  // record.
  auto before = department_bytes(dir);

  Rig rig;
  rig.type("N");
  EXPECT_EQ(rig.run(programs::rpt07), "HRMENU");
  // EVANS, TOM was given no appointed date, and a blank date prints as blanks around its two
  // dashes.
  EXPECT_EQ(rig.printer.bytes(), RPT07_TOP +
                                     lines({
                                         "        ADAMS, JOHN              06-01-78",
                                         "        BAKER, SUE               11-15-80",
                                         "        DAVIS, ANN               09-01-82",
                                         "        EVANS, TOM                 -  -  ",
                                         "",
                                         "           4 - TOTAL",
                                     }) +
                                     FF);
  // The report deletes the menu's date file when it goes back to the menu.
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  EXPECT_EQ(department_bytes(dir), before);
}

TEST(Rpt07, AnotherCopyStartsWithAFormFeedAndPageOne) {
  kit::ScratchDir dir;
  write_members({member(1, "ADAMS, JOHN")});
  Rig rig;
  rig.type("yYN");  // a small y is asked again
  EXPECT_EQ(rig.run(programs::rpt07), "HRMENU");
  // Both copies must be the same text, so the second one's page number starts again at 1 and does
  // not go on to 2.
  std::string copy =
      RPT07_TOP + lines({"        ADAMS, JOHN                -  -  ", "", "           1 - TOTAL"});
  EXPECT_EQ(rig.printer.bytes(), copy + FF + copy + FF);

  // With no keys typed, the first key the report asks for throws KeysExhausted, and the screen
  // stays as it was at that moment. Other tests use the same means to look at a form.
  Rig asking;  // the question stands over "PLEASE WAIT"
  EXPECT_THROW(programs::rpt07(asking.con), platform::KeysExhausted);
  // The row is 30 blanks, 28 characters of question and 22 blanks, 80 in all. The underscore is
  // the last of the 28, so the cursor stands on it at column 58.
  EXPECT_EQ(asking.screen.row(12),
            std::string(30, ' ') + "PRINT ANOTHER REPORT (Y/N) _" + std::string(22, ' '));
  EXPECT_EQ(asking.screen.cursor_column(), 58);
}

// ---------------------------------------------------------------------------
// RPT08

std::string rpt08_top(std::string_view chosen) {
  // The name is put in as it is given. The blank choice is passed as three blanks, so that the
  // words after it stay in the columns they have with ENG or TRK.
  return lines({
      "",
      "                 CHECK LIST - MCS EVALUATION               03-15-85  PAGE    1",
      "",
      "     AS OF 03-15-85, THE RECORDS OF THE FOLLOWING PERSON(S) INDICATE THAT",
      "      THE MCS EVALUATION FOR " + std::string(chosen) + " IS NOT A 'Y':",
      "",
      "                              MCS EVALUATION",
      "        NAME                    ENG   TRK",
      "",
  });
}

// Chosen so that the two lists differ. ENG is wanting for ADAMS, BROWN and EVANS, TRK for BROWN
// and CLARK. DAVIS is deleted and belongs to neither. The IDs are out of record order, so the
// lists also show the index order.
std::vector<kit::Member> evaluated_members() {
  std::vector<kit::Member> m = {member(30, "CLARK, MARY"), member(10, "ADAMS, JOHN"),
                                member(20, "BROWN, BOB"), member(40, "DAVIS, ANN"),
                                member(50, "EVANS, TOM")};
  m[0].mcs1_done = "Y";
  m[1].mcs2_done = "Y";
  m[2].mcs1_done = m[2].mcs2_done = "";  // blank: not done, printed as blanks
  m[3].status = "D";
  m[4].mcs1_done = "y";
  m[4].mcs2_done = "Y";
  return m;
}

TEST(Rpt08, EachChoiceListsWhoseEvaluationIsNotDone) {
  struct Case {
    const char* keys;
    std::string printed;
  };
  // The small y of EVANS, TOM does not count as done, so he is listed under ENG, with the letter
  // printed as it is stored.
  const std::string first = rpt08_top("ENG") + lines({
                                                   "        ADAMS, JOHN              N     Y",
                                                   "        BROWN, BOB                      ",
                                                   "        EVANS, TOM               y     Y",
                                                   "",
                                                   "           3 - TOTAL",
                                               });
  const std::string second = rpt08_top("TRK") + lines({
                                                    "        BROWN, BOB                      ",
                                                    "        CLARK, MARY              Y     N",
                                                    "",
                                                    "           2 - TOTAL",
                                                });
  // Choice 0, Enter at once: a heading without a name, nobody and a total of 0.
  const std::string none = rpt08_top("   ") + lines({"", "           0 - TOTAL"});
  // F1 sends a form feed even when no list was printed, which is why the keys "{F1}" alone give
  // FF.
  const Case cases[] = {
      // One list after the other, parted by the next heading's form feed; F1
      // ejects the last.
      {"12{F1}", first + FF + second + FF},
      // 3 is beyond the choices and F2 means nothing: both are asked again.
      {"3{F2}{ENTER}{F1}", none + FF},
      {"{F1}", FF},
      // Backspace at the start steps the field loop back: after the choice the
      // field is asked once more, Enter keeping it and a key replacing it.
      {"{BS}1{ENTER}{F1}", first + FF},
      {"{BS}12{F1}", second + FF},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_members(evaluated_members(), evaluations());
    Rig rig;
    rig.type(c.keys);
    EXPECT_EQ(rig.run(programs::rpt08), "HRMENU") << c.keys;
    EXPECT_EQ(rig.printer.bytes(), c.printed) << c.keys;
    // No key may be left over: a report that went back to the menu too early would leave some
    // unread.
    EXPECT_EQ(rig.keys.left(), 0u) << c.keys;
    EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  }
}

TEST(Rpt08, TheFormShowsTheEvaluationNames) {
  kit::ScratchDir dir;
  write_members(evaluated_members(), evaluations());
  Rig rig;
  rig.type("1");  // a list, then the form again with the choice back at 0
  // The "1" starts its list without Enter. The report then returns to the form and throws there
  // for want of a key, which leaves the form on the screen to be read.
  EXPECT_THROW(programs::rpt08(rig.con), platform::KeysExhausted);
  // The arguments are row, column and length, counted from 1: here the whole 80 columns of the top
  // row.
  EXPECT_EQ(rig.screen.text_at(1, 1, 80),
            " FORM-A" + std::string(63, ' ') + "F1 = MENU" + std::string(1, ' '));
  EXPECT_EQ(rig.screen.text_at(3, 27, 27), "CHECK LIST - MCS EVALUATION");
  // A choice of 0 is shown as an underscore, and the cursor waits on it at row 8, column 33.
  EXPECT_EQ(rig.screen.text_at(8, 33, 14), "_ SELECT MONTH");
  EXPECT_EQ(rig.screen.text_at(10, 37, 7), "1 - ENG");
  EXPECT_EQ(rig.screen.text_at(12, 37, 7), "2 - TRK");
  EXPECT_EQ(rig.screen.cursor_row(), 8);
  EXPECT_EQ(rig.screen.cursor_column(), 33);
}

// Backspace, then "1": the field is asked once more, showing the "1", and nothing
// is printed yet.
TEST(Rpt08, BackspaceFirstAsksTheChoiceOnceMore) {
  kit::ScratchDir dir;
  write_members(evaluated_members(), evaluations());
  Rig rig;
  // Without the Backspace the same "1" would start a list at once, as it does in the form test
  // above.
  rig.type("{BS}1");
  EXPECT_THROW(programs::rpt08(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(8, 33, 1), "1");
  EXPECT_EQ(rig.screen.cursor_row(), 8);
  EXPECT_EQ(rig.screen.cursor_column(), 33);
  EXPECT_EQ(rig.printer.bytes(), "");
}

TEST(Rpt08, AnEmptyParameterFileLeavesForTheMenu) {
  kit::ScratchDir dir;
  write_members(evaluated_members(), evaluations());
  // The file is there but holds no bytes, so the message names record 1 and does not call the file
  // missing.
  kit::write_bytes("DATA00.DAT", "");
  Rig rig;
  // The message holds the screen until a key is pressed; the space is that key.
  rig.type(" ");
  EXPECT_EQ(rig.run(programs::rpt08), "HRMENU");
  EXPECT_EQ(rig.last_message(), "RECORD 1 OF DATA00.DAT IS MISSING - PRESS ANY KEY");
  EXPECT_EQ(rig.printer.bytes(), "");
}

// ---------------------------------------------------------------------------
// RPT09 and RPT10

// The extraction phase with keys: it hands over to SORTER.
void extract(Program program, std::string_view keys) {
  // The rig ends with this function, so the printing phase gets a new screen, keyboard and
  // printer. What passes between the phases is in the files of the current directory: the sort
  // request, the date range, the work file and HDRREC.DAT.
  Rig rig;
  rig.type(keys);
  EXPECT_EQ(rig.run(program), "SORTER") << keys;
}

// What SORTER does with the work file, and the report started again: the printing
// phase with keys, which end on the date form with F1.
std::string sort_and_print(const kit::ScratchDir& dir, Program program, std::size_t length,
                           std::string_view keys = "N{F1}") {
  // The work file is sorted in place in records of the given length, 35 bytes for RPT09 and 40 for
  // RPT10. The request in SORTPARM.DAT stays as the extraction left it, because without it the
  // report would begin with the date form.
  kit::write_bytes("WORKDETL.DAT", programs::sorted_records(dir.read("WORKDETL.DAT"), length));
  Rig rig;
  rig.type(keys);
  EXPECT_EQ(rig.run(program), "HRMENU");
  // The last keys must have been read too: the answer about another copy, then F1 on the date form
  // to which that answer leads.
  EXPECT_EQ(rig.keys.left(), 0u);
  return rig.printer.bytes();
}

// Sets the fields RPT09 works from. Dates are month, day and year in six digits, so "061585"
// prints as 06-15-85.
kit::Member certified(int id, std::string name, std::string level, std::string expires) {
  kit::Member m = member(id, std::move(name));
  m.cert_level = std::move(level);
  m.cert_expires = std::move(expires);
  return m;
}

// The same for the fields RPT10 works from. The certificate number may be empty; it then prints as
// blanks.
kit::Member ems(int id, std::string name, std::string level, std::string expires,
                std::string number) {
  kit::Member m = member(id, std::move(name));
  m.ems_level = std::move(level);
  m.ems_expires = std::move(expires);
  m.ems_number = std::move(number);
  return m;
}

// The range is passed ready for print, with its closing colon, as in "03-15-85 AND 06-15-85:".
std::string rpt09_top(std::string_view range) {
  return lines({
      "",
      "                CHECK LIST - EXPIRATION DATES              03-15-85  PAGE    1",
      "",
      "        THE FOLLOWING PERSON(S) HAVE AN EXPIRATION DATE THAT FALLS BETWEEN",
      "         " + std::string(range),
      "",
      "        NAME                           LEVEL          EXPIRATION DATE",
      "",
  });
}

// Of the eleven members, four drop out: 3 and 5 lie a day outside the range, 6 is deleted and 7
// has no date. Both end days belong to the range.
TEST(Rpt09, ListsTheRangeByLevelThenDateThenName) {
  kit::ScratchDir dir;
  std::vector<kit::Member> m = {
      certified(1, "MILLER, KAREN", "FF II", "061585"),  // the last day of the range
      certified(2, "ADAMS, JOHN", "FF I", "052085"),
      certified(3, "BAKER, SUE", "FF II", "031485"),  // a day before it
      certified(4, "CARTER, JIM", "FF I", "031585"),  // its first day
      certified(5, "DAVIS, ANN", "FF II", "061685"),  // a day after it
      certified(6, "EVANS, TOM", "FF I", "052085"),   // deleted
      certified(7, "FORD, AL", "FF I", ""),           // no date
      certified(8, "BROWN, BOB", "FF I", "052085"),
      certified(9, "GARCIA, LUIS", "FO I", "040185"),
      certified(10, "HAYES, RON", "FF II", "041085"),
      certified(11, "NOVAK, EVA", "", "050185"),  // no level: listed first
  };
  m[5].status = "D";
  write_members(m);
  auto before = department_bytes(dir);

  // Six digits for the from date, six for the to date, and Y to accept them. The fields move on by
  // themselves, so no Enter is needed between them.
  extract(programs::rpt09, "031585061585Y");
  // The range is kept in this file because the printing phase is a new run and needs it for the
  // heading.
  EXPECT_EQ(dir.read("TESTDATE.DAT"), "\"03\",\"15\",\"85\",\"06\",\"15\",\"85\"\r\n");
  EXPECT_TRUE(dir.exists("HDRREC.DAT"));  // the printing phase reads it
  const std::string copy = rpt09_top("03-15-85 AND 06-15-85:") +
                           lines({
                               "        NOVAK, EVA                                       05-01-85",
                               "        CARTER, JIM                    FF I              03-15-85",
                               "        ADAMS, JOHN                    FF I              05-20-85",
                               "        BROWN, BOB                     FF I              05-20-85",
                               "        HAYES, RON                     FF II             04-10-85",
                               "        MILLER, KAREN                  FF II             06-15-85",
                               "        GARCIA, LUIS                   FO I              04-01-85",
                               "",
                               "           7 - TOTAL",
                           });
  // Y prints a second copy from the same sorted work file, N ends the copies and F1 leaves the
  // date form.
  EXPECT_EQ(sort_and_print(dir, programs::rpt09, 35, "YN{F1}"), copy + FF + copy + FF);
  for (const char* gone : {"SORTPARM.DAT", "TESTDATE.DAT", "WORKDETL.DAT", "HDRREC.DAT"})
    EXPECT_FALSE(dir.exists(gone)) << gone;
  EXPECT_EQ(department_bytes(dir), before);
}

// BAKER has no level, CARTER no date and EVANS is deleted, so four of seven are listed. The two
// members named ADAMS, JOHN agree in level, date and name, and the number puts E100 before E200.
TEST(Rpt10, ListsHoldersOfAnEmsLevelByLevelDateNameAndNumber) {
  kit::ScratchDir dir;
  std::vector<kit::Member> m = {
      ems(1, "ADAMS, JOHN", "EMT", "070185", "E200"),
      ems(2, "BAKER, SUE", "", "050185", "E300"),  // no level, a date all the same
      ems(3, "ADAMS, JOHN", "EMT", "070185", "E100"),
      ems(4, "CARTER, JIM", "PAR", "", "P1"),  // a level without a date
      ems(5, "DAVIS, ANN", "EMT", "030185", ""),
      ems(6, "EVANS, TOM", "FR", "100185", "F9"),  // deleted
      ems(7, "FORD, AL", "FR", "123185", "F12345678"),
  };
  m[5].status = "D";
  write_members(m);

  extract(programs::rpt10, "010185123185Y");
  EXPECT_EQ(sort_and_print(dir, programs::rpt10, 40),
            lines({
                "",
                "            CHECK LIST - EMS EXPIRATION DATES              03-15-85  PAGE    1",
                "",
                "        THE FOLLOWING PERSON(S) HAVE AN EXPIRATION DATE THAT FALLS BETWEEN",
                "         01-01-85 AND 12-31-85:",
                "",
                "        NAME                          TYPE        CERT NO.      EXP. DATE",
                "",
                "        DAVIS, ANN                    EMT                       03-01-85",
                "        ADAMS, JOHN                   EMT         E100          07-01-85",
                "        ADAMS, JOHN                   EMT         E200          07-01-85",
                "        FORD, AL                      FR          F12345678     12-31-85",
                "",
                "           4 - TOTAL",
            }) + FF);
  EXPECT_FALSE(dir.exists("WORKDETL.DAT"));
}

TEST(Rpt09, WhoIsInTheRange) {
  struct Case {
    const char* keys;
    std::vector<std::string> expires;  // of MEMBER 1, 2, ... all of one level
    std::string range;
    std::vector<int> listed;  // member numbers in printed order
  };
  // In the first case the dates compare as year, month, day: 841201, 850115, 850228, so members 5,
  // 4 and 2 are listed in that order. Compared as stored, month first, 120184 would come last. In
  // the one-day case members 2 and 4 share a date and follow by name.
  const Case cases[] = {
      // Across a year end the dates still come in their order.
      {"110184022885Y",
       {"030185", "022885", "103184", "011585", "120184"},
       "11-01-84 AND 02-28-85:",
       {5, 4, 2}},
      {"040185040185Y", {"040285", "040185", "033185", "040185"}, "04-01-85 AND 04-01-85:", {2, 4}},
      // Nobody: an empty work file, sorted all the same, and a total of 0.
      {"010180123180Y", {"040185", ""}, "01-01-80 AND 12-31-80:", {}},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    std::vector<kit::Member> m;
    // Members are numbered from 1 and the dates from 0, so member n has expires[n - 1]. The loop
    // that builds the expected lines uses the same rule.
    for (std::size_t i = 0; i < c.expires.size(); ++i) {
      int n = static_cast<int>(i + 1);
      m.push_back(certified(n, "MEMBER " + std::to_string(n), "FF I", c.expires[i]));
    }
    write_members(m);
    extract(programs::rpt09, c.keys);
    std::string expected = rpt09_top(c.range);
    for (int n : c.listed) {
      std::string name = "MEMBER " + std::to_string(n);
      // The name column is 20 wide. The padding keeps the level and the date in their columns
      // whatever the length of the name.
      name.resize(20, ' ');
      expected += lines({"        " + name + "           FF I              " +
                         framework::date_text(c.expires[n - 1])});
    }
    // Eleven blanks fit a total of one digit, which is enough here, as no case lists more than
    // three members.
    expected += lines({"", "           " + std::to_string(c.listed.size()) + " - TOTAL"});
    EXPECT_EQ(sort_and_print(dir, programs::rpt09, 35), expected + FF) << c.keys;
  }
}

TEST(Rpt09, TheDateForm) {
  struct Case {
    const char* what;
    const char* keys;
    const char* range;  // TESTDATE.DAT without quotes and commas
  };
  // In the first case the to date 03/01/85 is earlier than 06/01/85, so the next six digits,
  // 063085, replace it. In the second, year 00 counts as before 99, so 01/01/00 is refused in the
  // same way. In the third, the six Enters keep month, day and year of both dates after N.
  const Case cases[] = {
      {"a from date after the to date goes back to the to month", "060185030185063085Y",
       "060185063085"},
      {"a range from year 99 to year 00 cannot be entered", "123199010100123199Y", "123199123199"},
      {"N offers the values entered", "031585061585N{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}Y",
       "031585061585"},
      {"a minus is no date, nor F2", "5-03{F2}1585061585Y", "031585061585"},
      {"a month beyond 12 is typed again", "13031585061585Y", "031585061585"},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_members(numbered_members(1));
    extract(programs::rpt09, c.keys);
    std::string line = dir.read("TESTDATE.DAT");
    // Keeping the digits alone turns the file's six quoted fields into the twelve digits the case
    // gives.
    std::string digits;
    for (char ch : line)
      if (ch >= '0' && ch <= '9') digits += ch;
    EXPECT_EQ(digits, c.range) << c.what;
    // Six fields of two digits in quotes make 24 bytes, five commas 5 and CR LF 2: 31 in all. This
    // catches a missing or extra quote or comma, which the digits alone would not show.
    EXPECT_EQ(line.size(), 31u) << c.what;
  }

  kit::ScratchDir dir;
  write_members(numbered_members(1));
  Rig rig;
  // The keys end right after a to date that is too early, so the form is left showing both dates.
  rig.type("060185030185");
  EXPECT_THROW(programs::rpt09(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(1, 1, 80),
            " FORM-B" + std::string(63, ' ') + "F1 = MENU" + std::string(1, ' '));
  EXPECT_EQ(rig.screen.text_at(3, 26, 29), "CHECK LIST - EXPIRATION DATES");
  EXPECT_EQ(rig.screen.text_at(11, 33, 16), "EXPIRATION DATES");
  EXPECT_EQ(rig.screen.text_at(12, 33, 15), "FROM         TO");
  EXPECT_EQ(rig.screen.text_at(14, 31, 20), "06/01/85    03/01/85");
  EXPECT_EQ(rig.screen.cursor_row(), 14);
  // Row 14 holds two dates of 8 characters with 4 blanks between them, starting at column 31, so
  // the to month is at 31 + 12 = 43.
  EXPECT_EQ(rig.screen.cursor_column(), 43);  // back on the to month
}

TEST(Rpt09, F1OnTheDateFormLeavesWithoutAFormFeed) {
  kit::ScratchDir dir;
  write_members(numbered_members(1));
  Rig rig;
  // F1 is pressed after the month and day of the from date, with the year still to be typed.
  // Unlike RPT08, this report sends no form feed when nothing was printed.
  rig.type("0315{F1}");
  EXPECT_EQ(rig.run(programs::rpt09), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  EXPECT_FALSE(dir.exists("TESTDATE.DAT"));
}

TEST(Rpt09, AfterAListTheDateFormStartsAtZero) {
  kit::ScratchDir dir;
  write_members(numbered_members(1));
  extract(programs::rpt09, "031585061585Y");
  kit::write_bytes("WORKDETL.DAT", programs::sorted_records(dir.read("WORKDETL.DAT"), 35));
  Rig rig;
  // N leads back to the date form within the same run, so this also shows that the range just
  // printed is not offered again.
  rig.type("N{ENTER}");  // Enter keeps the month 0, which is not a month
  EXPECT_THROW(programs::rpt09(rig.con), platform::KeysExhausted);
  EXPECT_EQ(rig.screen.text_at(14, 31, 20), "__/__/__    __/__/__");
  EXPECT_EQ(rig.screen.cursor_column(), 31);
  // The work file goes once the list is done, but HDRREC.DAT stays, as the report has not yet left
  // for the menu and may need the date for another list.
  EXPECT_FALSE(dir.exists("WORKDETL.DAT"));
  EXPECT_TRUE(dir.exists("HDRREC.DAT"));
}

TEST(ExpirationLists, TheWorkFileIsMadeAnewWithTheDateAsSixDigits) {
  struct Case {
    Program program;
    kit::Member member;
    std::string record;
  };
  // The work file holds the date as year, month, day, 850410 for 04/10/85, so that a plain
  // comparison of bytes sorts it. RPT09's record is the level in 6 columns, the date, and the
  // name, filled with blanks to 35. RPT10's is the level in 3, the date, the name in 20 and the
  // number in 11, which makes 40.
  const Case cases[] = {
      {programs::rpt09, certified(1, "ADAMS, JOHN", "FF II", "041085"),
       "FF II 850410ADAMS, JOHN            "},
      {programs::rpt10, ems(1, "ADAMS, JOHN", "EMT", "041085", "E12345678"),
       "EMT850410ADAMS, JOHN         E12345678  "},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_members({c.member});
    // Far longer than one record, so a report that wrote over the start of the old file, or added
    // to its end, would fail the comparison of the whole file.
    kit::write_bytes("WORKDETL.DAT", std::string(2000, 'X'));  // left from before
    extract(c.program, "010185123185Y");
    EXPECT_EQ(dir.read("WORKDETL.DAT"), c.record);
  }
}

TEST(ExpirationLists, AnotherReportsRequestMeansTheDateForm) {
  for (Program program : {programs::rpt09, programs::rpt10}) {
    kit::ScratchDir dir;
    write_members(numbered_members(1));
    // RPT09's and RPT10's requests name the same file with records of their own.
    bool rpt09 = program == programs::rpt09;
    // The request and the work file agree with each other, one record of the length named, so the
    // report has to turn them away because the request is another program's.
    kit::write_bytes("SORTPARM.DAT",
                     records::sort_request_record({.program = rpt09 ? "RPT10" : "RPT09",
                                                   .kind = '1',
                                                   .file = "WORKDETL.DAT",
                                                   .record_length = rpt09 ? 40.0f : 35.0f}));
    kit::write_bytes("WORKDETL.DAT", std::string(rpt09 ? 40 : 35, 'A'));
    Rig rig;
    EXPECT_THROW(program(rig.con), platform::KeysExhausted);
    EXPECT_EQ(rig.screen.text_at(1, 2, 6), "FORM-B");
    EXPECT_EQ(rig.printer.bytes(), "");
    // The foreign request is deleted by the time the date form asks for its first key.
    EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
  }
}

TEST(ExpirationLists, AMissingFileLeavesForTheMenu) {
  kit::ScratchDir dir;
  write_members(numbered_members(1));
  // Removed after the department was written, so DATA01.IDX is still there and names records of a
  // file that is gone.
  fs::remove("DATA01.DAT");
  Rig rig;
  // The last space answers the message that the file is missing; the keys before it fill in and
  // accept the date form.
  rig.type("010185123185Y ");
  EXPECT_EQ(rig.run(programs::rpt09), "HRMENU");
  EXPECT_EQ(rig.last_message(), "FILE DATA01.DAT IS MISSING OR UNREADABLE - PRESS ANY KEY");
  EXPECT_EQ(rig.printer.bytes(), "");
  // A failed extraction leaves no request, range or work file behind for a later run to take up.
  for (const char* gone : {"SORTPARM.DAT", "TESTDATE.DAT", "WORKDETL.DAT"})
    EXPECT_FALSE(dir.exists(gone)) << gone;
}

// A request whose work file is gone is no sorted list: the report begins again
// with the date form.
TEST(ExpirationLists, ARequestWithoutItsWorkFileBeginsAgain) {
  kit::ScratchDir dir;
  write_members(numbered_members(1));
  // Byte for byte what RPT09 writes for itself, as the comparison after the run shows: the
  // extraction begun again puts the same request back.
  const std::string request = records::sort_request_record(
      {.program = "RPT09", .kind = '1', .file = "WORKDETL.DAT", .record_length = 35});
  kit::write_bytes("SORTPARM.DAT", request);
  Rig rig;
  rig.type("010185123185Y");
  // SORTER as the next program shows that the date form was asked and a new extraction made, and
  // that the old request did not lead to printing.
  EXPECT_EQ(rig.run(programs::rpt09), "SORTER");
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_EQ(dir.read("SORTPARM.DAT"), request);
  EXPECT_TRUE(dir.exists("WORKDETL.DAT"));
}

// ---------------------------------------------------------------------------
// All the lists: a page holds 49 (RPT07), 47 (RPT08) or 48 (RPT09) members.
// The member that fills a page brings the next heading at once, so that the
// total may stand alone on a page of its own.

TEST(CheckLists, AFullPageBringsTheNextHeadingAtOnce) {
  struct Case {
    Program program;
    const char* keys;
    int per_page;
    std::size_t heading_lines;  // without the form feed
  };
  const Case cases[] = {
      {programs::rpt07, "N", 49, 8},
      {programs::rpt08, "1{F1}", 47, 9},
      {programs::rpt09, "N{F1}", 48, 8},
  };
  for (const Case& c : cases) {
    // One member less than a page, exactly a page, and one more: the three counts around the point
    // where the next heading comes.
    for (int members : {c.per_page - 1, c.per_page, c.per_page + 1}) {
      kit::ScratchDir dir;
      write_members(numbered_members(members), evaluations());
      if (c.program == programs::rpt09) extract(programs::rpt09, "010185123185Y");
      std::string printed;
      if (c.program == programs::rpt09) {
        printed = sort_and_print(dir, c.program, 35);
      } else {
        Rig rig;
        rig.type(c.keys);
        EXPECT_EQ(rig.run(c.program), "HRMENU");
        printed = rig.printer.bytes();
      }
      // The sorted reports give back plain bytes, so a printer of the test's own splits them into
      // lines, the same way for all three reports.
      platform::MemoryPrinter p;
      p.write(printed);
      std::vector<std::string> l = p.lines();
      // For RPT07 with 49 to a page, 48 members make one page with 48 on it, 49 make two pages
      // with none on the second, and 50 make two with one on the second.
      std::size_t pages = members < c.per_page ? 1 : 2;
      std::size_t on_last = members < c.per_page ? members : members - c.per_page;
      std::string where =
          std::to_string(members) + " members, per page " + std::to_string(c.per_page);
      // Headings, members, a form feed between the pages, a blank line and the total, and the last
      // form feed. RPT07 with 50 members: 2 * 8 + 50 + 1 + 2 + 1 = 70. An ASSERT, since the lines
      // below index by these counts.
      ASSERT_EQ(l.size(), pages * c.heading_lines + members + (pages - 1) + 2 + 1) << where;
      if (pages == 2) {
        // The form feed comes straight after the last member of the full page. The new heading
        // begins with a blank line, so its title with the page number is two lines after the form
        // feed.
        EXPECT_EQ(l[c.heading_lines + c.per_page], "\f") << where;
        EXPECT_EQ(l[c.heading_lines + c.per_page + 2].substr(69), "PAGE    2") << where;
      }
      // Counted from the end: form feed, total and blank line are three, then the members of the
      // last page. With none on that page the heading's blank line stands right before the one
      // above the total.
      EXPECT_EQ(l[l.size() - 3 - on_last - 1], "") << where;  // the heading's last line
      // Ten blanks, because the totals here, 46 to 50, have two digits. The number ends in the
      // same column as a total of one digit after eleven blanks.
      EXPECT_EQ(l[l.size() - 2], "          " + std::to_string(members) + " - TOTAL") << where;
      EXPECT_EQ(l.back(), "\f") << where;
    }
  }
}

TEST(CheckLists, AnIndexEntryBeyondTheMembersEndsTheList) {
  struct Case {
    Program program;
    const char* keys;
  };
  for (Case c : {Case{programs::rpt07, "N"}, Case{programs::rpt08, "1{F1}"}}) {
    kit::ScratchDir dir;
    write_members(numbered_members(3), evaluations());
    // The third entry names record 9 of a file of three, and the fourth names record 3, which
    // exists. A total of 2 shows that the list stops at the bad entry and does not skip it.
    kit::write_file("DATA01.IDX", {kit::index_record(1, 1), kit::index_record(2, 2),
                                   kit::index_record(3, 9), kit::index_record(4, 3)});
    Rig rig;
    rig.type(c.keys);
    EXPECT_EQ(rig.run(c.program), "HRMENU") << c.keys;
    std::vector<std::string> l = rig.printer.lines();
    EXPECT_EQ(l[l.size() - 2], "           2 - TOTAL") << c.keys;
    // From the end come the form feed, the total, a blank line and then the last member, whose
    // name starts after eight blanks.
    EXPECT_EQ(l[l.size() - 4].substr(8, 8), "MEMBER 2") << c.keys;
  }
}

}  // namespace
