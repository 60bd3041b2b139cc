// The lists of one line a member: the selected information list (RPT03), the
// seniority list (RPT04, in two phases around the sort) and the EMS call list
// (RPT11). Their printed bytes over one small department, the seniority list's key
// file, order and ages, and what all three share: the page, the empty department,
// the repeated run and an entry that names a record that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace fs = std::filesystem;

namespace {

using Program = void (*)(framework::Console&);

const std::string HDRREC = "\"03\",\"15\",\"85\"\r\n";

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// DATA01.DAT in record order: DAVIS (ID 40), ADAMS (10), BROWN (20, deleted) and
// CLARK (30). ADAMS has an EMS number but no level; CLARK's level is one letter
// and two blanks, DAVIS's is right-aligned; CLARK has no telephone; DAVIS's social
// security number is blank.
kit::Department department() {
  auto member = [](int id, std::string name, std::string seniority) -> kit::Member {
    return test_members::member(id, std::move(name)).seniority(std::move(seniority));
  };
  kit::Department d;
  kit::Member davis = member(40, "DAVIS, ANN", "  9");
  davis.birth_date = "121550";
  davis.licence = "D400-1234-5678";
  davis.assignment = "A";
  davis.appointed_date = "010180";
  davis.rank = "FF";
  davis.ems_level = " FR";
  davis.ems_expires = "063086";
  davis.ems_number = "E12345678";
  davis.area_code = 312;
  davis.exchange = 555;
  davis.line_number = 101;

  kit::Member adams = member(10, "ADAMS, JOHN", " 10");
  adams.ssn1 = 123;
  adams.ssn2 = 4;
  adams.ssn3 = 567;
  adams.birth_date = "031540";
  adams.licence = "A100-0000-0001";
  adams.assignment = "C";
  adams.appointed_date = "091565";
  adams.rank = "CAPT";
  adams.ems_expires = "123185";
  adams.ems_number = "E99999999";
  adams.exchange = 555;
  adams.line_number = 1234;

  kit::Member brown = member(20, "BROWN, BOB", "  1");
  brown.status = "D";
  brown.ems_level = "PAR";
  brown.assignment = "D";

  kit::Member clark = member(30, "CLARK, MARY", "  2");
  clark.ssn1 = 987;
  clark.ssn2 = 65;
  clark.ssn3 = 4321;
  clark.birth_date = "031640";
  clark.licence = "C300-9999-0000";
  clark.assignment = "B";
  clark.appointed_date = "020178";
  clark.rank = "LT";
  clark.ems_level = "E";

  d.members = {davis, adams, brown, clark};
  d.rates.resize(4);
  d.rates[0].time_lost = "2 DAYS 1984";
  d.rates[1].time_lost = "30 DAYS INJURY 1984 X";  // 21 characters, 16 printed
  d.rates[2].time_lost = "GONE";
  return d;
}

void write_department(const kit::Department& d) {
  kit::write_department(".", d);
  kit::write_bytes("HDRREC.DAT", HDRREC);
}

// The fixture, with DAVIS's social security number all blanks.
void write_fixture() {
  write_department(department());
  std::string data01 = file_bytes("DATA01.DAT");
  kit::put(data01, 90, 9, "");
  kit::write_bytes("DATA01.DAT", data01);
}

// Members 1..n in ID and record order, each with an EMS level and a seniority
// number in their order.
kit::Department numbered(int n) {
  kit::Department d;
  for (int i = 1; i <= n; ++i) {
    std::string s = std::to_string(i);
    kit::Member m = test_members::member(i, "MEMBER " + std::to_string(i))
                        .seniority(std::string(3 - s.size(), ' ') + s);
    m.ems_level = "EMT";
    d.members.push_back(m);
  }
  return d;
}

// The seniority list's first phase, then what SORTER does with its key file.
void extract_and_sort() {
  Rig rig;
  ASSERT_EQ(rig.run(programs::rpt04), "SORTER");
  ASSERT_EQ(rig.printer.bytes(), "");
  kit::write_bytes("DATA01.RDX", programs::sorted_records(file_bytes("DATA01.RDX"), 11));
}

// A list from its start by the menu to its return there, typing keys at the
// closing question; the printed bytes. The seniority list goes through the sort.
std::string printed(Program program, const std::string& keys = "N") {
  if (program == programs::rpt04) extract_and_sort();
  Rig rig;
  rig.type(keys);
  EXPECT_EQ(rig.run(program), "HRMENU");
  EXPECT_EQ(rig.keys.left(), 0u);
  return rig.printer.bytes();
}

struct List {
  const char* name;
  Program program;
  int heading_lines;  // printed, from the first empty line to the one under the headings
  int per_page;
  std::string total_prefix;  // the blanks before the count's mask
};
const List LISTS[] = {
    {"RPT03", programs::rpt03, 6, 50, std::string(4, ' ')},
    {"RPT04", programs::rpt04, 5, 51, std::string(3, ' ')},
    {"RPT11", programs::rpt11, 5, 51, std::string(8, ' ')},
};

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();  // an unended last line
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace

TEST(SelectedInformationList, PrintsEveryListedMemberInIdOrder) {
  kit::ScratchDir dir;
  write_fixture();
  EXPECT_EQ(printed(programs::rpt03),
            "\r\n"
            "                  SELECTED INFORMATION LIST                03-15-85  PAGE    1\r\n"
            "\r\n"
            "                         SOCIAL       DATE       BIRTH   CURR     DRIVER'S\r\n"
            "    NAME                 SECURITY #   APPOINTED  DATE   ASSIGN    LICENSE #\r\n"
            "\r\n"
            "    ADAMS, JOHN          123-04-0567  09-15-65  03-15-40 C     A100-0000-0001 \r\n"
            "    CLARK, MARY          987-65-4321  02-01-78  03-16-40 B     C300-9999-0000 \r\n"
            "    DAVIS, ANN           000-00-0000  01-01-80  12-15-50 A     D400-1234-5678 \r\n"
            "\r\n"
            "       3 - TOTAL\r\n"
            "\f\r\n");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
}

TEST(EmsCallList, OnlyABlankLevelLeavesAMemberOut) {
  kit::ScratchDir dir;
  write_fixture();
  EXPECT_EQ(printed(programs::rpt11),
            "\r\n"
            "                       E.M.S. CALL LIST                    03-15-85  PAGE    1\r\n"
            "\r\n"
            "        NAME                  TELEPHONE     CERT NO.  ASSIGN   EXP DATE   TYPE\r\n"
            "\r\n"
            "        CLARK, MARY           000-000-0000             B         -  -     E  \r\n"
            "        DAVIS, ANN            312-555-0101  E12345678  A       06-30-86    FR\r\n"
            "\r\n"
            "           2 - TOTAL\r\n"
            "\f\r\n");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
}

TEST(SeniorityList, FirstPhaseWritesAKeyForEveryRecordAndStartsTheSorter) {
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"no request", [] {}},
      {"a request of another report on the same file",
       [] {
         kit::write_bytes(
             "SORTPARM.DAT",
             records::sort_request_record(
                 {.program = "RPT02", .kind = '1', .file = "DATA01.RDX", .record_length = 33}));
         kit::write_bytes("DATA01.RDX", std::string(33 * 3, 'x'));
       }},
      {"a longer key file left from before",
       [] { kit::write_bytes("DATA01.RDX", std::string(11 * 9, 'x')); }}};
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_fixture();
    c.before();
    Rig rig;
    EXPECT_EQ(rig.run(programs::rpt04), "SORTER") << c.what;
    // The deleted member at record 3 has its key too.
    EXPECT_EQ(dir.read("DATA01.RDX"),
              "  9000001  "
              " 10000002  "
              "  1000003  "
              "  2000004  ")
        << c.what;
    EXPECT_EQ(dir.read("SORTPARM.DAT"),
              records::sort_request_record(
                  {.program = "RPT04", .kind = '1', .file = "DATA01.RDX", .record_length = 11}))
        << c.what;
    EXPECT_TRUE(dir.exists("HDRREC.DAT")) << c.what;  // the printing phase reads it
    EXPECT_EQ(rig.printer.bytes(), "") << c.what;
  }
}

