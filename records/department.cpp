// The department's files opened together, and the files named in another case.
#include "records/department.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;

namespace records {

// Opens a department's files one by one and then searches its directory for names that match a
// needed one except for case. The search compares every directory entry with each needed name,
// checks on disk whether the two are one file, and sorts what remains. The import journal is
// looked for separately: opening a department does not ask for it, so a caller must.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::vector<Misnamed> misnamed_files(const fs::path& dir,
                                     const std::vector<std::string_view>& names) {
  std::vector<Misnamed> found;
  const fs::path at = dir.empty() ? fs::path(".") : dir;
  DIR* d = ::opendir(at.c_str());
  if (!d) return {};
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    for (std::string_view needed : names) {
      if (name == needed || !same_name(name, needed)) continue;
      struct stat as_named {
      }, as_needed{};
      const bool needed_too = ::lstat((at / needed).c_str(), &as_needed) == 0;
      if (needed_too && ::lstat((at / name).c_str(), &as_named) == 0 &&
          as_named.st_dev == as_needed.st_dev && as_named.st_ino == as_needed.st_ino)
        continue;  // one file to a system that does not tell the cases apart
      // needed is kept as a view, so the characters behind names must outlive the result.
      found.push_back({name, needed, needed_too});
    }
  }
  ::closedir(d);
  auto position = [&](std::string_view needed) {
    return std::find(names.begin(), names.end(), needed) - names.begin();
  };
  // readdir gives entries in no set order. Sorting by place in names, then by bytes, puts
  // Data01.Dat before data01.dat, and both before data02.dat.
  std::sort(found.begin(), found.end(), [&](const Misnamed& a, const Misnamed& b) {
    return position(a.needed) < position(b.needed) || (a.needed == b.needed && a.name < b.name);
  });
  return found;
}

std::vector<Misnamed> misnamed_files(const fs::path& dir) {
  std::vector<std::string_view> names;
  for (const FileLayout& l : DEPARTMENT_FILES) names.push_back(l.name);
  return misnamed_files(dir, names);
}

bool import_journal_in(const fs::path& dir) {
  struct stat st {};
  const fs::path at = dir.empty() ? fs::path(".") : dir;
  // Only ENOENT counts as no journal; any other failure, such as a directory that may not be
  // searched, is taken as a journal present.
  return ::lstat((at / IMPORT_JOURNAL).c_str(), &st) == 0 || errno != ENOENT;
}

bool Department::changed_file(File& f) const {
  for (const FileLayout& l : DEPARTMENT_FILES)
    if ((*this)[l.file].present && (*this)[l.file].file.changed()) {
      f = l.file;
      return true;
    }
  return false;
}

Department open_department(const fs::path& dir, RandomFile::Reading reading) {
  Department d;
  d.dir = dir;
  for (const FileLayout& l : DEPARTMENT_FILES) {
    DepartmentFile& f = d[l.file];
    f.present = f.file.open((dir / l.name).string(), l.length, reading);
    // With records of 515 bytes, a file of 1040 holds two and leaves a part of 10.
    if (f.present) f.part_bytes = f.file.size_bytes() % l.length;
  }
  d.misnamed = misnamed_files(dir);
  return d;
}

}  // namespace records
