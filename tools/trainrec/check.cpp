// trainrec check: every data file of a department read against its layout, the
// problems told in plain words with the file and record number.
#include "tools/check/check.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"

namespace fs = std::filesystem;

namespace trainrec {

int check(const cli::Parsed& p) {
  const fs::path dir = p.word(0).value_or(".");
  if (std::string missing = no_directory(dir); !missing.empty()) {
    std::cout << "trainrec: " << missing << "\n";
    return 1;
  }
  if (std::string misnamed = misnamed_department_files(dir, true); !misnamed.empty()) {
    std::cerr << misnamed;
    return 1;
  }
  if (int status = finish_cut_short_import(p, dir)) return status;
  const CheckReport report = check_report(dir);
  for (const std::string& line : report.lines) std::cout << line << "\n";
  if (report.problems == 0) {
    std::cout << "trainrec: " << shown_bytes(dir.string()) << ": " << report.members
              << " members, every file fits its layout\n";
    return 0;
  }
  std::cout << "trainrec: " << shown_bytes(dir.string()) << ": " << report.problems
            << (report.problems == 1 ? " problem" : " problems") << " found\n";
  return 1;
}

}  // namespace trainrec
