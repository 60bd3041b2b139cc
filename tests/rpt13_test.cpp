// RPT13, special team assignments: the work files of the first start, the
// printed teams of the second, page breaks within a team, requests of another
// report, and the records it cannot do without.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "harness.h"
#include "members.h"
#include "outside/sort.h"
#include "printed_text.h"
#include "records/files.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

// A member on the shift of the first letter of the name.
test_members::Member member(int id, std::string name, std::array<int, 6> teams,
                            std::string status = "") {
  const std::string shift = name.substr(0, 1);
  return test_members::member(id, std::move(name), std::move(status)).shift(shift).teams(teams);
}

// Levels 21-35 certify for teams 1-15.
std::array<std::string, 35> certified(std::initializer_list<std::pair<int, std::string>> teams) {
  std::array<std::string, 35> levels;
  for (const auto& [t, date] : teams) levels[19 + t] = date;
  return levels;
}

// Five members in record order:
// 1. DELTA: team 3 given twice and certified; team numbers 16 and 99 name no team;
//    certified for team 5 without being assigned. His DATA03.DAT record carries
//    the ID 5, which sorts him first within his teams.
// 2. ALPHA: assigned to teams 1 and 3, certified for neither.
// 3. deleted, assigned to team 1.
// 4. BRAVO: certified for team 1 only; assigned to team 15 and certified.
// 5. ECHO: assigned to team 5; DATA03.DAT ends before his record.
kit::Department department() {
  kit::Department d;
  d.members = {
      member(40, "DELTA, D", {3, 16, 3, 99, 0, 0}), member(10, "ALPHA, A", {1, 0, 0, 0, 0, 3}),
      member(30, "GONE, G", {1, 0, 0, 0, 0, 0}, "D"), member(20, "BRAVO, B", {0, 0, 15, 0, 0, 0}),
      member(50, "ECHO, E", {5, 0, 0, 0, 0, 0})};
  d.members[1].area_code = 312;
  d.members[1].exchange = 555;
  d.members[1].line_number = 42;
  d.achievements = {certified({{3, "050184"}, {5, "060284"}}),
                    {},
                    certified({{1, "010185"}}),
                    certified({{1, "120184"}, {15, "070785"}})};
  d.team_names = {"HAZARDOUS MATL", "DIVE RESCUE TM", "",
                  "CONFINED SPACE", "TRENCH RESCUES", "ARSON INVESTIG",
                  "HONOR GUARD CO", "PUBLIC EDUCATN", "EXTRICATION TM",
                  "WILDLAND FIRES", "SWIFT WATER TM", "STRUCT COLLAPS",
                  "SAFETY COMMITE", "PEER SUPPORT 1", "TRAINING CADRE"};
  return d;
}

void write(const kit::Department& d) {
  kit::write_department(".", d);
  std::string data03;
  for (std::size_t i = 0; i < d.achievements.size(); ++i)
    data03 += kit::achieve_record(i == 0 ? 5 : d.members[i].id, d.achievements[i]);
  kit::write_bytes("DATA03.DAT", data03);
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
}

// A line of WORKDETL.DAT as its layout gives it.
std::string work_line(float team, float id, std::string name, float area, float exchange,
                      float number, float date, std::string assignment, std::string mark) {
  std::string r;
  auto value = [&](float v) {
    unsigned char b[4];
    records::float_to_single(v, b);
    r.append(reinterpret_cast<const char*>(b), 4);
  };
  value(team);
  value(id);
  name.resize(20, ' ');
  r += name;
  value(area);
  value(exchange);
  value(number);
  value(date);
  assignment.resize(5, ' ');
  r += assignment + mark + "    ";
  return r;
}

// The two starts with SORTER between them: the first must hand over to SORTER;
// the sort entries are then sorted as SORTER sorts them, and the second start
// prints with the keys given. Returns the program the second start started.
std::string run_both(Rig& rig, std::string_view keys) {
  Rig first;
  EXPECT_EQ(first.run(programs::rpt13), "SORTER");
  std::ifstream in("WORKDETL.RDX", std::ios::binary);
  std::string entries((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kit::write_bytes("WORKDETL.RDX", programs::sorted_records(entries, 15));
  rig.type(keys);
  try {
    return rig.run(programs::rpt13);
  } catch (const platform::KeysExhausted&) {
    return "";
  }
}

const std::string_view TEAMS = &R"(

             SPECIAL TEAM ASSIGNMENTS                      03-15-85  PAGE    1

             TEAM  1 - HAZARDOUS MATL                      ** = INACTIVE
                                                           NC = NOT CERTIFIED

        NAME                  HOME TELEPHONE  DATE CERTIFIED  PRESENT ASSGN

     NC ALPHA, A               312-555-0042    00-00-00           A    |
     ** BRAVO, B               000-000-0000    12-01-84           B    |

          2 TEAM MEMBERS
{FF}

             SPECIAL TEAM ASSIGNMENTS                      03-15-85  PAGE    1

             TEAM  3 -                                     ** = INACTIVE
                                                           NC = NOT CERTIFIED

        NAME                  HOME TELEPHONE  DATE CERTIFIED  PRESENT ASSGN

        DELTA, D               000-000-0000    05-01-84           D    |
     NC ALPHA, A               312-555-0042    00-00-00           A    |

          2 TEAM MEMBERS
{FF}

             SPECIAL TEAM ASSIGNMENTS                      03-15-85  PAGE    1

             TEAM  5 - TRENCH RESCUES                      ** = INACTIVE
                                                           NC = NOT CERTIFIED

        NAME                  HOME TELEPHONE  DATE CERTIFIED  PRESENT ASSGN

     ** DELTA, D               000-000-0000    06-02-84           D    |
     NC ECHO, E                000-000-0000    00-00-00           E    |

          2 TEAM MEMBERS
{FF}

             SPECIAL TEAM ASSIGNMENTS                      03-15-85  PAGE    1

             TEAM 15 - TRAINING CADRE                      ** = INACTIVE
                                                           NC = NOT CERTIFIED

        NAME                  HOME TELEPHONE  DATE CERTIFIED  PRESENT ASSGN

        BRAVO, B               000-000-0000    07-07-85           B    |

          1 TEAM MEMBER
)"[1];

}  // namespace

