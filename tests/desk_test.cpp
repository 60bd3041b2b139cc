// What needs doing in a department: the due list against what the expiration
// lists (RPT09, RPT10) print for the same range, its order, states and words
// over a small department, the due intervals of trainrec.toml and what is
// wrong in one, and the list as a calendar: folded, escaped, parsed back by
// Debian's python3-icalendar, its UIDs stable, no private field in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "reports/programs.h"
#include "tools/desk/calendar.h"
#include "tools/desk/due.h"
#include "tools/desk/settings.h"
#include "tools/kit/demo.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;
using desk::Date;
using desk::State;
using test_members::member;

// The as-of date the lists here are made for unless a test gives its own. HDRREC.DAT in run_list
// carries the same day, so a due list and a printed list speak of one date.
const Date MARCH_15_85{1985, 3, 15};

// ---------------------------------------------------------------------------
// The due list against the expiration lists

// A printed line of a list: the name at column 9, then the columns the list has.
struct Listed {
  // Each part has its trailing blanks cut, since a due item's name and level carry none and the
  // two are compared as whole values.
  std::string name, level, date;  // as printed; the date MM-DD-YY
  // std::multiset needs an order; the defaulted one compares name, then level, then date as text.
  auto operator<=>(const Listed&) const = default;
};

// Takes a field of a printed line; columns count from 1, as on paper. A line that ends before the
// column gives an empty text, and one that ends inside the field gives what there is.
std::string cut(const std::string& line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  std::string s = line.substr(column - 1, width);
  // On a field of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Tests the shape alone, enough to tell a detail line from a heading; whether the month and day
// exist is not asked.
bool is_printed_date(const std::string& s) {
  return s.size() == 8 && s[2] == '-' && s[5] == '-' &&
         std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || std::isdigit(c); });
}

// The members an expiration list printed, from its detail lines.
std::multiset<Listed> printed_list(const std::string& bytes, std::size_t level_column,
                                   std::size_t level_width, std::size_t date_column) {
  // A multiset, so that a member printed twice does not pass for one printed once.
  std::multiset<Listed> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    // A last line without CR LF runs to the end of the bytes; the step of 2 below then ends the
    // loop.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    // Moved on before the tests below, because their continue would otherwise read the same line
    // for ever.
    at = end + 2;
    const std::string date = cut(line, date_column, 8);
    // A detail line has eight blanks, a name starting at column 9 and a date in its column; other
    // lines fail at least one of these. The length is tested before line[8] is read.
    if (line.compare(0, 8, std::string(8, ' ')) != 0 || line.size() < 9 || line[8] == ' ' ||
        !is_printed_date(date))
      continue;
    out.insert(Listed{cut(line, 9, 20), cut(line, level_column, level_width), date});
  }
  return out;
}

// What a list prints after its date form is given the range: the two phases
// around SORTER, in-process.
std::string run_list(const kit::ScratchDir& dir, void (*program)(framework::Console&),
                     std::size_t length, const std::string& range) {
  // Written anew for each run, so that the report's date is 03/15/85 whatever an earlier run left
  // in the file.
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  {
    // The first phase has a Rig of its own, gone at the closing brace, so its keys and printed
    // bytes cannot mix with those of the second phase, which alone are returned.
    Rig rig;
    rig.type(range + "Y");
    // The program stops by naming SORTER as the next one to run; here its work is done by the call
    // to sorted_records below.
    EXPECT_EQ(rig.run(program), "SORTER");
  }
  // Replaces the work file by its sorted form under the same name, where the second phase looks
  // for it. The length is that of one record: 35 for RPT09 and 40 for RPT10, so a wrong one would
  // cut the records in the wrong places.
  kit::write_bytes("WORKDETL.DAT", programs::sorted_records(dir.read("WORKDETL.DAT"), length));
  Rig rig;
  // The same program again, now past the sort: this time it prints and goes back to HRMENU.
  rig.type("N{F1}");
  EXPECT_EQ(rig.run(program), "HRMENU");
  return rig.printer.bytes();
}

// Brings a due date into the form the lists print: 1985-03-10 becomes 03-10-85. The century is
// lost, as it is on paper.
std::string dashed(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", d.month, d.day, d.year % 100);
  return text;
}

// The certifications of one kind the due list holds with a due date in states.
std::multiset<Listed> due_items(const desk::DueList& list, desk::Kind kind,
                                std::set<State> states) {
  // Items without a due date are left out whatever states asks for, which also makes the *item.due
  // below valid.
  std::multiset<Listed> out;
  for (const desk::DueItem& item : list.items)
    if (item.kind == kind && item.due && states.count(item.state))
      out.insert(Listed{item.name, item.level, dashed(*item.due)});
  return out;
}

