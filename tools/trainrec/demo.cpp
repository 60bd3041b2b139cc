// trainrec demo: a made-up department, the same bytes for the same size, written
// with the data kit.
#include "tools/kit/demo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/suite_lock.h"
#include "records/layout.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"
#include "tools/kit/kit.h"
#include "tools/outputs/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

constexpr int DEFAULT_MEMBERS = 130;
constexpr int MOST_MEMBERS = 32767;  // the most index entries the lookup by ID can count

}  // namespace

int demo(const cli::Parsed& p) {
  const std::string dir = p.word(0).value_or("");
  const bool force = p.has("--force");
  int members = DEFAULT_MEMBERS;
  if (const std::optional<std::string> n = p.value("--members")) {
    char* end = nullptr;
    const long value = std::strtol(n->c_str(), &end, 10);
    if (*end != '\0' || value < 0 || value > MOST_MEMBERS)
      return p.usage_error("--members takes a number from 0 to " + std::to_string(MOST_MEMBERS));
    members = static_cast<int>(value);
  }
  if (dir.empty()) return p.usage_error("DIR is needed: the directory to write");

  // A department file by another case of its name: a second department would
  // stand beside it, with or without --force.
  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return p.fail(dir + " holds a department already; nothing written");
  }
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    if (int status = finish_cut_short_import(p, dir)) return status;
  if (!force) {
    for (const records::FileLayout& file : records::DEPARTMENT_FILES) {
      // A link counts as the file it names, even when it leads nowhere.
      if (fs::exists(fs::symlink_status(fs::path(dir) / file.name, ec))) {
        return p.fail((fs::path(dir) / file.name).string() +
                      " exists; nothing written (use --force to replace the department)");
      }
    }
  }
  // Every name is looked at before anything is made, and the kit writes every
  // file before it renames the first: the old department stays whole or is
  // replaced whole.
  for (const records::FileLayout& file : records::DEPARTMENT_FILES) {
    if (std::string refusal =
            output_refusal(dir, fs::path(dir) / file.name, {}, Writes::DEPARTMENT_FILE);
        !refusal.empty()) {
      return p.fail(refusal);
    }
  }
  // A department replaced while a run of the suite reads it would give that run
  // reports of neither; the lock is the suite's, and held until demo ends.
  if (force && fs::is_directory(dir, ec)) {
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    platform::SuiteLock lock;
    if (here >= 0 && ::chdir(dir.c_str()) == 0) {
      lock = platform::lock_suite_directory();
      if (::fchdir(here) != 0) lock = {false, {}, "cannot go back to the starting directory"};
    } else {
      lock.why = std::string("cannot go to it: ") + std::strerror(errno);
    }
    if (here >= 0) ::close(here);
    if (!lock.held) {
      return p.fail(dir + ": " + lock.why + "; nothing written");
    }
  }
  try {
    kit::write_department(dir, make_department(members));
  } catch (const std::exception& e) {
    return p.fail(e.what());
  }
  std::cout << "trainrec: a department of " << members << " members written to " << dir << "\n";
  return 0;
}

}  // namespace trainrec