TEST(SeniorityList, SecondPhasePrintsInSeniorityOrderAndRemovesItsFiles) {
  kit::ScratchDir dir;
  write_fixture();
  const std::string department_bytes = dir.read("DATA01.DAT") + dir.read("DATA05.DAT");
  // The deleted member has the first seniority number and takes no running
  // number; the age is one less the day before the birthday.
  EXPECT_EQ(printed(programs::rpt04),
            "\r\n"
            "                               SENIORITY LIST              03-15-85  PAGE    1\r\n"
            "\r\n"
            "NAME                 DATE APP SEN # ASSIGN  RANK    DOB    AGE   TIME LOST\r\n"
            "\r\n"
            "CLARK, MARY          02-01-78  1    B      LT    03-16-40   44                 \r\n"
            "DAVIS, ANN           01-01-80  2    A      FF    12-15-50   34 2 DAYS 1984     \r\n"
            "ADAMS, JOHN          09-15-65  3    C      CAPT  03-15-40   45 30 DAYS INJURY 1\r\n"
            "\r\n"
            "      3 - TOTAL\r\n"
            "\f\r\n");
  EXPECT_FALSE(dir.exists("DATA01.RDX"));
  EXPECT_FALSE(dir.exists("SORTPARM.DAT"));
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  EXPECT_EQ(dir.read("DATA01.DAT") + dir.read("DATA05.DAT"), department_bytes);
}