// Two separate ways to the same answer over 130 made members: the due list computed from the
// files, and the report programs driven by keys with their printout read back. Names, levels and
// dates must agree as multisets; order is left to the tests further down.
TEST(DueList, HoldsTheMembersAndDatesTheExpirationListsPrintForTheSameRange) {
  kit::ScratchDir dir;
  kit::write_department(".", trainrec::make_department(130));
  const desk::Department department = desk::read_department(".");
  ASSERT_EQ(department.problem, "");
  const desk::DueList list = desk::due_list(department, MARCH_15_85, desk::Settings{});

  struct Case {
    // From and to, each as month, day and year: 031585061385 is 03/15/85 to 06/13/85, which is 90
    // days on (16 left in March, 30, 31 and 13). The second range ends on 03/14/85, because what
    // expires on the as-of date itself is DUE_30 and not yet overdue.
    const char* range;  // the date form's six fields
    std::set<State> states;
  };
  // The 90 days from the as-of date, and everything before it back to 1930.
  const Case cases[] = {
      {"031585061385", {State::DUE_30, State::DUE_60, State::DUE_90}},
      {"010130031485", {State::OVERDUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // RPT09 prints the level at column 40, 6 wide, and the date at column 58. These numbers follow
    // the report's layout and must change with it.
    const std::multiset<Listed> certifications =
        printed_list(run_list(dir, programs::rpt09, 35, c.range), 40, 6, 58);
    // Two empty lists would be equal too, so the printed one must first be shown to hold
    // something.
    EXPECT_GT(certifications.size(), 10u);
    EXPECT_EQ(due_items(list, desk::Kind::CERTIFICATION, c.states), certifications);
    // RPT10 has its own layout: the level at column 39, 3 wide, and the date at column 65.
    const std::multiset<Listed> ems =
        printed_list(run_list(dir, programs::rpt10, 40, c.range), 39, 3, 65);
    EXPECT_GT(ems.size(), 5u);
    EXPECT_EQ(due_items(list, desk::Kind::EMS, c.states), ems);
  }
}

// ---------------------------------------------------------------------------
// The list over a small department

kit::Params captions() {
  // A caption belongs to the date at the same index: PHYSICAL to dates[0], whose key is date1, and
  // HEP B to dates[2], date3. The five blank captions stand for dates the department does not use,
  // and they make no items.
  kit::Params p;
  p.captions = {"PHYSICAL", "CPR", "HEP B", "", "", "", "", ""};
  p.mcs1 = "ENG";
  p.mcs2 = "TRK";
  return p;
}

// A member with nothing left to do: the manual issued and both evaluations done. Tests then take
// away or add just what they are about, so each item in a list can be traced to one line.
kit::Member done(int id, std::string name) {
  kit::Member m = member(id, std::move(name));
  m.manual_issued = m.mcs1_done = m.mcs2_done = "Y";
  return m;
}

// Members with every kind of item, as of 03/15/85; PHYSICAL falls due every 12
// months, HEP B every 84, CPR has no interval.
std::vector<kit::Member> small_department() {
  // The expected rows, counts and UIDs below all hang on these members; a change to one of them
  // must be carried through those tests.
  std::vector<kit::Member> m;
  m.push_back(done(1, "ADAMS, JOHN"));
  m.back().cert_level = "FF I", m.back().cert_expires = "031085";
  m.back().ems_level = "EMT", m.back().ems_expires = "041085";
  // Done 05/01/84, so with 12 months it falls due on 05/01/85, 47 days after the as-of date:
  // due60.
  m.back().dates[0] = "050184";
  m.back().dates[1] = "010180";  // CPR: no interval, never due
  m.push_back(done(2, "BAKER, SUE"));
  m.back().cert_level = "FF II", m.back().cert_expires = "020185";
  m.back().ems_expires = "050185";  // a date without an EMS level: no item
  m.back().manual_issued = "N", m.back().mcs2_done = "";
  m.push_back(done(3, "CARTER, JIM"));
  m.back().cert_expires = "031085", m.back().status = "D";  // deleted: left out
  m.back().manual_issued = "N";
  m.push_back(done(4, "DAVIS, ANN"));
  m.back().cert_level = "FF I";                                 // a level without a date
  m.back().ems_level = "PAR", m.back().ems_expires = "023185";  // no day of the calendar
  m.push_back(done(5, "EVANS, TOM"));
  // Expires on the as-of date itself, the edge between overdue and due30; it counts as due30,
  // "expires today".
  m.back().ems_level = "FR", m.back().ems_expires = "031585";
  // 84 months after 01/15/78 is 01/15/85, which is 59 days before the as-of date (16 in January,
  // 28 and 15).
  m.back().dates[2] = "011578";
  m.push_back(done(6, "FORD, AL"));
  m.back().cert_level = "FO I", m.back().cert_expires = "121585";
  // Twelve months on is 03/15/85, so this one falls due today.
  m.back().dates[0] = "031584";
  m.back().mcs1_done = "y";  // only a capital Y is done
  m.push_back(done(7, "GARCIA, LUIS"));
  // 78 days ahead, past the 60 of due60 and within the 90 of due90.
  m.back().cert_level = "FF I", m.back().cert_expires = "060185";
  return m;
}

// The files go into the current directory, so a test makes its ScratchDir before it calls this.
// Called again, it writes the whole department anew, which the tests use to undo damage or to
// renew a member.
void write_small(const std::vector<kit::Member>& members) {
  kit::Department d;
  d.members = members;
  d.params = captions();
  kit::write_department(".", d);
}

// The index is that of the caption. An interval left at 0 means none, which is why CPR, at index
// 1, gives no items even for a member with a CPR date.
desk::Settings physical_and_hep_b() {
  desk::Settings s;
  s.due_months[0] = 12;
  s.due_months[2] = 84;
  return s;
}

// One item as a line, so that a failed comparison can be read: name, what and level, due date or
// "-", state, and the words for when. An item without a level leaves out the blank before it as
// well.
std::string row_text(const desk::DueItem& i) {
  return i.name + " | " + i.what + (i.level.empty() ? "" : " " + i.level) + " | " +
         (i.due ? desk::iso_text(*i.due) : "-") + " | " + desk::state_key(i.state) + " | " + i.when;
}

std::vector<std::string> rows(const desk::DueList& list) {
  std::vector<std::string> out;
  for (const desk::DueItem& i : list.items) out.push_back(row_text(i));
  return out;
}

// Dated items run by due date, which puts the overdue ones first, the longest overdue at the head.
// The undated follow member by member, and within a member as certification, EMS, further dates,
// manual and evaluations.
TEST(DueList, OverdueFirstThenByDueDateThenTheUndated) {
  kit::ScratchDir dir;
  write_small(small_department());
  const desk::Department department = desk::read_department(".");
  ASSERT_EQ(department.problem, "");
  const desk::DueList list = desk::due_list(department, MARCH_15_85, physical_and_hep_b());
  EXPECT_EQ(rows(list),
            (std::vector<std::string>{
                "EVANS, TOM | HEP B | 1985-01-15 | overdue | was due 59 days ago",
                "BAKER, SUE | Certification FF II | 1985-02-01 | overdue | expired 42 days ago",
                "ADAMS, JOHN | Certification FF I | 1985-03-10 | overdue | expired 5 days ago",
                "EVANS, TOM | EMS certification FR | 1985-03-15 | due30 | expires today",
                "FORD, AL | PHYSICAL | 1985-03-15 | due30 | due today",
                "ADAMS, JOHN | EMS certification EMT | 1985-04-10 | due30 | expires in 26 days",
                "ADAMS, JOHN | PHYSICAL | 1985-05-01 | due60 | due in 47 days",
                "GARCIA, LUIS | Certification FF I | 1985-06-01 | due90 | expires in 3 months",
                "FORD, AL | Certification FO I | 1985-12-15 | later | expires in 9 months",
                "ADAMS, JOHN | HEP B | - | undated | no date on record",
                "BAKER, SUE | PHYSICAL | - | undated | no date on record",
                "BAKER, SUE | HEP B | - | undated | no date on record",
                "BAKER, SUE | Manual | - | undated | not issued",
                "BAKER, SUE | MCS evaluation TRK | - | undated | not done",
                "DAVIS, ANN | Certification FF I | - | undated | no date on record",
                "DAVIS, ANN | EMS certification PAR | - | undated | date 023185 cannot be read",
                "DAVIS, ANN | PHYSICAL | - | undated | no date on record",
                "DAVIS, ANN | HEP B | - | undated | no date on record",
                "EVANS, TOM | PHYSICAL | - | undated | no date on record",
                "FORD, AL | HEP B | - | undated | no date on record",
                "FORD, AL | MCS evaluation ENG | - | undated | not done",
                "GARCIA, LUIS | PHYSICAL | - | undated | no date on record",
                "GARCIA, LUIS | HEP B | - | undated | no date on record",
            }));
  // One count for each state in the order of the rows: overdue, due30, due60, due90, later,
  // undated. They add up to the 23 rows above.
  EXPECT_EQ(list.counts, (std::array<std::size_t, desk::STATE_COUNT>{3, 3, 1, 1, 1, 14}));
  // A further date keeps the day it was done beside the day it falls due.
  const auto physical = std::find_if(list.items.begin(), list.items.end(),
                                     [](const auto& i) { return i.id == 1 && i.key == "date1"; });
  // An ASSERT, because the next line reads through the iterator, which must not be the end.
  ASSERT_NE(physical, list.items.end());
  EXPECT_EQ(physical->date, (Date{1984, 5, 1}));
}

TEST(DueList, WithoutIntervalsTheFurtherDatesAreNeverDue) {
  kit::ScratchDir dir;
  write_small(small_department());
  const desk::DueList list = desk::due_list(desk::read_department("."), MARCH_15_85, {});
  for (const desk::DueItem& i : list.items) EXPECT_NE(i.kind, desk::Kind::DATE) << row_text(i);
  // The counts of the test above less its further dates: one overdue (HEP B of EVANS), one due30
  // and one due60 (PHYSICAL of FORD and ADAMS), and nine of the fourteen undated.
  EXPECT_EQ(list.counts, (std::array<std::size_t, desk::STATE_COUNT>{2, 2, 0, 1, 1, 5}));
}

// The year 30 is read as 1930 and 29 as 2029, so two dates a year apart on paper can lie 99 years
// apart in the list. The certifications here show no level: a certification date makes an item
// without one, while an EMS date does not.
TEST(DueList, TwoDigitYearsAndLongSpansInWords) {
  kit::ScratchDir dir;
  std::vector<kit::Member> m = {done(1, "OLD, ONE"), done(2, "NEW, ONE")};
  m[0].cert_expires = "011530";  // 1930
  m[1].cert_expires = "011529";  // 2029
  write_small(m);
  const desk::DueList list = desk::due_list(desk::read_department("."), Date{2026, 1, 15}, {});
  EXPECT_EQ(rows(list),
            (std::vector<std::string>{
                "OLD, ONE | Certification | 1930-01-15 | overdue | expired 96 years ago",
                "NEW, ONE | Certification | 2029-01-15 | later | expires in 3 years",
            }));

  // The units change at 60 days and at 730: 59 is still told in days, 729 in months and 730 in
  // years. The sign is dropped, as the words around the span say whether it is past or ahead.
  const std::pair<long, const char*> spans[] = {
      {0, "today"},     {1, "1 day"},       {-12, "12 days"}, {59, "59 days"},
      {60, "2 months"}, {729, "24 months"}, {730, "2 years"}, {-15077, "41 years"},
  };
  for (const auto& [days, words] : spans) EXPECT_EQ(desk::span_words(days), words) << days;
}

TEST(DueList, MonthsAddedKeepTheDayOrTakeTheMonthsLast) {
  // A day the target month lacks becomes its last: 01/31/84 plus 1 gives 02/29/84, a leap year,
  // and 01/31/85 gives 02/28/85. Months past December carry into the next year, as 11/30/85 plus 3
  // does.
  const std::tuple<Date, int, Date> cases[] = {
      {{1984, 1, 31}, 1, {1984, 2, 29}},  {{1985, 1, 31}, 1, {1985, 2, 28}},
      {{1985, 11, 30}, 3, {1986, 2, 28}}, {{1999, 12, 15}, 1, {2000, 1, 15}},
      {{1984, 5, 1}, 12, {1985, 5, 1}},   {{1978, 1, 15}, 84, {1985, 1, 15}},
  };
  for (const auto& [from, months, to] : cases)
    EXPECT_EQ(desk::plus_months(from, months), to) << desk::iso_text(from) << " + " << months;
}

TEST(DueList, TheNewestDateIsOfWhatWasDoneByListedMembers) {
  kit::ScratchDir dir;
  std::vector<kit::Member> m = {done(1, "ADAMS, JOHN"), done(2, "BAKER, SUE")};
  m[0].appointed_date = "010180";
  m[0].manual_date = "030185";
  m[0].dates[4] = "031585";      // the newest
  m[0].cert_expires = "121599";  // an expiration lies ahead: not counted
  m[1].appointed_date = "010186";
  m[1].status = "D";  // a deleted member's dates do not count
  write_small(m);
  const desk::Department d = desk::read_department(".");
  EXPECT_EQ(d.newest, (Date{1985, 3, 15}));
  // Exactly one year after the newest date is not yet far past; the day after is. With no newest
  // date there is nothing to measure from, and the answer is no.
  EXPECT_FALSE(desk::far_past(Date{1986, 3, 15}, d.newest));
  EXPECT_TRUE(desk::far_past(Date{1986, 3, 16}, d.newest));
  EXPECT_FALSE(desk::far_past(Date{2026, 1, 1}, std::nullopt));
}

TEST(DueList, AFileMissingOrDamagedIsTold) {
  kit::ScratchDir dir;
  write_small(small_department());
  fs::remove("DATA01.IDX");
  EXPECT_EQ(desk::read_department(".").problem, "FILE DATA01.IDX IS MISSING OR UNREADABLE");
  // The department is written whole again before each kind of damage, so that one fault at a time
  // is seen.
  write_small(small_department());
  // The file is there but holds no record, which is told apart from a file that is missing.
  kit::write_bytes("DATA00.DAT", "");
  EXPECT_EQ(desk::read_department(".").problem, "RECORD 1 OF DATA00.DAT IS MISSING");
  // An index entry past the end of DATA01.DAT ends the members there, as it ends the lists.
  write_small(small_department());
  // Seven members give seven index entries, so the one appended is entry 8; it names record 40 of
  // a file with seven.
  kit::write_bytes("DATA01.IDX", dir.read("DATA01.IDX") + kit::index_record(9, 40));
  const desk::Department d = desk::read_department(".");
  EXPECT_EQ(d.problem, "");
  // Six of the seven: the deleted CARTER is left out. The bad entry costs no member before it, and
  // it is a note, not a problem that stops the reading.
  EXPECT_EQ(d.members.size(), 6u);
  EXPECT_EQ(d.notes, (std::vector<std::string>{"INDEX ENTRY 8 NAMES RECORD 40, PAST THE END OF "
                                               "DATA01.DAT"}));
}

// ---------------------------------------------------------------------------
// The settings file

const std::array<std::string, 8> CAPTIONS = {"PHYSICAL", "CPR", "HEP B", "", "", "", "", ""};
// Only a name to put in the messages; parse_settings is given the text itself, and no such file is
// made.
const std::string FILE_NAME = "d/trainrec.toml";

TEST(Settings, IntervalsByCaptionAndEveryFaultWithItsLine) {
  struct Case {
    const char* text;
    // Months by caption index; those not written in a case are 0, no interval.
    std::array<int, 8> months;
    std::vector<std::string> messages;
  };
  // The ending that every message about a wrong interval shares.
  const std::string WHOLE = ": the due interval is a whole number of months from 1 to 1200";
  // A faulty line costs only itself: with PHYSICALS refused, CPR = 24 still counts. Captions must
  // match to the letter, capitals included, and an empty key does not match the blank captions.
  // The type counts as well as the value: 12.0 is refused although it is whole. The limits are
  // tried just outside, at 0 and 1201.
  const Case cases[] = {
      {"# the dates that fall due\n[due_months]\nPHYSICAL = 12\n\"HEP B\" = 120\n",
       {12, 0, 120},
       {}},
      {"", {}, {}},
      {"due_months = { CPR = 24 }\n", {0, 24}, {}},
      {"[due_months]\nPHYSICALS = 12\nCPR = 24\n",
       {0, 24},
       {"d/trainrec.toml line 2: the department has no date captioned \"PHYSICALS\" (its "
        "captions: PHYSICAL, CPR, HEP B)"}},
      {"[due_months]\nphysical = 12\n",
       {},
       {"d/trainrec.toml line 2: the department has no date captioned \"physical\" (its "
        "captions: PHYSICAL, CPR, HEP B)"}},
      {"[due_months]\n\"\" = 12\n",
       {},
       {"d/trainrec.toml line 2: the department has no date captioned \"\" (its captions: "
        "PHYSICAL, CPR, HEP B)"}},
      {"[due_months]\nCPR = 1.5\nPHYSICAL = 0\n\"HEP B\" = \"24\"\n",
       {},
       {"d/trainrec.toml line 2: \"CPR\" is a number with a fraction" + WHOLE,
        "d/trainrec.toml line 3: \"PHYSICAL\" is 0" + WHOLE,
        "d/trainrec.toml line 4: \"HEP B\" is a text" + WHOLE}},
      {"[due_months]\nCPR = 12.0\nPHYSICAL = 1201\n\"HEP B\" = -12\n",
       {},
       {"d/trainrec.toml line 2: \"CPR\" is a number with a fraction" + WHOLE,
        "d/trainrec.toml line 3: \"PHYSICAL\" is 1201" + WHOLE,
        "d/trainrec.toml line 4: \"HEP B\" is -12" + WHOLE}},
      {"[due_months]\nCPR = 24\n\n[reminders]\ndays = 7\n",
       {0, 24},
       {"d/trainrec.toml line 4: unknown table [reminders]: the file holds the table "
        "[due_months] alone"}},
      {"colour = \"red\"\n[due_months]\nCPR = 24\n",
       {0, 24},
       {"d/trainrec.toml line 1: unknown key \"colour\": the file holds the table [due_months] "
        "alone"}},
      {"due_months = 12\n",
       {},
       {"d/trainrec.toml line 1: due_months is a number, not a table: write [due_months] "
        "and below it a line CAPTION = MONTHS for each date"}},
      {"[due_months]\nCPR = [24]\n", {}, {"d/trainrec.toml line 2: \"CPR\" is a list" + WHOLE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const desk::Settings s = desk::parse_settings(c.text, FILE_NAME, CAPTIONS);
    EXPECT_EQ(s.due_months, c.months);
    EXPECT_EQ(s.messages, c.messages);
  }
}

TEST(Settings, AFileThatIsNoTomlIsOneMessageWithItsLine) {
  // toml++ says what it found; the message leads with the file, the line and
  // "not TOML", and a caption written bare with a blank in it gets the hint.
  const std::string HINT = " (a caption with a blank in it goes in quotes: \"HEP B\" = 120)";
  struct Case {
    const char* text;
    int line;
    std::string ending;
  };
  const Case cases[] = {
      {"[due_months]\nPHYSICAL = 12\nPHYSICAL = 24\n", 3, "'PHYSICAL'"},  // the same key twice
      {"[due_months]\nHEP B = 120\n", 2, HINT},
      {"[due_months\nCPR = 24\n", 1, ""},
      {"[due_months]\nCPR = \"\xff\"\n", 2, ""},  // not UTF-8
      {"[due_months]\nCPR = 24 months\n", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const desk::Settings s = desk::parse_settings(c.text, FILE_NAME, CAPTIONS);
    EXPECT_EQ(s.due_months, (std::array<int, 8>{}));
    ASSERT_EQ(s.messages.size(), 1u);
    const std::string& m = s.messages[0];
    // rfind from position 0 asks whether the text starts so. For a key given twice the line is
    // that of the second, 3.
    EXPECT_EQ(m.rfind("d/trainrec.toml line " + std::to_string(c.line) + ": not TOML: ", 0), 0u)
        << m;
    EXPECT_TRUE(m.ends_with(c.ending)) << m;
    // Both ways at once: the hint must be there in the case that expects it and must not be there
    // in the others.
    EXPECT_EQ(m.find(HINT) != std::string::npos, c.ending == HINT) << m;
  }
}

TEST(Settings, TheFileInTheDepartmentsDirectory) {
  kit::ScratchDir dir;
  fs::create_directory("d");
  // None: no intervals and nothing to say.
  desk::Settings s = desk::read_settings("d", CAPTIONS);
  EXPECT_EQ(s.due_months, (std::array<int, 8>{}));
  EXPECT_EQ(s.messages, std::vector<std::string>{});

  kit::write_bytes("d/trainrec.toml", "[due_months]\nCPR = 24\n");
  EXPECT_EQ(desk::read_settings("d", CAPTIONS).due_months, (std::array<int, 8>{0, 24}));

  // What is no settings file is told, never waited on.
  const std::pair<std::function<void()>, std::string> bad[] = {
      {[] { fs::create_directory("d/trainrec.toml"); }, "d/trainrec.toml: is not a plain file"},
      {[] { ASSERT_EQ(::mkfifo("d/trainrec.toml", 0644), 0); },
       "d/trainrec.toml: is not a plain file"},
      {[] { kit::write_bytes("d/trainrec.toml", std::string(desk::MOST_SETTINGS_BYTES + 1, '#')); },
       "d/trainrec.toml: is larger than 64 KB, too large for a settings file"},
  };
  // The FIFO has no writer, so a plain open for reading would hang the test; it has to be told by
  // its kind. The large file is one byte over the limit and made of # alone, a valid TOML comment,
  // so its size is the only thing wrong with it.
  for (const auto& [make, message] : bad) {
    // Clears what the round before left, be it file, empty directory or FIFO, since each make
    // needs the name free.
    fs::remove("d/trainrec.toml");
    make();
    s = desk::read_settings("d", CAPTIONS);
    EXPECT_EQ(s.messages, std::vector<std::string>{message});
    EXPECT_EQ(s.due_months, (std::array<int, 8>{}));
  }
}

TEST(Settings, AnIntervalGivenNoneOrForACaptionTheDepartmentLacks) {
  kit::ScratchDir dir;
  write_small(small_department());
  const desk::Department department = desk::read_department(".");
  struct Case {
    const char* text;
    // Six is the seven members less the deleted CARTER: ADAMS and FORD with a due date, and the
    // other four undated. An interval gives every listed member an item, with or without a date on
    // record.
    std::size_t physical_items;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"[due_months]\nPHYSICAL = 12\n", 6, {}},  // every listed member's PHYSICAL
      {nullptr, 0, {}},
      {"[due_months]\nPHYSICAL = 12\n\"SCBA FIT\" = 12\n",
       6,
       {"./trainrec.toml line 3: the department has no date captioned \"SCBA FIT\" (its "
        "captions: PHYSICAL, CPR, HEP B)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    // Does nothing when there is no file, as in the first round; the second round needs it gone to
    // try a department without settings.
    fs::remove("trainrec.toml");
    if (c.text) kit::write_bytes("trainrec.toml", c.text);
    const desk::Settings s = desk::read_settings(".", department.captions);
    EXPECT_EQ(s.messages, c.messages);
    const desk::DueList list = desk::due_list(department, MARCH_15_85, s);
    EXPECT_EQ(std::count_if(list.items.begin(), list.items.end(),
                            [](const desk::DueItem& i) { return i.key == "date1"; }),
              static_cast<long>(c.physical_items));
  }
}

// ---------------------------------------------------------------------------
// The calendar

TEST(Calendar, TextIsEscapedAndLinesFoldedWithoutSplittingACharacter) {
  // Backslash, semicolon and comma each get a backslash, LF and CR LF both become \n, and another
  // control character becomes a blank.
  EXPECT_EQ(desk::escaped_text("a\\b;c,d\ne\r\nf\x01g"), "a\\\\b\\;c\\,d\\ne\\nf g");

  const std::string u = "\xc3\x9c";  // Ü
  // A line holds at most 75 bytes, CR LF not counted. A further line begins with a blank that
  // counts, so it carries 74 bytes of text. In the last case the blank and 73 b make 74, and the
  // two bytes of Ü would reach 76, so it moves to a third line.
  const std::pair<std::string, std::string> cases[] = {
      {"SUMMARY:short", "SUMMARY:short\r\n"},
      {std::string(75, 'a'), std::string(75, 'a') + "\r\n"},
      {std::string(76, 'a'), std::string(75, 'a') + "\r\n a\r\n"},
      // The cut would fall inside Ü: it goes before it.
      {std::string(74, 'a') + u + "b", std::string(74, 'a') + "\r\n " + u + "b\r\n"},
      {std::string(75, 'a') + std::string(73, 'b') + u,
       std::string(75, 'a') + "\r\n " + std::string(73, 'b') + "\r\n " + u + "\r\n"},
  };
  for (const auto& [line, folded] : cases) EXPECT_EQ(desk::folded_line(line), folded) << line;
}

// The content lines of a calendar as the file holds them.
std::vector<std::string> physical_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at the end";
    // EXPECT_NE does not stop the function. Without the break, npos + 2 would wrap round to 1 and
    // the loop would begin again near the start.
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Takes the length of each character from the leading bits of its first byte, then asks that the
// bytes after it are continuation bytes. A line folded inside Ü would end in a lone 0xC3 and fail
// the length test, and the next line could not make up for it.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Reads lines as they are folded, so a UID must fit on one line. The ones here take about 50 of
// the 75 bytes; a much longer department name would be cut short.
std::vector<std::string> uids(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : physical_lines(text))
    if (line.rfind("UID:", 0) == 0) out.push_back(line.substr(4));
  return out;
}

// A department whose first member's name is twenty Ü (code page 437 byte 0x9A).
std::vector<kit::Member> with_a_long_name() {
  std::vector<kit::Member> m = small_department();
  m[0].name = std::string(20, '\x9a');
  return m;
}

// Reads the department's files at each call, so it shows what write_small last wrote. The name has
// a blank and a comma on purpose: the calendar's title keeps them, while the UIDs use
// station-5-north.
std::string calendar_of(const desk::Settings& settings, const std::string& stamp) {
  return desk::calendar_text(
      desk::due_list(desk::read_department("."), MARCH_15_85, settings),
      desk::CalendarOptions{.department = "Station 5, north", .stamp = stamp});
}

TEST(Calendar, ParsedBackEveryDueDateWithItsThreeRemindersAsAllDayEvents) {
  kit::ScratchDir dir;
  write_small(with_a_long_name());
  const std::string text = calendar_of(physical_and_hep_b(), "20260101T080000Z");
  for (const std::string& line : physical_lines(text)) {
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(valid_utf8(line)) << line;
  }
  kit::write_bytes("due.ics", text);
  // An independent parser reads the calendar back, so that a mistake shared by the writer and
  // these tests would show. ICAL_PYTHON and SOURCE_ROOT are macros that must be defined when the
  // test is built.
  const command::Result r = command::run(std::string(ICAL_PYTHON) + " " + SOURCE_ROOT +
                                         "/tests/calendar_check.py due.ics");
  // Stderr is part of the output, so a failure of the script shows its own message here.
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string name = "\xc3\x9c";
  std::string long_name;
  for (int i = 0; i < 20; ++i) long_name += name;
  // The dated items of the list, in its order, each with its reminders.
  const std::vector<std::tuple<std::string, std::string, std::string>> due = {
      {"5-date3-19850115", "1985-01-15", "HEP B falls due: EVANS, TOM (5)"},
      {"2-cert-19850201", "1985-02-01", "Certification FF II expires: BAKER, SUE (2)"},
      {"1-cert-19850310", "1985-03-10", "Certification FF I expires: " + long_name + " (1)"},
      {"5-ems-19850315", "1985-03-15", "EMS certification FR expires: EVANS, TOM (5)"},
      {"6-date1-19850315", "1985-03-15", "PHYSICAL falls due: FORD, AL (6)"},
      {"1-ems-19850410", "1985-04-10", "EMS certification EMT expires: " + long_name + " (1)"},
      {"1-date1-19850501", "1985-05-01", "PHYSICAL falls due: " + long_name + " (1)"},
      {"7-cert-19850601", "1985-06-01", "Certification FF I expires: GARCIA, LUIS (7)"},
      {"6-cert-19851215", "1985-12-15", "Certification FO I expires: FORD, AL (6)"},
  };
  std::string expected = "X-WR-CALNAME Training due: Station 5, north\n";
  for (const auto& [uid, day, summary] : due) {
    const Date d = *desk::parse_date(day);
    // One line as the check script prints an event: UID, first day, end, summary. The end of an
    // all-day event is the day after it, since iCalendar does not count the end day in.
    auto event = [&](const std::string& u, const Date& on, const std::string& s) {
      expected += u + "@station-5-north.trainrec " + desk::iso_text(on) + " " +
                  desk::iso_text(desk::plus_days(on, 1)) + " " + s + "\n";
    };
    event(uid, d, summary);
    // Reminders are expected in the order of REMINDER_DAYS, as the output is compared whole. For
    // 1985-03-10 they fall on 1984-12-10, 1985-02-08 and 1985-03-03, that is 90, 30 and 7 days
    // before.
    for (int before : desk::REMINDER_DAYS)
      event(uid + "-in-" + std::to_string(before), desk::plus_days(d, -before),
            "In " + std::to_string(before) + " days: " + summary);
  }
  // Equality of the whole output also shows that nothing else is in the calendar: no undated item
  // and nothing of the deleted member.
  EXPECT_EQ(r.output, expected);
}

TEST(Calendar, UidsStayWhenMadeAgainAndOnlyARenewedItemsChange) {
  kit::ScratchDir dir;
  write_small(small_department());
  const std::vector<std::string> first =
      uids(calendar_of(physical_and_hep_b(), "20260101T080000Z"));
  // A set drops repeats, so equal sizes mean that no two events share a UID.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
  EXPECT_EQ(uids(calendar_of(physical_and_hep_b(), "")), first);  // made now, at another time

  std::vector<kit::Member> renewed = small_department();
  // The due date is part of the UID. A new expiration therefore takes away the old event with its
  // three reminders and brings four others, and the rest stay as they were.
  renewed[0].cert_expires = "031087";
  write_small(renewed);
  const std::vector<std::string> again = uids(calendar_of(physical_and_hep_b(), ""));
  std::vector<std::string> gone, added;
  // set_difference needs sorted input, which a std::set gives. It is also why the expected UIDs
  // stand in text order: in-30, in-7, in-90, and then the one with @, which sorts after the
  // hyphen.
  std::set<std::string> a(first.begin(), first.end()), b(again.begin(), again.end());
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
  EXPECT_EQ(gone, (std::vector<std::string>{"1-cert-19850310-in-30@station-5-north.trainrec",
                                            "1-cert-19850310-in-7@station-5-north.trainrec",
                                            "1-cert-19850310-in-90@station-5-north.trainrec",
                                            "1-cert-19850310@station-5-north.trainrec"}));
  EXPECT_EQ(added.size(), 4u);
}

// A text as the calendar holds it after unfolding.
std::string unfolded(std::string text) {
  // Takes out CR LF and the blank that follows, three characters at a time. Without this a value
  // broken by a fold would be missed by the search in the test below.
  for (std::size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
  return text;
}

TEST(Calendar, HoldsNoPrivateFieldOfAnyMember) {
  kit::ScratchDir dir;
  const kit::Department demo = trainrec::make_department(130);
  kit::write_department(".", demo);
  desk::Settings every_date;
  // An interval for all eight dates puts as many items as possible into the text that is searched.
  every_date.due_months.fill(12);
  const std::string text = unfolded(
      desk::calendar_text(desk::due_list(desk::read_department("."), MARCH_15_85, every_date),
                          desk::CalendarOptions{.department = "demo", .stamp = ""}));
  // A calendar that came out empty or short would hold no private field either, and the test would
  // pass for nothing.
  ASSERT_GT(text.size(), 100000u);
  // Puts back the leading zeros a number has lost: 7 in width 3 gives 007. The value must not have
  // more digits than the width, or the subtraction wraps round to a huge length.
  auto digits = [](long v, int width) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
  };
  for (const kit::Member& m : demo.members) {
    const std::string ssn1 = digits(m.ssn1, 3), ssn2 = digits(m.ssn2, 2), ssn3 = digits(m.ssn3, 4);
    const std::string& b = m.birth_date;  // MMDDYY
    const std::string born_iso =
        "19" + b.substr(4, 2) + "-" + b.substr(0, 2) + "-" + b.substr(2, 2);
    // The number and the birth date in each form they might be written: joined, with dashes,
    // blanks or slashes, and with the year first. The stored form alone would miss a field that
    // had been reformatted.
    std::vector<std::string> values = {ssn1 + "-" + ssn2 + "-" + ssn3,
                                       ssn1 + ssn2 + ssn3,
                                       ssn1 + " " + ssn2 + " " + ssn3,
                                       b,
                                       b.substr(0, 2) + "/" + b.substr(2, 2) + "/" + b.substr(4, 2),
                                       b.substr(0, 2) + "-" + b.substr(2, 2) + "-" + b.substr(4, 2),
                                       born_iso,
                                       "19" + b.substr(4, 2) + b.substr(0, 4)};
    // An empty text is found in every text, so a member without a licence would fail the test.
    if (!m.licence.empty()) values.push_back(m.licence);
    for (const std::string& v : values) EXPECT_EQ(text.find(v), std::string::npos) << v;
  }
}

// ---------------------------------------------------------------------------
// trainrec export --ics

TEST(ExportCalendar, WritesThroughTheOutputRuleAndRefusesWrongSettings) {
  kit::ScratchDir scratch;
  ASSERT_EQ(command::trainrec("demo d --members 20").status, 0);
  kit::write_bytes("d/trainrec.toml", "[due_months]\nPHYSICAL = 12\n");

  command::Result r = command::trainrec("export d --ics due.ics");
  ASSERT_EQ(r.status, 0) << r.output;
  // The number of due dates is left out, as it depends on the made members.
  EXPECT_NE(r.output.find(" due dates, each with 3 reminders, written to due.ics\n"),
            std::string::npos)
      << r.output;
  const std::string made = command::read("due.ics");
  EXPECT_EQ(made.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(made.find("X-WR-CALNAME:Training due: d\r\n"), std::string::npos);
  EXPECT_NE(made.find("PHYSICAL falls due"), std::string::npos);

  // Standard output: the calendar alone; what was done goes to stderr.
  r = command::run(command::trainrec_path() + " export d --ics - 2>/dev/null", false);
  EXPECT_EQ(r.status, 0);
  // The UIDs are compared and not the whole text, because the two calendars were made at different
  // moments and carry different stamps.
  EXPECT_EQ(uids(r.output), uids(made));

  EXPECT_EQ(command::trainrec("export d --ics due.ics").output,
            "trainrec export: due.ics exists; nothing written (use --force to replace it)\n");
  // Force replaces an earlier export, but not one of the department's own data files.
  EXPECT_EQ(command::trainrec("export d --ics d/DATA01.DAT --force").status, 1);
  r = command::trainrec("export d --ics x.ics -o x.sqlite");
  // Status 2 is for options that do not go together; 1 is for a command that was understood but
  // refused.
  EXPECT_EQ(r.status, 2) << r.output;
  r = command::trainrec("export d --ics x.ics --private");
  EXPECT_EQ(r.status, 2) << r.output;

  kit::write_bytes("d/trainrec.toml", "[due_months]\nPHYSICAL = 12\nSCBA = 12\n[x]\n");
  r = command::trainrec("export d --ics due.ics --force");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "trainrec export: d/trainrec.toml line 3: the department has no date captioned "
            "\"SCBA\" (its captions: PHYSICAL, CPR, HEP B, RESP FIT, TB TEST, DRIVER, SCBA FIT, "
            "HAZ AWAR)\n"
            "trainrec export: d/trainrec.toml line 4: unknown table [x]: the file holds the "
            "table [due_months] alone\n"
            "trainrec export: nothing written: the settings in d/trainrec.toml must be right "
            "first\n");
  // Even with --force the earlier calendar is left byte for byte, so the settings must be checked
  // before the file is opened for writing.
  EXPECT_EQ(command::read("due.ics"), made);
  // The output path is taken from the current directory, not from the department's.
  EXPECT_FALSE(fs::exists("d/due.ics"));
}

}  // namespace
