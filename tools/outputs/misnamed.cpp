// Department files named in another case of letters, as a copy off a disk of an
// older system or out of an archive often names them.
#include "tools/outputs/misnamed.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "tools/outputs/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

// Plain paths come back as they are; others, the empty one included, are put in single quotes. A
// quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string for_shell(const std::string& path) {
  if (!path.empty() && path.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
                           std::string::npos)
    return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

constexpr const char* PRINTOUT = "PRINTER.TXT";

// What misnamed_department_files tells, of the names given.
std::string misnamed_files(const fs::path& dir, const std::vector<const char*>& names) {
  struct Found {
    std::string name, needed;
    bool needed_too;  // a file of the needed name stands beside it
  };
  std::vector<Found> found;
  const fs::path at = dir.empty() ? fs::path(".") : dir;
  DIR* d = ::opendir(at.c_str());
  // A directory that cannot be opened gives the same empty text as one with nothing misnamed.
  if (!d) return {};
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    for (const char* needed : names) {
      if (name == needed || !same_name(name, needed)) continue;
      struct stat as_named {
      }, as_needed{};
      // lstat does not follow links, so even a dangling link under the needed name counts as
      // taken, and no mv onto it is offered.
      const bool needed_too = ::lstat((at / needed).c_str(), &as_needed) == 0;
      if (needed_too && ::lstat((at / name).c_str(), &as_named) == 0 &&
          as_named.st_dev == as_needed.st_dev && as_named.st_ino == as_needed.st_ino)
        continue;  // one file to a system that does not tell the cases apart
      found.push_back({name, needed, needed_too});
    }
  }
  ::closedir(d);
  if (found.empty()) return {};
  // Sorting by needed name puts rivals for one name side by side, which the comparison with moved
  // below relies on; it also makes the text independent of readdir's order.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.needed < b.needed || (a.needed == b.needed && a.name < b.name);
  });

  auto shown = [&](const std::string& name) {
    return dir.empty() || dir == "." ? name : (dir / name).string();
  };
  std::string text, moves, moved;
  for (const Found& f : found) {
    text += "trainrec: " + shown(f.name) + ": the suite needs the name " + f.needed;
    if (f.needed == moved) {
      text += ", as does the file before: one of the two is not this department's\n";
      continue;
    }
    // Set before the needed_too check, so a second rival is told as such in either case. With
    // data01.dat and Data01.dat both present and no DATA01.DAT, Data01.dat sorts first and gets
    // the only mv.
    moved = f.needed;
    if (f.needed_too) {
      text += ", which another file has: one of the two is not this department's\n";
      continue;
    }
    text += "\n";
    moves += "mv " + for_shell(shown(f.name)) + " " + for_shell(shown(f.needed)) + "\n";
  }
  if (!moves.empty()) text += "trainrec: to give them the names the suite opens:\n" + moves;
  return text;
}

}  // namespace

std::string misnamed_department_files(const fs::path& dir, bool printout) {
  std::vector<const char*> names(std::begin(DEPARTMENT_FILES), std::end(DEPARTMENT_FILES));
  if (printout) names.push_back(PRINTOUT);
  return misnamed_files(dir, names);
}

std::string misnamed_printout(const fs::path& printout) {
  struct stat st {};
  // Only a printout asked for under exactly this name, with nothing standing there, is worth a
  // search for other spellings.
  if (printout.filename() != PRINTOUT || ::lstat(printout.c_str(), &st) == 0) return {};
  // A bare file name has an empty parent path, which misnamed_files searches as the current
  // directory.
  return misnamed_files(printout.parent_path(), {PRINTOUT});
}

}  // namespace trainrec