TEST(Rpt13, FirstStartWritesALineATeamAndMember) {
  kit::ScratchDir dir;
  write(department());
  Rig rig;
  EXPECT_EQ(rig.run(programs::rpt13), "SORTER");
  // In record order, teams in order: team 3 once for DELTA, none for GONE, none for
  // team numbers 16 and 99, ECHO without dates of his own.
  EXPECT_EQ(dir.read("WORKDETL.DAT"), work_line(3, 40, "DELTA, D", 0, 0, 0, 50184, "D", "  ") +
                                          work_line(5, 40, "DELTA, D", 0, 0, 0, 60284, "D", "**") +
                                          work_line(1, 10, "ALPHA, A", 312, 555, 42, 0, "A", "NC") +
                                          work_line(3, 10, "ALPHA, A", 312, 555, 42, 0, "A", "NC") +
                                          work_line(1, 20, "BRAVO, B", 0, 0, 0, 120184, "B", "**") +
                                          work_line(15, 20, "BRAVO, B", 0, 0, 0, 70785, "B", "  ") +
                                          work_line(5, 50, "ECHO, E", 0, 0, 0, 0, "E", "NC"));
  // Team, the ID of the DATA03.DAT record, the line's record number.
  EXPECT_EQ(dir.read("WORKDETL.RDX"),
            " 3    5000001  "
            " 5    5000002  "
            " 1   10000003  "
            " 3   10000004  "
            " 1   20000005  "
            "15   20000006  "
            " 5   50000007  ");
  EXPECT_EQ(dir.read("SORTPARM.DAT"),
            records::sort_request_record(
                {.program = "RPT13", .kind = '1', .file = "WORKDETL.RDX", .record_length = 15}));
  EXPECT_TRUE(dir.exists("HDRREC.DAT"));  // read when the report prints
  EXPECT_EQ(rig.printer.bytes(), "");
}

TEST(Rpt13, EveryTeamOnPagesOfItsOwn) {
  kit::ScratchDir dir;
  write(department());
  std::map<std::string, std::string> before;
  for (const char* f : {"DATA01.DAT", "DATA03.DAT", "DATA04.DAT"}) before[f] = dir.read(f);
  Rig rig;
  EXPECT_EQ(run_both(rig, "YN"), "HRMENU");
  // "Y" prints the same lines again from page 1 after a form feed; "N" ends the
  // last page.
  const std::string once = printed_text(TEAMS);
  EXPECT_EQ(rig.printer.bytes(), once + "\f\r\n" + once + "\f\r\n");
  for (const char* f : {"WORKDETL.DAT", "WORKDETL.RDX", "SORTPARM.DAT", "HDRREC.DAT"})
    EXPECT_FALSE(dir.exists(f)) << f;
  for (const auto& [f, bytes] : before) EXPECT_EQ(dir.read(f), bytes) << f;
}

// The pages of a printout in short: "team t page p: n", n the member lines on the
// page, and the footer when the page has one.
std::vector<std::string> pages(const std::string& bytes) {
  std::vector<std::string> out;
  int members = 0;
  std::string page, team;
  auto flush = [&](const std::string& footer) {
    if (!page.empty())
      out.push_back("team " + team + " page " + page + ": " + std::to_string(members) + footer);
    page.clear();
    members = 0;
  };
  auto number = [](const std::string& digits) { return std::to_string(std::stoi(digits)); };
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    std::string line = bytes.substr(start, end - start);
    start = end + 2;
    if (line.starts_with("             SPECIAL TEAM ASSIGNMENTS")) {
      flush("");
      page = number(line.substr(74, 4));
    } else if (line.starts_with("             TEAM ")) {
      team = number(line.substr(18, 2));
    } else if (line.find("TEAM MEMBER") != std::string::npos) {
      flush(", " + line.substr(line.find_first_not_of(' ')));
    } else if (line.size() > 8 && line[8] != ' ' && line.compare(8, 4, "NAME") != 0) {
      ++members;
    }
  }
  flush("");
  return out;
}

