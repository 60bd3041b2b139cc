// RPT12, the master/summary sheet: the printed bytes of a full and of a nearly
// empty sheet, the walk over all listed members, the entry screen's rules, and
// the records it cannot do without.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "members.h"
#include "printed_text.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

const std::array<std::string, 8> CAPTIONS = {"PHYSICAL", "CPR CARD", "HEPATITS", "RESP FIT",
                                             "TB SKINT", "DRIVERLC", "SCBA FIT", "HAZ AWAR"};
const std::array<std::string, 15> TEAM_NAMES = {
    "HAZARDOUS MATL", "DIVE RESCUE TM", "HIGH ANGLE RES", "CONFINED SPACE", "TRENCH RESCUES",
    "ARSON INVESTIG", "HONOR GUARD CO", "PUBLIC EDUCATN", "EXTRICATION TM", "WILDLAND FIRES",
    "SWIFT WATER TM", "STRUCT COLLAPS", "SAFETY COMMITE", "PEER SUPPORT 1", "TRAINING CADRE"};

// Every field as wide as it is kept, every date given.
kit::Member full_member() {
  kit::Member m = test_members::member(12345, "MACKENZIE-BRADFORD J")
                      .address("12345 NORTHWEST CHESTNUT BLVD.", "SOUTH SPRINGFIELD", 62704)
                      .phone(217, 555, 1234)
                      .rank("CAPT")
                      .shift("SHFTA")
                      .appointed("031570")
                      .teams({1, 15, 3, 7, 9, 12})
                      .seniority("042");
  m.ssn1 = 123;
  m.ssn2 = 45;
  m.ssn3 = 6789;
  m.birth_date = "070445";
  m.licence = "M123-4567-89012";
  m.inventory = 9876;
  m.height = 72;
  m.weight = 245;
  m.eyes = "BRN";
  m.hair = "BLK";
  m.race = "WHT";
  m.religion = "PROT";
  m.id_marks = "TATTOO ANCHOR RIGHT AR";
  m.superior = "BATT CHIEF OLS";
  m.service_date = "090168";
  m.cert_level = "FO III";
  m.cert_expires = "123186";
  m.ems_level = "EMT";
  m.ems_expires = "063087";
  m.manual_issued = "Y";
  m.manual_date = "010280";
  m.mcs1_done = "Y";
  m.mcs2_done = "N";
  m.past_departments = "US AIR FORCE CRASH RESCUE 1966-1970, OAK PARK FD 71";
  m.dates = {"010185", "020285", "030385", "040485", "050585", "060685", "070785", "080885"};
  m.degree = "Y";
  m.degree_type = "BSC";
  m.college = "STATE UNIV OF ILLINOIS.";
  m.degree_date = "052075";
  m.skills = "SCUBA DIVING, HAM RADIO, FIRST AID INSTR";
  m.goals = "PROMOTION TO LIEUTENANT AND FIRE OFFICER III BY";
  m.preferred = "ENGINE COMPANY OR THE RESCUE SQUAD.";
  m.ems_number = "E12345678";
  return m;
}