TEST(SeniorityList, OrderIsThatOfTheStoredText) {
  struct Case {
    std::vector<std::string> seniority;  // in record order, names TWO, NINE, TEN
    std::vector<std::string> printed;    // names in printed order
  };
  const Case cases[] = {
      {{"  2", "  9", " 10"}, {"TWO", "NINE", "TEN"}},
      {{"2  ", "9  ", "10 "}, {"TEN", "TWO", "NINE"}},
      {{"002", "009", "010"}, {"TWO", "NINE", "TEN"}},
      // Equal numbers keep record order; a blank number comes first.
      {{"  5", "  5", "   "}, {"TEN", "TWO", "NINE"}},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    kit::Department d;
    const char* names[] = {"TWO", "NINE", "TEN"};
    for (int i = 0; i < 3; ++i) {
      d.members.push_back(test_members::member(i + 1, names[i]).seniority(c.seniority[i]));
    }
    write_department(d);
    std::vector<std::string> lines = lines_of(printed(programs::rpt04));
    std::vector<std::string> order;
    for (std::size_t i = 5; i < 8; ++i) order.push_back(lines[i].substr(0, lines[i].find(' ')));
    EXPECT_EQ(order, c.printed) << c.seniority[0] << c.seniority[1] << c.seniority[2];
  }
}

TEST(SeniorityList, AgeAtTheReportDate) {
  struct Case {
    const char* report;  // MMDDYY
    const char* birth;
    const char* age;  // as printed from column 60
  };
  const Case cases[] = {
      {"031585", "031540", " 45 "},  // on the birthday
      {"031585", "031640", " 44 "},  // the day before
      {"031585", "021640", " 45 "},  // an earlier month, a later day
      {"031585", "041440", " 44 "},  // a later month, an earlier day
      {"031585", "031585", " 0 "},
      // Two-digit years across the century: the birth year is of the century before.
      {"031526", "031575", " 51 "},
      {"031526", "031675", " 50 "},
      {"031526", "010101", " 25 "},
      {"010100", "123199", " 0 "},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    kit::Department d = numbered(1);
    d.members[0].birth_date = c.birth;
    kit::write_department(".", d);
    std::string r = c.report;
    kit::write_bytes("HDRREC.DAT", "\"" + r.substr(0, 2) + "\",\"" + r.substr(2, 2) + "\",\"" +
                                       r.substr(4) + "\"\r\n");
    std::string line = lines_of(printed(programs::rpt04))[5];
    EXPECT_EQ(line.substr(59, std::string(c.age).size()), c.age) << c.report << " " << c.birth;
  }
}

TEST(OneLineLists, APageHoldsItsNumberOfMembers) {
  for (const List& list : LISTS) {
    for (int extra : {-1, 0, 1}) {
      kit::ScratchDir dir;
      const int members = list.per_page + extra;
      write_department(numbered(members));
      std::vector<std::string> lines = lines_of(printed(list.program));
      int titles = 0;
      for (const std::string& l : lines) titles += l.find("PAGE") != std::string::npos;
      // The page is full with its last member: the next page is begun at once,
      // even when only the total line follows.
      EXPECT_EQ(titles, extra < 0 ? 1 : 2) << list.name << " " << members;
      if (extra >= 0) {
        std::size_t feed = static_cast<std::size_t>(list.heading_lines + list.per_page);
        EXPECT_EQ(lines[feed], "\f") << list.name;
        EXPECT_NE(lines[feed - 1].find("MEMBER " + std::to_string(list.per_page)),
                  std::string::npos)
            << list.name;
        EXPECT_EQ(lines[feed + 2].substr(69), "PAGE    2") << list.name;
      }
      std::string count = std::to_string(members);
      EXPECT_EQ(lines[lines.size() - 2],
                list.total_prefix + std::string(4 - count.size(), ' ') + count + " - TOTAL")
          << list.name;
    }
  }
}

