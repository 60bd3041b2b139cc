// Department files named in another case of letters, told with what to do.
#include "tools/cli/misnamed.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "records/department.h"

namespace fs = std::filesystem;

namespace trainrec {

// Turns the files that records::misnamed_files finds into one text for the user: a line for each
// file, then the mv commands for those whose needed name is free. Both entry points choose the
// names to look for and leave the wording to told, which passes each path of a command through
// for_shell. The commands are only printed, and an empty text means there is nothing to tell.
std::string for_shell(const std::string& path) {
  if (!path.empty() && path.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
                           std::string::npos)
    return path;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

constexpr std::string_view PRINTOUT = "PRINTER.TXT";

// What misnamed_department_files tells of the files found.
std::string told(const fs::path& dir, const std::vector<records::Misnamed>& found) {
  if (found.empty()) return {};
  auto shown = [&](const std::string& name) {
    return dir.empty() || dir == "." ? name : (dir / name).string();
  };
  std::string text, moves;
  std::string_view moved;
  for (const records::Misnamed& f : found) {
    const std::string_view needed = f.needed;
    text += "trainrec: " + shown(f.name) + ": the suite needs the name " + std::string(needed);
    // Only the entry just before is compared, so files that need the same name must stand side by
    // side in found. Of two that need DATA01.DAT the first gets an mv and the second none, since a
    // second mv would overwrite the first file.
    if (needed == moved) {
      text += ", as does the file before: one of the two is not this department's\n";
      continue;
    }
    moved = needed;
    // No mv here either: it would replace the file that already has the name. moved is set by now,
    // so a further file for this name is told as a duplicate.
    if (f.needed_too) {
      text += ", which another file has: one of the two is not this department's\n";
      continue;
    }
    text += "\n";
    moves += "mv " + for_shell(shown(f.name)) + " " + for_shell(shown(std::string(needed))) + "\n";
  }
  if (!moves.empty()) text += "trainrec: to give them the names the suite opens:\n" + moves;
  return text;
}

}  // namespace

std::string misnamed_department_files(const fs::path& dir, bool printout) {
  std::vector<std::string_view> names;
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) names.push_back(l.name);
  // The journal of an import cut short, which must be found to be finished.
  names.push_back(records::IMPORT_JOURNAL);
  if (printout) names.push_back(PRINTOUT);
  return told(dir, records::misnamed_files(dir, names));
}

std::string misnamed_printout(const fs::path& printout) {
  struct stat st {};
  // lstat does not follow links, so a PRINTER.TXT that is a link to nothing still counts as there.
  if (printout.filename() != PRINTOUT || ::lstat(printout.c_str(), &st) == 0) return {};
  return told(printout.parent_path(), records::misnamed_files(printout.parent_path(), {PRINTOUT}));
}

}  // namespace trainrec