// Level k (from 0) reached in year 50 + k; months with a leading zero among them.
std::array<std::string, 35> every_level() {
  std::array<std::string, 35> dates;
  auto two = [](int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
  for (int k = 0; k < 35; ++k) dates[k] = two(1 + k % 12) + two(1 + 3 * k % 28) + two(50 + k);
  return dates;
}

// A firefighter of shift B.
test_members::Member member(int id, std::string name, std::string status = "") {
  return test_members::member(id, std::move(name), std::move(status)).rank("FF").shift("B");
}

kit::Department department(std::vector<kit::Member> members) {
  kit::Department d;
  d.members = std::move(members);
  d.team_names = TEAM_NAMES;
  d.params.captions = CAPTIONS;
  d.params.mcs1 = "ENG";
  d.params.mcs2 = "TRK";
  return d;
}

void write(const kit::Department& d) {
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
}

const std::string_view FULL_SHEET = &R"(
                              M A S T E R  R E C O R D     03-15-85  PAGE    1

 ID NO. 12345 NAME MACKENZIE-BRADFORD J  RANK CAPT    PRESENT ASSIGNMENT  SHFTA
 ADDRESS 12345 NORTHWEST CHESTNUT BLVD.  IMMEDIATE SUPERIOR      BATT CHIEF OLS
 CITY SOUTH SPRINGFIELD ST IL ZIP 62704  DATE ENTERED FIRE SERVICE     09/01/68
 TELEPHONE 217-555-1234 SSN 123-45-6789  DATE APPOINTED TO THIS DEPT   03/15/70
 DOB 07/04/45 DRIVR LIC M123-4567-89012  LEVEL OF CERT FO III EXP DATE 12/31/86
 INVTRY 9876  HT  72  WT 245  EYES BRN   EMS CERT LEVEL EMT   EXP DATE 06/30/87
 HAIR BLK RACE WHT REL PROT              EMS CERT NO E12345678 SENIORITY NO 042
 ID MARKS  TATTOO ANCHOR RIGHT AR        MANUAL ISS'D(Y/N)   Y    DATE 01/02/80
                                         SPEC TEAM ASSN  1  15   3   7   9  12
                                         MCS EVAL   ENG (Y/N) Y    TRK (Y/N) N

 PAST DEPTS   US AIR FORCE CRASH RESCUE 1966-1970, OAK PARK FD 71
 PHYSICAL  CPR CARD  HEPATITS  RESP FIT  TB SKINT  DRIVERLC  SCBA FIT  HAZ AWAR
 01/01/85  02/02/85  03/03/85  04/04/85  05/05/85  06/06/85  07/07/85  08/08/85
 COLLEGE DEGREE (Y/N) Y   TYPE BSC  FROM STATE UNIV OF ILLINOIS.  DATE 05/20/75
 SPECIAL SKILLS / HOBBIES SCUBA DIVING, HAM RADIO, FIRST AID INSTR
 GOALS             PROMOTION TO LIEUTENANT AND FIRE OFFICER III BY
 PREFERRED OPERATIONS          ENGINE COMPANY OR THE RESCUE SQUAD.





                     A C H I E V E M E N T   S U M M A R Y


      FO I            FO II           FO III           FI I          FI II

    01/01/50        02/04/51         03/07/52        04/10/53        05/13/54


     FI III           FI IV             EMT            PARA             FAE

    06/16/55        07/19/56         08/22/57        09/25/58        10/28/59


       AFF           INSP I            INV I          FPEO I          INSP II

    11/03/60        12/06/61         01/09/62        02/12/63        03/15/64


     INV II          FPEO II         INSP III         INV III        FPEO III

    04/18/65        05/21/66         06/24/67        07/27/68        08/02/69


  HAZARDOUS MATL  DIVE RESCUE TM  HIGH ANGLE RES  CONFINED SPACE  TRENCH RESCUES

    09/05/70        10/08/71         11/11/72        12/14/73        01/17/74


  ARSON INVESTIG  HONOR GUARD CO  PUBLIC EDUCATN  EXTRICATION TM  WILDLAND FIRES

    02/20/75        03/23/76         04/26/77        05/01/78        06/04/79


  SWIFT WATER TM  STRUCT COLLAPS  SAFETY COMMITE  PEER SUPPORT 1  TRAINING CADRE

    07/07/80        08/10/81         09/13/82        10/16/83        11/19/84)"[1];

