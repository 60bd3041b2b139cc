// The one check of every file trainrec writes, and the write beside the name.
#include "tools/trainrec/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace trainrec {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The suite's files come from machines that do not tell capitals from small
// letters, and may sit on a file system that does not either.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

fs::path or_here(const fs::path& dir) { return dir.empty() ? fs::path(".") : dir; }

}  // namespace

std::string output_refusal(const fs::path& data_dir, const fs::path& output,
                           const std::vector<fs::path>& inputs) {
  const std::string named = output.string();
  const std::string name = output.filename().string();
  struct stat dir {
  }, parent{};
  if (::stat(or_here(data_dir).c_str(), &dir) == 0 &&
      ::stat(or_here(output.parent_path()).c_str(), &parent) == 0 && same_file(dir, parent)) {
    for (const char* file : DEPARTMENT_FILES)
      if (same_name(name, file)) return named + ": a department file; nothing written";
    for (const char* file : SUITE_FILES)
      if (same_name(name, file)) return named + ": a file the suite writes; nothing written";
  }

  // Another name of one of them, anywhere: a hard link, or a link that leads to
  // one. The name alone would be replaced, but a user who names such a file is
  // most likely mistaken about what it is.
  struct stat at_name {
  }, at_end{};
  const bool has_name = ::lstat(output.c_str(), &at_name) == 0;
  const bool has_end = ::stat(output.c_str(), &at_end) == 0;
  if (!has_name) return {};
  std::vector<fs::path> kept;
  for (const char* file : DEPARTMENT_FILES) kept.push_back(or_here(data_dir) / file);
  for (const char* file : SUITE_FILES) kept.push_back(or_here(data_dir) / file);
  kept.insert(kept.end(), inputs.begin(), inputs.end());
  for (const fs::path& file : kept) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) continue;
    if (same_file(st, at_name) || (has_end && same_file(st, at_end)))
      return named + ": the same file as " + file.string() + "; nothing written";
  }
  return {};
}

std::string write_in_place(const fs::path& target, std::string_view bytes) {
  const std::string temp =
      (or_here(target.parent_path()) / ("." + target.filename().string() + ".XXXXXX")).string();
  std::string name = temp;
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  mode_t mask = ::umask(0);  // made 0600; it gets the mode of any new file
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  while (!error && !bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : ENOSPC;
    else
      bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(name.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace trainrec