TEST(OneLineLists, AnEmptyDepartmentPrintsTheHeadingAndATotalOfNought) {
  for (const List& list : LISTS) {
    kit::ScratchDir dir;
    write_department({});
    std::vector<std::string> lines = lines_of(printed(list.program));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(list.heading_lines + 3)) << list.name;
    EXPECT_EQ(lines[1].substr(69), "PAGE    1") << list.name;
    EXPECT_EQ(lines[list.heading_lines], "") << list.name;
    EXPECT_EQ(lines[list.heading_lines + 1], list.total_prefix + "   0 - TOTAL") << list.name;
    EXPECT_EQ(lines.back(), "\f") << list.name;
  }
}

TEST(OneLineLists, EveryYPrintsTheListAgainFromPageOne) {
  for (const List& list : LISTS) {
    kit::ScratchDir dir;
    write_department(numbered(3));
    std::string once = printed(list.program);
    std::string run = once.substr(0, once.size() - 3);  // without the final form feed

    write_department(numbered(3));
    EXPECT_EQ(printed(list.program, "xYYN"), run + "\f\r\n" + run + "\f\r\n" + run + "\f\r\n")
        << list.name;
  }
}

// An entry that names a record which is not there ends the list at that entry.
TEST(OneLineLists, AnEntryBeyondTheEndOfAFileEndsTheList) {
  struct Case {
    const char* what;
    Program program;
    std::function<void()> damage;
  };
  auto shrink = [](const char* file, std::size_t length, std::size_t records) {
    kit::write_bytes(file, file_bytes(file).substr(0, length * records));
  };
  // Sorted keys naming these records.
  auto keys = [](std::vector<int> records) {
    std::string bytes;
    for (std::size_t i = 0; i < records.size(); ++i)
      bytes += "  " + std::to_string(i + 1) + "00000" + std::to_string(records[i]) + "  ";
    kit::write_bytes("DATA01.RDX", bytes);
  };
  const Case cases[] = {
      {"an index entry past DATA01.DAT", programs::rpt03,
       [] {
         kit::write_file("DATA01.IDX", {kit::index_record(1, 1), kit::index_record(2, 2),
                                        kit::index_record(3, 9), kit::index_record(4, 3)});
       }},
      {"an index entry past DATA01.DAT", programs::rpt11,
       [] {
         kit::write_file("DATA01.IDX", {kit::index_record(1, 1), kit::index_record(2, 2),
                                        kit::index_record(3, 9), kit::index_record(4, 3)});
       }},
      // A damaged key file, or department files that changed between the phases.
      {"a key past DATA01.DAT", programs::rpt04,
       [=] {
         keys({1, 2, 9, 3});
       }},
      {"a key past DATA05.DAT", programs::rpt04,
       [=] {
         keys({1, 2, 4, 3});
         shrink("DATA05.DAT", 200, 3);
       }},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write_department(numbered(4));
    std::string bytes;
    if (c.program == programs::rpt04) {
      extract_and_sort();
      c.damage();
      Rig rig;
      rig.type("N");
      EXPECT_EQ(rig.run(programs::rpt04), "HRMENU") << c.what;
      bytes = rig.printer.bytes();
    } else {
      c.damage();
      bytes = printed(c.program);
    }
    std::vector<std::string> lines = lines_of(bytes);
    EXPECT_NE(lines[lines.size() - 4].find("MEMBER 2"), std::string::npos) << c.what;
    EXPECT_NE(lines[lines.size() - 2].find("   2 - TOTAL"), std::string::npos) << c.what;
  }
}

TEST(SeniorityList, AMissingFileLeavesForTheMenuWithoutAKeyFile) {
  struct Case {
    const char* missing;
    bool sorted_first;  // gone in the printing phase
  };
  for (Case c : {Case{"DATA01.DAT", false}, Case{"DATA05.DAT", true}}) {
    kit::ScratchDir dir;
    write_department(numbered(2));
    if (c.sorted_first) extract_and_sort();
    fs::remove(c.missing);
    Rig rig;
    rig.type(" ");
    EXPECT_EQ(rig.run(programs::rpt04), "HRMENU") << c.missing;
    EXPECT_EQ(rig.last_message(),
              std::string("FILE ") + c.missing + " IS MISSING OR UNREADABLE - PRESS ANY KEY");
    EXPECT_FALSE(dir.exists("SORTPARM.DAT")) << c.missing;
    if (!c.sorted_first) {
      EXPECT_FALSE(dir.exists("DATA01.RDX"));
    }
  }
}