// A member with hardly anything kept: the eight dates line stays an empty line,
// items of value 0 are left out, blank dates keep their "/". The ID is the one
// of the member's DATA03.DAT record; team 2 has no name.
const std::string_view SPARSE_SHEET = &R"(
                              M A S T E R  R E C O R D     03-15-85  PAGE    1

 ID NO.     8 NAME LEE, AMY              RANK FF      PRESENT ASSIGNMENT  B    |
 ADDRESS                                 IMMEDIATE SUPERIOR                    |
 CITY                   ST    ZIP     0  DATE ENTERED FIRE SERVICE       /  /  |
 TELEPHONE 000-000-0000 SSN 000-00-0000  DATE APPOINTED TO THIS DEPT     /  /  |
 DOB   /  /   DRIVR LIC                  LEVEL OF CERT        EXP DATE   /  /  |
 INVTRY    0  HT   0  WT   0  EYES       EMS CERT LEVEL       EXP DATE
 HAIR     RACE     REL                   EMS CERT NO           SENIORITY NO    |
 ID MARKS                                MANUAL ISS'D(Y/N)   N    DATE
                                         SPEC TEAM ASSN
                                         MCS EVAL   ENG (Y/N) N    TRK (Y/N) N

 PAST DEPTS                                                      |
 PHYSICAL  CPR CARD  HEPATITS  RESP FIT  TB SKINT  DRIVERLC  SCBA FIT  HAZ AWAR

 COLLEGE DEGREE (Y/N) N   TYPE      FROM                          DATE
 SPECIAL SKILLS / HOBBIES                                         |
 GOALS                                                            |
 PREFERRED OPERATIONS                                             |





                     A C H I E V E M E N T   S U M M A R Y


      FO I            FO II           FO III           FI I          FI II




     FI III           FI IV             EMT            PARA             FAE

                                     06/01/84


       AFF           INSP I            INV I          FPEO I          INSP II




     INV II          FPEO II         INSP III         INV III        FPEO III




  HAZARDOUS MATL                  HIGH ANGLE RES  CONFINED SPACE  TRENCH RESCUES

                    11/11/84


  ARSON INVESTIG  HONOR GUARD CO  PUBLIC EDUCATN  EXTRICATION TM  WILDLAND FIRES




  SWIFT WATER TM  STRUCT COLLAPS  SAFETY COMMITE  PEER SUPPORT 1  TRAINING CADRE

)"[1];

// Runs RPT12 with the keys; returns the program it started ("" when it asked
// for one key more).
std::string run(Rig& rig, std::string_view keys) {
  rig.type(keys);
  try {
    return rig.run(programs::rpt12);
  } catch (const platform::KeysExhausted&) {
    return "";
  }
}

// The sheets of a printout: the pieces between form feeds, each with its page
// number, ID and name (from its title and ID lines) and the date of level 1.
std::vector<std::string> sheets(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\f', start);
    if (end == std::string::npos) end = bytes.size();
    std::string sheet = bytes.substr(start, end - start);
    std::size_t eol1 = sheet.find("\r\n");
    std::size_t line3 = sheet.find("\r\n", eol1 + 2) + 2;
    std::size_t block1 = sheet.find("FO I");
    std::size_t dates1 = sheet.find("\r\n", sheet.find("\r\n", block1) + 2) + 2;
    if (eol1 != std::string::npos && block1 != std::string::npos) {
      std::string dates = sheet.substr(dates1, sheet.find("\r\n", dates1) - dates1);
      dates.resize(12, ' ');
      out.push_back(sheet.substr(74, 4) + " " + sheet.substr(line3 + 8, 5) + " " +
                    sheet.substr(line3 + 19, 20) + " " + dates.substr(4, 8));
    } else {
      out.push_back(sheet);  // no sheet: shown as it is
    }
    start = end + 3;  // the form feed and its line end
  }
  return out;
}

}  // namespace

TEST(Rpt12, SheetWithEveryFieldFull) {
  kit::ScratchDir dir;
  kit::Department d = department({member(3, "OTHER MEMBER"), full_member()});
  d.achievements = {{}, every_level()};
  write(d);
  Rig rig;
  EXPECT_EQ(run(rig, "N12345N{F1}"), "HRMENU");
  // "N" ends the sheet's open last line with the form feed; F1 prints nothing.
  EXPECT_EQ(rig.printer.bytes(), printed_text(FULL_SHEET) + "\f\r\n");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
}

TEST(Rpt12, SheetWithNothingKept) {
  kit::ScratchDir dir;
  kit::Department d = department({member(7, "LEE, AMY")});
  d.team_names[1] = "";
  std::array<std::string, 35> levels;
  levels.fill("000000");
  levels[4] = "";         // blanks, like zeros, are not reached
  levels[7] = "060184";   // EMT
  levels[21] = "111184";  // team 2
  d.achievements = {levels};
  write(d);
  std::string data03 = kit::achieve_record(8, levels);  // an ID of its own
  kit::write_bytes("DATA03.DAT", data03);
  Rig rig;
  EXPECT_EQ(run(rig, "N7{ENTER}N{F1}"), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), printed_text(SPARSE_SHEET) + "\f\r\n");
}

