// Starting a suite program in place of the running one: the program file is taken
// from the directory of the running executable, never from PATH or the current
// (data) directory, and the process image is replaced by it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/programs.h"
#include "platform/real.h"

namespace platform {

namespace {

// The directory holding the running executable, empty when it cannot be told.
std::string own_directory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return {};
  std::string p(path, static_cast<std::size_t>(n));
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  return p.substr(0, slash == 0 ? 1 : slash);
}

bool is_program_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ExecStarter::start(std::string_view name) {
  if (!is_suite_program(name)) return false;
  std::string dir = own_directory();
  if (dir.empty()) return false;
  std::string path = dir + (dir == "/" ? "" : "/") + std::string(name);
  if (!is_program_file(path)) return false;

  printer_.flush();  // a failure cannot be shown any more: the next program clears the screen
  terminal_.clear();
  terminal_.show_cursor(false);
  terminal_.move(1, 1);
  terminal_.refresh();
  terminal_.end();
  std::fflush(nullptr);

  // Every file of the suite is opened close-on-exec, so the new program starts
  // with none of them but what the run hands on (the lock, a sort request); the
  // current directory stays.
  std::string arg0(name);
  char* argv[] = {arg0.data(), nullptr};
  execv(path.c_str(), argv);

  terminal_.begin();
  return false;
}

}  // namespace platform
