// The table of the suite's programs against what else names them: the programs
// the build makes, the names the starters take, the menu's report numbers and the
// README's table of the reports.
#include "platform/programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "harness.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

// The report numbers of the programs of the table: RPT07 is 7.
std::set<int> report_numbers() {
  std::set<int> numbers;
  for (const programs::Program& p : programs::PROGRAMS)
    if (p.name.starts_with("RPT")) numbers.insert(std::stoi(std::string(p.name.substr(3))));
  return numbers;
}

}  // namespace

TEST(ProgramTable, TheBuildMakesEveryProgramAndNoOther) {
  std::set<std::string> built, table;
  std::istringstream names(BUILT_PROGRAM_NAMES);
  for (std::string name; names >> name;) built.insert(name);
  for (const programs::Program& p : programs::PROGRAMS) {
    table.insert(std::string(p.name));
    EXPECT_TRUE(platform::is_suite_program(p.name)) << p.name;
    EXPECT_EQ(programs::find_program(p.name), &p) << p.name;
  }
  EXPECT_EQ(built, table);
  EXPECT_EQ(programs::find_program("RPT16"), nullptr);
}

// Every number the README's table of the reports gives ("| 19, 20 | ...") is a
// report of the table, and every report of the table is there.
TEST(ProgramTable, TheReadmeListsEveryReport) {
  std::ifstream readme(std::string(SOURCE_ROOT) + "/README.md");
  ASSERT_TRUE(readme) << SOURCE_ROOT;
  std::set<int> listed;
  for (std::string line; std::getline(readme, line);) {
    if (!line.starts_with("| ")) continue;
    const std::string first = line.substr(2, line.find(" |", 2) - 2);  // the first cell
    if (first.empty() || first[0] < '0' || first[0] > '9' ||
        first.find_first_not_of("0123456789, ") != std::string::npos)
      continue;
    std::istringstream numbers(first);
    for (std::string n; std::getline(numbers, n, ',');) listed.insert(std::stoi(n));
  }
  EXPECT_EQ(listed, report_numbers());
}

// The menu starts every report of the table by its number and refuses the
// numbers of no report with "INVALID SELECTION".
TEST(ProgramTable, TheMenuStartsEveryReportByItsNumber) {
  kit::ScratchDir dir;
  for (int n = 1; n <= 26; ++n) {
    Rig rig;
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    rig.type(number + "031585Y");
    const bool report = report_numbers().contains(n);
    if (report) {
      EXPECT_EQ(rig.run(programs::hrmenu), "RPT" + number);
    } else {
      EXPECT_THROW(rig.run(programs::hrmenu), platform::KeysExhausted);
      EXPECT_EQ(rig.screen.text_at(24, 1, 17), "INVALID SELECTION") << n;
    }
  }
}
