// trainrec run: the report menu on a department, in this terminal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/suite_lock.h"
#include "records/layout.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"
#include "tools/outputs/outputs.h"
#include "tools/pdf/pdf.h"
#include "tools/printout/printout.h"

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

  // The suite leaves the terminal as it found it, unless it was killed: then its
  // modes are put back here, and the screen left as the suite's programs leave it
  // (the normal screen again, the keypad in normal mode, the cursor shown, plain
  // characters).
  if (tty && error == 0 && WIFSIGNALED(status)) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal);
    if (::isatty(STDOUT_FILENO)) {
      static const char LEAVE[] = "\033[0m\033[?1049l\033[?1l\033>\033[?25h";
      [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, LEAVE, sizeof LEAVE - 1);
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (error != 0) {
    std::cerr << "trainrec: cannot start " << menu << ": " << std::strerror(error) << "\n";
    return 1;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Where PRINTER.TXT ended when the suite started: the file, its length and its
// last bytes, so that a printout cut or replaced meanwhile is told from one that
// only grew.
struct PrintedBefore {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string tail;  // up to TAIL bytes before the end
  std::size_t size = 0;
};
constexpr std::size_t TAIL = 4096;

PrintedBefore note_printout() {
  PrintoutFile file;
  if (!file.open("PRINTER.TXT").empty()) return {};
  const auto size = static_cast<std::size_t>(file.size());
  std::string tail(std::min(size, TAIL), '\0');
  std::string_view got;
  if (!file.read(size - tail.size(), tail, got).empty() || got.size() != tail.size()) return {};
  return {true, file.device(), file.inode(), std::string(got), size};
}

// Where this run's bytes begin in the printout as it is now.
std::uint64_t run_start(const PrintedBefore& before, const PrintoutFile& now) {
  if (!before.present || now.device() != before.device || now.inode() != before.inode ||
      now.size() < before.size)
    return 0;
  std::string tail(before.tail.size(), '\0');
  std::string_view got;
  if (!now.read(before.size - tail.size(), tail, got).empty() || got != before.tail) return 0;
  return before.size;
}

// PRINTED-2026-12-25-0814.pdf for a run started then, or, past what one PDF
// holds, PRINTED-2026-12-25-0814-1.pdf and so on (part_names); a second run of
// the same minute gets -2 before them, and so on.
std::vector<fs::path> run_pdf_names(std::time_t started, std::size_t pages) {
  std::tm local{};
  localtime_r(&started, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "PRINTED-%Y-%m-%d-%H%M", &local);
  std::error_code ec;
  auto taken = [&](const fs::path& name) { return fs::exists(fs::symlink_status(name, ec)); };
  std::vector<fs::path> names;
  for (int n = 1; n < 100; ++n) {
    const fs::path name = std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    names = part_names(name, pages);
    if (!taken(name) && std::none_of(names.begin(), names.end(), taken)) break;
  }
  return names;
}

// Tells what the run printed, and writes those pages as a PDF of their own.
void tell_printed(const PrintedBefore& before, std::time_t started, const fs::path& data) {
  const fs::path printer = data / "PRINTER.TXT";
  PrintoutFile file;
  PrintoutScan part, whole;
  std::uint64_t from = 0;
  // Of the whole printout only its count of sheets is needed.
  const SheetsWanted none{std::nullopt, static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                          false};
  std::string error = file.open("PRINTER.TXT");
  if (error.empty()) error = scan_printout(file, from = run_start(before, file), {}, part);
  if (error.empty()) error = scan_printout(file, 0, none, whole);
  if (!error.empty() || part.sheets == 0) {
    std::cerr << "trainrec: this run printed nothing; reports print to " << printer.string()
              << "\n";
    return;
  }
  const long count = static_cast<long>(part.sheets);
  const long last = static_cast<long>(whole.sheets);
  const long first = std::max(1L, last - count + 1);
  std::cerr << "trainrec: this run printed " << pages_text(count) << ", "
            << (count == 1 ? "page " + std::to_string(last)
                           : "pages " + std::to_string(first) + "-" + std::to_string(last))
            << " of " << printer.string();

  remove_leftovers(
      ".", [](std::string_view of) { return of.starts_with("PRINTED-") && of.ends_with(".pdf"); });
  const std::vector<fs::path> names = run_pdf_names(started, part.sheets);
  for (const fs::path& name : names)
    if (error.empty()) error = output_refusal(".", name);
  Outputs out;
  std::size_t next = 0;
  if (error.empty())
    error =
        pdf_parts(file, from, part, 0, part.sheets, printer, first,
                  [&](const std::string& document) { return out.add(names[next++], document); });
  if (error.empty()) error = out.commit();
  if (!error.empty()) {
    std::cerr << "\ntrainrec: no PDF of them: " << error << "\n";
    return;
  }
  std::cerr << "; they are in ";
  for (std::size_t n = 0; n < names.size(); ++n)
    std::cerr << (n == 0                 ? ""
                  : n + 1 < names.size() ? ", "
                                         : " and ")
              << (data / names[n]).string();
  if (names.size() > 1) std::cerr << ", as a PDF holds at most " << pdf::MOST_PAGES << " pages";
  std::cerr << " (trainrec pages " << for_shell(data) << " --last " << count
            << " shows them here)\n";
  std::cerr << "trainrec: to print them:";
  for (std::size_t n = 0; n < names.size(); ++n)
    std::cerr << (n == 0 ? " " : "; ") << "trainrec print "
              << for_shell((data / names[n]).string());
  std::cerr << "\n";
}

}  // namespace

int run(const cli::Parsed& p) {
  const std::string dir = p.word(0).value_or(".");
  // Every report reads DATA01.DAT; without it the menu could only lead to
  // messages, and a warning here would be wiped by the menu's first screen.
  std::error_code ec;
  if (std::string misnamed = misnamed_department_files(dir, true); !misnamed.empty()) {
    std::cerr << misnamed;
    return p.fail("the menu is not started");
  }
  if (fs::is_directory(dir, ec))
    if (int status = finish_cut_short_import(p, dir)) return status;
  constexpr std::string_view MEMBERS = records::file_name(records::File::PERSONNEL);
  if (fs::is_directory(dir, ec) && !fs::exists(fs::path(dir) / MEMBERS, ec)) {
    return p.fail(dir + " holds no department (no " + std::string(MEMBERS) +
                  "); the menu is not started. trainrec demo " + for_shell(dir) +
                  " writes a made-up one");
  }
  std::string menu = find_menu();
  if (menu.empty()) {
    return p.fail("HRMENU is neither beside trainrec nor in ../lib/trainrec");
  }
  if (chdir(dir.c_str()) != 0) {
    return p.fail("cannot go to " + dir + ": " + std::strerror(errno));
  }
  // Taken here so that a busy directory is told before HRMENU takes the terminal;
  // HRMENU inherits the lock, and keeps it should this process be killed.
  const platform::SuiteLock lock = platform::lock_suite_directory();
  if (!lock.held) {
    return p.fail(lock.why);
  }
  const fs::path data = fs::current_path(ec);
  const PrintedBefore before = note_printout();
  const std::time_t started = std::time(nullptr);
  int status = run_suite(menu);
  tell_printed(before, started, data);
  return status;
}

}  // namespace trainrec
