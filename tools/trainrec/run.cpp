// trainrec run: the report menu on a department, in this terminal.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/suite_lock.h"
#include "tools/trainrec/commands.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

// HRMENU beside this program (the build tree), or in lib/trainrec beside the
// directory of this program (an installed suite); empty when in neither.
std::string find_menu() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (const fs::path& menu : {self.parent_path() / "HRMENU",
                               self.parent_path().parent_path() / "lib" / "trainrec" / "HRMENU"}) {
    struct stat st {};
    if (stat(menu.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(menu.c_str(), X_OK) == 0)
      return menu.string();
  }
  return {};
}

// A path as it may be typed to a shell.
std::string for_shell(const std::string& path) {
  if (path.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
      std::string::npos)
    return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Starts HRMENU and waits until the suite has ended; the suite's exit status.
// Like system(), this process takes no interrupt or quit from the terminal while
// the suite has it.
int run_suite(const std::string& menu) {
  struct sigaction ignore {};
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  termios terminal{};
  const bool tty = tcgetattr(STDIN_FILENO, &terminal) == 0;

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The suite takes them as this process found them.
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {const_cast<char*>("HRMENU"), nullptr};
  pid_t pid = 0;
  int error = posix_spawn(&pid, menu.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  if (error == 0)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

  // The suite leaves the terminal as it found it, unless it was killed.
  if (tty && error == 0 && WIFSIGNALED(status)) tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (error != 0) {
    std::cerr << "trainrec: cannot start " << menu << ": " << std::strerror(error) << "\n";
    return 1;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int run(const Args& args) {
  if (args.size() > 1) return usage();
  std::string dir = args.empty() ? "." : args[0];
  std::string menu = find_menu();
  if (menu.empty()) {
    std::cerr << "trainrec: HRMENU is neither beside trainrec nor in ../lib/trainrec\n";
    return 1;
  }
  if (chdir(dir.c_str()) != 0) {
    std::cerr << "trainrec: cannot go to " << dir << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // Taken here so that a busy directory is told before HRMENU takes the terminal;
  // HRMENU inherits the lock, and keeps it should this process be killed.
  const platform::SuiteLock lock = platform::lock_suite_directory();
  if (!lock.held) {
    std::cerr << "trainrec: " << lock.why << "\n";
    return 1;
  }
  std::error_code ec;
  const std::string data = fs::current_path(ec).string();
  int status = run_suite(menu);
  const std::string printer = (fs::path(data) / "PRINTER.TXT").string();
  if (fs::exists("PRINTER.TXT", ec))
    std::cerr << "trainrec: the printed pages are in " << printer << "; trainrec pdf "
              << for_shell(data) << " makes a PDF of them\n";
  else
    std::cerr << "trainrec: nothing was printed; reports print to " << printer
              << ", and trainrec pdf " << for_shell(data) << " makes a PDF of them\n";
  return status;
}

}  // namespace trainrec