TEST(Rpt12, ListAllInIdOrderOnePageEach) {
  kit::ScratchDir dir;
  // Record order differs from ID order; deleted members (one of them listed
  // first, one last) are left out. A member's dates are those of the DATA03.DAT
  // record with the same record number: the year of level 1 tells whose they are.
  kit::Department d =
      department({member(30, "CARTER, C"), member(5, "GONE, FIRST", "D"), member(10, "ADAMS, A"),
                  member(99, "GONE, LAST", "D"), member(20, "BAKER, B")});
  for (const kit::Member& m : d.members) {
    std::array<std::string, 35> levels;
    levels[0] = "0101" + std::to_string(m.id % 90 + 10);
    d.achievements.push_back(levels);
  }
  write(d);
  Rig rig;
  EXPECT_EQ(run(rig, "YYN{F1}"), "HRMENU");
  const std::vector<std::string> printing = {
      "   1    10 ADAMS, A             01/01/20",
      "   2    20 BAKER, B             01/01/30",
      "   3    30 CARTER, C            01/01/40",
  };
  std::vector<std::string> expected = printing;
  expected.insert(expected.end(), printing.begin(), printing.end());  // "Y": from page 1 again
  EXPECT_EQ(sheets(rig.printer.bytes()), expected);
  // A form feed between the sheets, one after the last of a printing (the "Y" or
  // the "N"), none before the first.
  const std::string& bytes = rig.printer.bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 6);
  EXPECT_NE(bytes[0], '\f');
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\f\r\n");
}

TEST(Rpt12, ListAllWithNobodyToListPrintsNothing) {
  kit::ScratchDir dir;
  write(department({member(5, "GONE, FIRST", "D")}));
  Rig rig;
  EXPECT_EQ(run(rig, "YN{F1}"), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "\f\r\n");
}

TEST(Rpt12, EntryScreen) {
  struct Case {
    const char* keys;
    std::vector<std::string> ids;  // the IDs of the sheets printed
    bool refused;                  // "INVALID ID NO" was shown
  };
  const Case cases[] = {
      {"N{ENTER}N", {"    1"}, false},         // Enter alone is ID 1
      {"x20{ENTER}N", {"   20"}, false},       // any answer but Y asks the ID
      {"N{BS}YN", {"    1", "   20"}, false},  // back to the list-all field
      {"{F2}20{ENTER}N", {"   20"}, false},    // a function key answers nothing: the ID
      {"YN{F2}20{ENTER}N", {"    1", "   20", "   20"}, false},  // also after all members
      {"N99{ENTER}", {}, true},                                  // not in the index
      {"N77{ENTER}", {}, true},                                  // deleted
      {"N77{ENTER}20{ENTER}N", {"   20"}, true},                 // asked again after the message
      {"N2-{F3}20{ENTER}N", {"   20"}, false},                   // "-" and F3 ask it again
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write(department({member(20, "BAKER, B"), member(77, "GONE, G", "D"), member(1, "ONE, O")}));
    Rig rig;
    EXPECT_EQ(run(rig, c.keys), "") << c.keys;  // back on FORM-F, or the ID asked again
    std::vector<std::string> ids;
    for (const std::string& s : sheets(rig.printer.bytes())) ids.push_back(s.substr(5, 5));
    EXPECT_EQ(ids, c.ids) << c.keys;
    bool shown = false;
    for (const std::string& row : rig.row24_at_keys) shown |= row.starts_with("INVALID ID NO");
    EXPECT_EQ(shown, c.refused) << c.keys;
  }
}

// Every function key but F1, and the Ctrl letter that shares its code, ends the
// list-all entry at once and the loop goes on to the ID number.
TEST(Rpt12, FunctionKeysInTheListAllFieldGoOnToTheIdNumber) {
  for (char key : {2, 3, 4, 6, 14, 15, 17, 20, 21, 23}) {
    kit::ScratchDir dir;
    write(department({member(20, "BAKER, B"), member(1, "ONE, O")}));
    Rig rig;
    EXPECT_EQ(run(rig, std::string(1, key) + "20{ENTER}N"), "") << int(key);
    ASSERT_EQ(sheets(rig.printer.bytes()).size(), 1u) << int(key);
    EXPECT_EQ(sheets(rig.printer.bytes())[0].substr(5, 5), "   20") << int(key);
  }
}

