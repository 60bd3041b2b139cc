// trainrec import: an export, edited or not, back into the department's files.
#include "tools/import/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/suite_lock.h"
#include "records/department.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"
#include "tools/outputs/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// Checks an export against a department directory and writes the differences when there are some
// and none is in error. import_records drives the work: it settles an import cut short earlier,
// has one Plan made, and passes that same Plan through the refusals, the dry run, the output
// checks, the lock and the comparison of file states before write_plan. lock and refused_output
// answer with an empty string for "go on" and with a reason otherwise. The lock must be taken
// before the states are compared, and both must come before the write.
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the plan does, in words: "3 members changed, 1 added, 212 hours values
// changed".
std::string what_changes(const importer::Counts& c) {
  std::vector<std::string> parts;
  // The noun stands only in the first member part that is told, and agrees with that part's count:
  // 0 changed, 2 added and 1 deleted give "2 members added, 1 deleted".
  bool member_named = false;
  auto member = [&](std::size_t n, const char* what) {
    if (!n) return;
    parts.push_back(member_named ? std::to_string(n) + " " + what
                                 : counted(n, "member", "members") + " " + what);
    member_named = true;
  };
  member(c.members_changed, "changed");
  member(c.members_added, "added");
  member(c.members_deleted, "deleted");
  if (c.hours) parts.push_back(counted(c.hours, "hours value", "hours values") + " changed");
  if (c.rates) parts.push_back(counted(c.rates, "rate", "rates") + " changed");
  if (c.achievements)
    parts.push_back(counted(c.achievements, "achievement date", "achievement dates") + " changed");
  if (c.parameters) parts.push_back(counted(c.parameters, "parameter", "parameters") + " changed");
  if (c.teams) parts.push_back(counted(c.teams, "team name", "team names") + " changed");
  if (c.control)
    parts.push_back(counted(c.control, "control value", "control values") + " changed");
  if (c.index_made) parts.push_back("the index made anew");
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  // A plan can change something that no count names; the sentence then still needs words, so an
  // empty list gets a general phrase.
  return text.empty() ? "the files written anew" : text;
}

// The dry run's list: each table's count of changes and the first of them.
void tell_changes(const importer::Plan& plan) {
  // The fixed list sets the order of the output, whatever order plan.changes has; a table missing
  // here would not be told.
  for (const char* table :
       {"members", "parameters", "teams", "control", "rates", "activity", "achievements"}) {
    auto count = plan.changes_of.find(table);
    if (count == plan.changes_of.end()) continue;
    std::cout << table << ": " << counted(count->second, "change", "changes") << "\n";
    std::size_t shown = 0;
    for (const importer::Change& c : plan.changes)
      if (c.table == table) {
        std::cout << "  " << c.text << "\n";
        ++shown;
      }
    // The count and the list of changes are kept apart, and the list may be shorter: with a count
    // of 250 and 100 texts listed, the last line says "... and 150 more".
    if (shown < count->second) std::cout << "  ... and " << count->second - shown << " more\n";
  }
  if (plan.counts.index_made) std::cout << "DATA01.IDX: made anew in ID order\n";
}

// The suite's lock of dir, held until the command ends; why it is not, or "".
std::string lock(const fs::path& dir) {
  // lock_suite_directory takes no path and works on the current directory, so the process steps
  // into dir and back. The open descriptor is the way back; relative paths used later, dir among
  // them, count from the starting directory.
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  platform::SuiteLock held;
  if (here >= 0 && ::chdir(dir.c_str()) == 0) {
    held = platform::lock_suite_directory();
    // A lock taken without a way back is reported as not held, since the relative paths that
    // follow would name other files.
    if (::fchdir(here) != 0) held = {false, {}, "cannot go back to the starting directory"};
  } else {
    // The && stops at the first call that fails, so errno is still that of open or of chdir; it is
    // read before close can change it.
    held.why = std::string("cannot go to it: ") + std::strerror(errno);
  }
  if (here >= 0) ::close(here);
  return held.held ? std::string() : held.why;
}

