// pty_bench: times a real suite program through a pseudo-terminal, from its start to
// its closing question, against the input/output floor of the same run.
//
// usage: pty_bench DIR RUNS PROGRAM FILES [TEXT|KEYS]...
//
// PROGRAM (a path) is started RUNS times in DIR, each time with a fresh HDRREC.DAT
// (the menu's hand-off, date 03/15/85) and no PRINTER.TXT, on an 80 x 25 terminal
// of type screen. Each step TEXT|KEYS waits until the screen shows TEXT and then
// types KEYS; after the last step the run ends when the screen shows "PRINT
// ANOTHER REPORT (Y/N) _". Then the private memory of the process (RssAnon in
// /proc/PID/status) is taken and the program is stopped with SIGTERM.
//
// The floor of a run: cat of FILES (the files the program reads, separated by
// blanks) to /dev/null, plus cat of the PRINTER.TXT it made to a new file in DIR.
//
// Prints one line: the median time of the program in milliseconds, the median
// floor, their ratio, the largest RssAnon in KiB and the bytes printed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;
constexpr std::string_view CLOSING_QUESTION = "PRINT ANOTHER REPORT (Y/N) _";
constexpr int STEP_TIMEOUT_MS = 120000;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "pty_bench: %s\n", why.c_str());
  std::exit(1);
}

// Just enough of a terminal of type "screen" to tell what the program shows:
// printable characters, cursor addressing and motion, and the erasing sequences.
// Everything else (modes, attributes, strings) is read and ignored.
class ScreenModel {
 public:
  ScreenModel() { clear(); }

  void feed(std::string_view bytes) {
    for (char ch : bytes) put(static_cast<unsigned char>(ch));
  }

  bool shows(std::string_view text) const {
    for (const std::string& row : cells_)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  std::string dump() const {
    std::string s;
    for (const std::string& row : cells_) s += row + "\n";
    return s;
  }

 private:
  enum class State { TEXT, ESCAPE, CSI, STRING, CHARSET };

  void clear() {
    for (std::string& row : cells_) row.assign(COLUMNS, ' ');
  }

  void put(unsigned char c) {
    switch (state_) {
      case State::TEXT:
        text(c);
        return;
      case State::ESCAPE:
        if (c == '[') {
          state_ = State::CSI;
          params_.clear();
        } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
          state_ = State::STRING;
        } else if (c == '(' || c == ')' || c == '*' || c == '+' || c == '#') {
          state_ = State::CHARSET;
        } else {
          if (c == '7') saved_ = {row_, column_};
          if (c == '8') row_ = saved_[0], column_ = saved_[1];
          if (c == 'M' && row_ > 0) --row_;
          state_ = State::TEXT;
        }
        return;
      case State::CHARSET:
        state_ = State::TEXT;
        return;
      case State::STRING:  // ended by BEL or ESC \ (whose backslash is dropped as text)
        if (c == 7) state_ = State::TEXT;
        if (c == 27) state_ = State::ESCAPE;
        return;
      case State::CSI:
        if (c >= 0x30 && c <= 0x3F) {
          params_ += static_cast<char>(c);
        } else if (c >= 0x40 && c <= 0x7E) {
          csi(static_cast<char>(c));
          state_ = State::TEXT;
        }
        return;
    }
  }

  void text(unsigned char c) {
    if (c == 27) {
      state_ = State::ESCAPE;
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      if (row_ < ROWS - 1) ++row_;
    } else if (c == '\b') {
      if (column_ > 0) --column_;
    } else if (c == '\t') {
      column_ = std::min(COLUMNS - 1, (column_ / 8 + 1) * 8);
    } else if (c >= 32 && c < 127) {
      if (column_ >= COLUMNS) {  // the pending wrap of the last column
        column_ = 0;
        if (row_ < ROWS - 1) ++row_;
      }
      cells_[row_][column_++] = static_cast<char>(c);
    }
  }

  int param(std::size_t i, int fallback) const {
    std::vector<int> values;
    std::stringstream in(params_);
    std::string item;
    while (std::getline(in, item, ';'))
      values.push_back(item.empty() || item[0] == '?' ? 0 : std::atoi(item.c_str()));
    if (i >= values.size() || values[i] == 0) return fallback;
    return values[i];
  }

  void csi(char final) {
    auto clamp_row = [](int r) { return std::clamp(r, 0, ROWS - 1); };
    auto clamp_column = [](int c) { return std::clamp(c, 0, COLUMNS - 1); };
    if (!params_.empty() && (params_[0] == '?' || params_[0] == '>')) return;  // modes
    switch (final) {
      case 'H':
      case 'f':
        row_ = clamp_row(param(0, 1) - 1);
        column_ = clamp_column(param(1, 1) - 1);
        break;
      case 'A':
        row_ = clamp_row(row_ - param(0, 1));
        break;
      case 'B':
        row_ = clamp_row(row_ + param(0, 1));
        break;
      case 'C':
        column_ = clamp_column(column_ + param(0, 1));
        break;
      case 'D':
        column_ = clamp_column(column_ - param(0, 1));
        break;
      case 'G':
        column_ = clamp_column(param(0, 1) - 1);
        break;
      case 'd':
        row_ = clamp_row(param(0, 1) - 1);
        break;
      case 'K': {
        int mode = param(0, 0);
        int from = mode == 0 ? column_ : 0, to = mode == 1 ? column_ + 1 : COLUMNS;
        for (int c = from; c < std::min(to, COLUMNS); ++c) cells_[row_][c] = ' ';
        break;
      }
      case 'J': {
        int mode = param(0, 0);
        if (mode == 2 || mode == 3) {
          clear();
        } else if (mode == 0) {
          for (int c = column_; c < COLUMNS; ++c) cells_[row_][c] = ' ';
          for (int r = row_ + 1; r < ROWS; ++r) cells_[r].assign(COLUMNS, ' ');
        }
        break;
      }
      case 'X':
        for (int c = column_; c < std::min(COLUMNS, column_ + param(0, 1)); ++c)
          cells_[row_][c] = ' ';
        break;
      case '@': {
        std::string& row = cells_[row_];
        row.insert(static_cast<std::size_t>(column_), static_cast<std::size_t>(param(0, 1)), ' ');
        row.resize(COLUMNS);
        break;
      }
      case 'P': {
        std::string& row = cells_[row_];
        row.erase(static_cast<std::size_t>(column_),
                  static_cast<std::size_t>(std::min(param(0, 1), COLUMNS - column_)));
        row.resize(COLUMNS, ' ');
        break;
      }
      default:
        break;  // attributes, scrolling region, modes: nothing the texts depend on
    }
  }