TEST(Rpt12, F1LeavesWithoutAFormFeed) {
  struct Case {
    const char* keys;
    long form_feeds;  // those of the sheet printed before
  };
  for (Case c : {Case{"{F1}", 0}, Case{"N{F1}", 0}, Case{"N20{ENTER}N{F1}", 1}}) {
    kit::ScratchDir dir;
    write(department({member(20, "BAKER, B")}));
    Rig rig;
    EXPECT_EQ(run(rig, c.keys), "HRMENU") << c.keys;
    const std::string& bytes = rig.printer.bytes();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), c.form_feeds) << c.keys;
  }
}

TEST(Rpt12, CaptionsFromTheFirst186BytesOfTheParameterFile) {
  struct Case {
    std::size_t length;  // of DATA00.DAT
    bool captions;       // false: record 1 is missing
  };
  for (Case c : {Case{200, true}, Case{310, true}, Case{186, true}, Case{185, false}}) {
    kit::ScratchDir dir;
    kit::Department d = department({member(20, "BAKER, B")});
    write(d);
    kit::write_bytes("DATA00.DAT", kit::params_record(d.params, 200).substr(0, c.length) +
                                       std::string(c.length > 200 ? c.length - 200 : 0, ' '));
    Rig rig;
    EXPECT_EQ(run(rig, c.captions ? "N20{ENTER}N{F1}" : " "), "HRMENU") << c.length;
    if (c.captions) {
      std::vector<std::string> lines = rig.printer.lines();
      EXPECT_EQ(lines[14],
                " PHYSICAL  CPR CARD  HEPATITS  RESP FIT  TB SKINT  DRIVERLC  SCBA FIT  "
                "HAZ AWAR")
          << c.length;
      EXPECT_EQ(lines[11].substr(41), "MCS EVAL   ENG (Y/N) N    TRK (Y/N) N") << c.length;
    } else {
      EXPECT_EQ(rig.last_message(), "RECORD 1 OF DATA00.DAT IS MISSING - PRESS ANY KEY");
      EXPECT_EQ(rig.printer.bytes(), "");
    }
  }
}

TEST(Rpt12, MissingRecordsItCannotDoWithout) {
  struct Case {
    const char* file;
    std::string bytes;  // the file's bytes: no record 1, or a damaged index
    const char* keys;
    const char* message;
    std::size_t sheets;  // printed before the message
  };
  const Case cases[] = {
      {"EODCTL.DAT", "", " ", "RECORD 1 OF EODCTL.DAT IS MISSING - PRESS ANY KEY", 0},
      {"DATA04.DAT", std::string(214, ' '), "N20{ENTER} ",
       "RECORD 1 OF DATA04.DAT IS MISSING - PRESS ANY KEY", 0},
      {"DATA01.IDX", kit::index_record(10, 2) + kit::index_record(20, 1) + kit::index_record(30, 9),
       "Y ", "RECORD 9 OF DATA01.DAT IS MISSING - PRESS ANY KEY", 2},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write(department({member(20, "BAKER, B"), member(10, "ADAMS, A")}));
    kit::write_bytes(c.file, c.bytes);
    Rig rig;
    EXPECT_EQ(run(rig, c.keys), "HRMENU") << c.file;
    EXPECT_EQ(rig.last_message(), c.message) << c.file;
    // The sheets printed before stand on pages of their own.
    const std::string& bytes = rig.printer.bytes();
    EXPECT_EQ(sheets(bytes).size(), c.sheets) << c.file;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), c.sheets) << c.file;
  }
}

TEST(Rpt12, MemberWithoutAchievementRecordHasNoDates) {
  kit::ScratchDir dir;
  kit::Department d = department({member(10, "ADAMS, A"), member(20, "BAKER, B")});
  d.achievements = {every_level(), every_level()};
  write(d);
  kit::write_bytes("DATA03.DAT", kit::achieve_record(10, every_level()));  // record 1 only
  Rig rig;
  EXPECT_EQ(run(rig, "YN{F1}"), "HRMENU");
  EXPECT_EQ(sheets(rig.printer.bytes()),
            (std::vector<std::string>{"   1    10 ADAMS, A             01/01/50",
                                      "   2    20 BAKER, B                     "}));
  std::string second = rig.printer.bytes().substr(rig.printer.bytes().find('\f'));
  EXPECT_EQ(second.find('/', second.find("A C H I E V E M E N T")), std::string::npos);
}