// Why a file the plan writes may not be written, or "".
std::string refused_output(const importer::Plan& plan, const fs::path& dir,
                           const std::vector<fs::path>& inputs) {
  struct stat st {};
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    if (!plan.files[static_cast<std::size_t>(l.file)].written) continue;
    const fs::path file = dir / l.name;
    if (std::string why = output_refusal(dir, file, inputs, Writes::DEPARTMENT_FILE); !why.empty())
      return why;
    // The department's own files are replaced, never a link that stands for one.
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return file.string() + " is a link, and an import replaces only plain files; nothing written";
  }
  const fs::path backup = dir / records::IMPORT_BACKUP;
  if (::lstat(backup.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return backup.string() +
           " is not a directory, and the files replaced are kept there; "
           "nothing written";
  return {};
}

}  // namespace

int import_records(const cli::Parsed& p) {
  const std::optional<std::string> source = p.word(0);
  if (!source) return p.usage_error("SOURCE is needed: an export, FILE.sqlite or a CSV directory");
  const fs::path dir = p.word(1).value_or(".");
  const bool dry_run = p.has("--dry-run");
  const importer::Options options{.source = *source, .dir = dir, .force = p.has("--force")};

  std::error_code ec;
  // symlink_status does not follow a link, so a dangling link counts as there and is refused as no
  // directory on the next line, instead of being taken for a directory still to be made.
  const bool dir_exists = fs::exists(fs::symlink_status(dir, ec));
  if (dir_exists && !fs::is_directory(dir, ec)) return p.fail(dir.string() + ": not a directory");
  if (dir_exists) {
    if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
      std::cerr << misnamed;
      return p.fail("nothing written");
    }
    // This runs before the plan is made, so that the plan is not read from files half replaced.
    if (int status = finish_cut_short_import(p, dir)) return status;
  }

  importer::Plan plan = importer::plan_import(options);
  if (!plan.refusal.empty()) return p.fail(plan.refusal);
  for (const std::string& w : plan.warnings) std::cerr << "trainrec import: warning: " << w << "\n";
  if (!plan.ok()) {
    for (const std::string& e : plan.errors) std::cerr << "trainrec import: " << e << "\n";
    // The plan lists only some errors when there are many: 20 listed and 5 in more_errors are told
    // as "25 errors".
    const std::size_t all = plan.errors.size() + plan.more_errors;
    if (plan.more_errors) std::cerr << "trainrec import: ... and " << plan.more_errors << " more\n";
    return p.fail(counted(all, "error", "errors") + "; nothing written");
  }
  if (!plan.changes_anything()) {
    std::cout << "trainrec: nothing to change\n";
    return 0;
  }
  if (dry_run) {
    tell_changes(plan);
    std::cout << "trainrec: dry run: " << what_changes(plan.counts) << "; nothing written\n";
    return 0;
  }

  if (std::string why = refused_output(plan, dir, plan.source_files); !why.empty())
    return p.fail(why);
  // Only the last part of the path is made; a missing parent is an error.
  if (!dir_exists && !fs::create_directory(dir, ec))
    return p.fail("cannot make " + dir.string() + ": " + ec.message() + "; nothing written");
  // A department replaced while a run of the suite reads it would give that run
  // reports of neither.
  if (std::string why = lock(dir); !why.empty())
    return p.fail(dir.string() + ": " + why + "; nothing written");
  // Every department file is compared, also those the plan does not write, because the plan was
  // worked out from what all of them held. Under the lock no run of the suite can start between
  // this check and the write.
  for (const records::FileLayout& l : records::DEPARTMENT_FILES)
    if (importer::state_of(dir / l.name) != plan.read_as[static_cast<std::size_t>(l.file)])
      return p.fail((dir / l.name).string() + " changed while it was read; nothing written");
  const importer::Written written = importer::write_plan(plan, options);
  if (!written.error.empty()) return p.fail(written.error);
  if (plan.new_department) {
    std::cout << "trainrec: a new department of "
              << counted(plan.counts.members_added, "member", "members") << " written to "
              << dir.string() << "\n";
    return 0;
  }
  std::cout << "trainrec: " << what_changes(plan.counts);
  bool replaced = false;
  // One written file that was there before is enough to name the backup directory.
  for (const importer::NewFile& f : plan.files) replaced = replaced || (f.written && f.existed);
  if (replaced) std::cout << "; the files before are in " << written.backup.string();
  std::cout << "\n";
  return 0;
}

}  // namespace trainrec