TEST(Rpt13, ATeamRunsOnToMorePages) {
  struct Case {
    int members;  // of team 1; team 2 has one
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {47, {"team 1 page 1: 47, 47 TEAM MEMBERS", "team 2 page 1: 1, 1 TEAM MEMBER"}},
      // A full page is followed by the team's next page, which holds only its
      // heading and the footer.
      {48,
       {"team 1 page 1: 48", "team 1 page 2: 0, 48 TEAM MEMBERS",
        "team 2 page 1: 1, 1 TEAM MEMBER"}},
      {49,
       {"team 1 page 1: 48", "team 1 page 2: 1, 49 TEAM MEMBERS",
        "team 2 page 1: 1, 1 TEAM MEMBER"}},
      {97,
       {"team 1 page 1: 48", "team 1 page 2: 48", "team 1 page 3: 1, 97 TEAM MEMBERS",
        "team 2 page 1: 1, 1 TEAM MEMBER"}},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    kit::Department d;
    for (int i = 1; i <= c.members; ++i)
      d.members.push_back(member(i, "MEMBER " + std::to_string(i), {1, 0, 0, 0, 0, 0}));
    d.members.push_back(member(1000, "LAST", {2, 0, 0, 0, 0, 0}));
    kit::write_department(".", d);
    kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
    Rig rig;
    EXPECT_EQ(run_both(rig, "N"), "HRMENU");
    EXPECT_EQ(pages(rig.printer.bytes()), c.pages) << c.members;
    // Every page but the first starts with a form feed; one more ends the report.
    const std::string& bytes = rig.printer.bytes();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), static_cast<long>(c.pages.size()))
        << c.members;
  }
}

TEST(Rpt13, ARequestOfAnotherReportMeansTheLinesAreTakenAfresh) {
  kit::ScratchDir dir;
  write(department());
  Rig clean;
  run_both(clean, "N");

  // RPT09's request with its own WORKDETL.DAT, and a sort index left over.
  kit::write_bytes(
      "SORTPARM.DAT",
      records::sort_request_record(
          {.program = "RPT09", .kind = '1', .file = "WORKDETL.DAT", .record_length = 35}));
  kit::write_bytes("WORKDETL.DAT", std::string(35 * 3, 'X'));
  kit::write_bytes("WORKDETL.RDX", " 1   99000002  ");
  write(department());
  Rig rig;
  EXPECT_EQ(run_both(rig, "N"), "HRMENU");  // the first start expects SORTER
  EXPECT_EQ(rig.printer.bytes(), clean.printer.bytes());
}

TEST(Rpt13, NoLineAtAllPrintsOnlyAnEmptyCount) {
  kit::ScratchDir dir;
  kit::Department d;
  d.members = {member(1, "ALONE, A", {0, 0, 0, 0, 0, 0}),
               member(2, "GONE, G", {1, 0, 0, 0, 0, 0}, "D")};
  write(d);
  Rig rig;
  EXPECT_EQ(run_both(rig, "N"), "HRMENU");
  EXPECT_EQ(rig.printer.bytes(), "\r\n          0 TEAM MEMBERS\r\n\f\r\n");
}

TEST(Rpt13, MissingRecordsItCannotDoWithout) {
  struct Case {
    const char* file;  // replaced after the sort
    std::string bytes;
    const char* message;
    const char* printed;  // the start of the printout
  };
  const Case cases[] = {
      {"DATA04.DAT", std::string(214, ' '), "RECORD 1 OF DATA04.DAT IS MISSING - PRESS ANY KEY",
       ""},
      // The third entry names a line beyond the end: the page begun is ended.
      {"WORKDETL.RDX", " 1   10000003   1   20000005   3   10000009  ",
       "RECORD 9 OF WORKDETL.DAT IS MISSING - PRESS ANY KEY", "\r\n             SPECIAL TEAM"},
  };
  for (const Case& c : cases) {
    kit::ScratchDir dir;
    write(department());
    Rig first, sorter;
    EXPECT_EQ(first.run(programs::rpt13), "SORTER");
    EXPECT_EQ(sorter.run(programs::sorter), "RPT13");
    kit::write_bytes(c.file, c.bytes);
    Rig rig;
    rig.type(" ");
    EXPECT_EQ(rig.run(programs::rpt13), "HRMENU") << c.file;
    EXPECT_EQ(rig.last_message(), c.message) << c.file;
    const std::string& bytes = rig.printer.bytes();
    EXPECT_TRUE(bytes.starts_with(c.printed)) << c.file;
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\f\r\n")) << c.file;
    for (const char* f : {"WORKDETL.DAT", "WORKDETL.RDX", "SORTPARM.DAT"})
      EXPECT_FALSE(dir.exists(f)) << c.file << " " << f;
  }
}