  std::array<std::string, ROWS> cells_;
  int row_ = 0, column_ = 0;
  std::array<int, 2> saved_{0, 0};
  State state_ = State::TEXT;
  std::string params_;
};

struct Step {
  std::string text;
  std::string keys;
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// RssAnon of the process in KiB, -1 when it cannot be read.
long rss_anon_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
  return -1;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(std::string("cannot type to the program: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct RunResult {
  double ms = 0;
  long rss_kib = 0;
};

// One run of the program on a fresh pseudo-terminal.
RunResult run_program(const std::string& program, const std::vector<Step>& steps) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    fail("no pseudo-terminal can be had");
  std::string slave_name = ptsname(master);
  struct winsize size {};
  size.ws_row = ROWS;
  size.ws_col = COLUMNS;

  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    if (slave > 2) close(slave);
    setenv("TERM", "screen", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  ScreenModel screen;
  RunResult result;
  std::size_t step = 0;
  bool done = false;
  Clock::time_point step_start = Clock::now();
  char buffer[65536];
  while (!done) {
    struct pollfd p = {master, POLLIN, 0};
    int ready = poll(&p, 1, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        fail("the program ended before its closing question; the screen:\n" + screen.dump());
      }
      screen.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // Every step whose text is shown types its keys; the closing question ends it.
    while (step < steps.size() && screen.shows(steps[step].text)) {
      write_all(master, steps[step].keys);
      ++step;
      step_start = Clock::now();
    }
    if (step == steps.size() && screen.shows(CLOSING_QUESTION)) {
      result.ms = ms_since(start);
      result.rss_kib = rss_anon_kib(pid);
      done = true;
    } else if (ms_since(step_start) > STEP_TIMEOUT_MS) {
      kill(pid, SIGKILL);
      fail("the screen never showed \"" +
           (step < steps.size() ? steps[step].text : std::string(CLOSING_QUESTION)) +
           "\"; it shows:\n" + screen.dump());
    }
  }

  kill(pid, SIGTERM);
  // Read on until the program has let go of the terminal, so that it never waits
  // on a full pseudo-terminal.
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return result;
}

// A place for output nobody reads, of the bench's own in the current directory: a
// node like the system's null device where one can be made, else a plain file.
const std::string& discard_path() {
  static const std::string path = [] {
    const std::string name = "DISCARD.OUT";
    unlink(name.c_str());
    if (mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      if (fd >= 0) close(fd);
    }
    return name;
  }();
  return path;
}

// Runs argv with its standard output to out (a path), its time in milliseconds.
double time_command(const std::vector<std::string>& argv, const std::string& out) {
  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("cat failed on " + argv.back());
  return ms_since(start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "\r", "\x01", "\e" and "\\" in a key text.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'r')
      out += '\r';
    else if (c == 'e')
      out += '\x1b';
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: pty_bench DIR RUNS PROGRAM FILES [TEXT|KEYS]...\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  char resolved[4096];
  if (realpath(argv[3], resolved) == nullptr) fail(std::string("no program ") + argv[3]);
  const std::string program = resolved;
  std::vector<std::string> files;
  {
    std::stringstream in(argv[4]);
    std::string f;
    while (in >> f) files.push_back(f);
  }
  std::vector<Step> steps;
  for (int i = 5; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::size_t bar = arg.find('|');
    if (bar == std::string_view::npos) fail("a step is TEXT|KEYS: " + std::string(arg));
    steps.push_back({std::string(arg.substr(0, bar)), unescape(arg.substr(bar + 1))});
  }
  if (chdir(dir.c_str()) != 0) fail("cannot enter " + dir);

  std::vector<double> times, floors;
  long rss = 0;
  long long printed = 0;
  for (int i = 0; i <= runs; ++i) {  // run 0 warms the page cache and is not counted
    std::ofstream("HDRREC.DAT", std::ios::binary) << "\"03\",\"15\",\"85\"\r\n";
    unlink("PRINTER.TXT");
    RunResult r = run_program(program, steps);
    struct stat st {};
    printed = stat("PRINTER.TXT", &st) == 0 ? st.st_size : 0;

    std::vector<std::string> read_cat = {"cat"};
    read_cat.insert(read_cat.end(), files.begin(), files.end());
    unlink("FLOOR.TXT");
    double floor = time_command(read_cat, discard_path());
    floor += printed > 0 ? time_command({"cat", "PRINTER.TXT"}, "FLOOR.TXT") : 0;
    unlink("FLOOR.TXT");
    unlink("PRINTER.TXT");
    if (i == 0) continue;
    times.push_back(r.ms);
    floors.push_back(floor);
    rss = std::max(rss, r.rss_kib);
  }
  const double t = median(times), f = median(floors);
  std::printf("%.1f %.1f %.2f %ld %lld\n", t, f, t / f, rss, printed);
  return 0;
}
